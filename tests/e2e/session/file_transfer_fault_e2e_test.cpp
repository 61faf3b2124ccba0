// A file the viewer sends does not fit on the disk of the desktop user's download folder.
#include "agent_session_fixture.h"
#include "small_filesystem.h"
#include "wait.h"

#include <QDir>
#include <QFile>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

// Room for the small file only.
constexpr qint64 kFolderBytes = qint64{64} * 1024;

class FileTransferFaultTest : public AgentSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AgentSessionTest::SetUp());
        const test::ThrowawayUser &user = stage.userDesktop->user();
        downloads = user.home() + QStringLiteral("/Downloads");
        folder = std::make_unique<test::SmallFilesystem>(downloads, kFolderBytes, user.uid(), user.gid());
        ASSERT_TRUE(folder->problem().isEmpty()) << folder->problem().toStdString();
        page = openViewer(QStringLiteral("screens=0"));
        ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    }
    Json run(const QString &script) { return stage.browser->eval(page, script); }

    QString downloads;
    std::unique_ptr<test::SmallFilesystem> folder;
    int page = -1;
};

TEST_F(FileTransferFaultTest, AFileTheDiskCannotHoldIsRefusedLeavesNothingAndTheSessionGoesOn)
{
    run("return zarvo.sendFile('big.bin', 'x'.repeat(200000));");
    ASSERT_TRUE(
        test::waitUntil([&] { return device->countInOutput(QStringLiteral("No space left on device")) > 0; }, 10s))
        << device->output().right(4000).toStdString();
    EXPECT_TRUE(QDir(downloads).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();

    // The session goes on, and a file that fits only beside nothing arrives whole.
    run("return zarvo.sendFile('small.txt', 'y'.repeat(40000));");
    const QString small = downloads + QStringLiteral("/small.txt");
    EXPECT_TRUE(test::waitUntil([&] { return QFile(small).size() == 40000; }, 10s))
        << device->output().right(4000).toStdString();
    run("return zarvo.send('delayTest', {id: 3});");
    EXPECT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 3)"));
}

}  // namespace
}  // namespace zarvo
