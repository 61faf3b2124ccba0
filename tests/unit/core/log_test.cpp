#include "core/controller.h"
#include "core/date_time.h"
#include "core/log.h"
#include "test_environment.h"
#include "wait.h"

#include <QRegularExpression>

namespace zarvo {
namespace {

class LogTest : public test::AgentTest {};

TEST_F(LogTest, KeepsTheNewestThousandLinesNewestFirst)
{
    for (int i = 1; i <= 1001; ++i)
        insertLog(QString::number(i));
    const QStringList &lines = Controller::instance().logList.get();
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_TRUE(lines.first().endsWith("]: 1001"));
    EXPECT_TRUE(lines.last().endsWith("]: 2"));
}

TEST_F(LogTest, LineFormatsAndConsoleEcho)
{
    insertLog("plain");
    insertLog("broken", {.err = true});
    const QStringList &lines = Controller::instance().logList.get();
    const QRegularExpression stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]: )");
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("]: plain"));
    EXPECT_TRUE(lines[0].endsWith("]: [ERROR] broken"));
    EXPECT_TRUE(console().last().endsWith(": broken --- null"));
}

TEST_F(LogTest, OnlyFileLinesReachTheNativeWriterInOrder)
{
    insertLog("memory only");
    insertLog("first", {.file = true});
    insertLog("second", {.err = true, .file = true});
    const auto writes = native().callsOf("writeLog");
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes[0].arguments.value("str").toString().endsWith("]: first"));
    EXPECT_TRUE(writes[1].arguments.value("str").toString().endsWith("]: [ERROR] second"));
}

TEST_F(LogTest, NativeWriterFailureIsPrintedNotRaised)
{
    native().answer("writeLog", FakePlatform::Failure{"disk full"});
    insertLog("line", {.file = true});
    EXPECT_TRUE(test::waitUntil([&] { return consoleHas("Error encoding message: disk full"); }));
}

TEST_F(LogTest, UnpairedSurrogateLeavesAsReplacementCharacter)
{
    writeLog(QString(QChar(0xD800)) + "x");
    const auto writes = native().callsOf("writeLog");
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].arguments.value("str").toString(), QString(QChar(0xFFFD)) + "x");
}

// The stamp is made once a second: each line still carries the second it was printed in.
TEST_F(LogTest, EachLineCarriesTheSecondOfItsClock)
{
    for (const int stepMs : {0, 999, 1, 998, 2, 3600'000}) {
        clock().advance(std::chrono::milliseconds(stepMs));
        zarvoPrint("tick");
        const QString expected = formatDateTime(QDateTime::fromMSecsSinceEpoch(clock().nowMs())) + ": tick";
        EXPECT_TRUE(console().last().startsWith(expected)) << console().last().toStdString() << " after " << stepMs;
    }
}

TEST_F(LogTest, PrintWithAndWithoutDetail)
{
    zarvoPrint("message", QString("detail"));
    zarvoPrint("alone");
    EXPECT_TRUE(console()[0].endsWith(": message --- detail"));
    EXPECT_TRUE(console()[1].endsWith(": alone --- null"));
}

}  // namespace
}  // namespace zarvo
