// Files received from the viewer, written into the user's download folder.
#include "platform/linux/linux_desktop_channel.h"
#include "test_environment.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace zarvo {
namespace {

class ReceivedFilesTest : public test::AgentTest {
protected:
    ReceivedFilesTest() : homeVariable("HOME", home()) {}

    int write(const QString &name, const QByteArray &bytes) { return test::run(channel.writeFile(name, bytes)); }
    QString downloads() const { return home() + "/Downloads"; }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void writeText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    test::ScopedEnv homeVariable;
    LinuxDesktopChannel channel;
};

TEST_F(ReceivedFilesTest, NeverOverwritesButNumbersTheNewFile)
{
    EXPECT_EQ(write("a.txt", "one"), 3);
    EXPECT_EQ(write("a.txt", "two!"), 4);
    EXPECT_EQ(write("some/dir/a.txt", "three"), 5);
    EXPECT_EQ(write("notes", "x"), 1);
    EXPECT_EQ(write("notes", "y"), 1);
    EXPECT_EQ(contents(downloads() + "/a.txt"), "one");
    EXPECT_EQ(contents(downloads() + "/a (1).txt"), "two!");
    EXPECT_EQ(contents(downloads() + "/a (2).txt"), "three");
    EXPECT_EQ(contents(downloads() + "/notes (1)"), "y");
    EXPECT_TRUE(consoleHas("a (2).txt"));
}

TEST_F(ReceivedFilesTest, RefusedNamesWriteNothing)
{
    for (const QString &name :
         {QString(""), QString("."), QString(".."), QString("dir/.."), QString("x") + QChar(0) + "y"})
        EXPECT_EQ(write(name, "data"), -1) << name.toStdString();
    EXPECT_TRUE(QDir(downloads()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ReceivedFilesTest, StaysInsideTheFolderAndDoesNotFollowLinks)
{
    ASSERT_TRUE(QDir().mkpath(downloads()));
    writeText(home() + "/outside.txt", "keep");
    ASSERT_TRUE(QFile::link(home() + "/outside.txt", downloads() + "/link.txt"));
    EXPECT_EQ(write("../outside.txt", "new"), 3);
    EXPECT_EQ(write("link.txt", "new"), 3);
    EXPECT_EQ(contents(home() + "/outside.txt"), "keep");
    EXPECT_EQ(contents(downloads() + "/outside.txt"), "new");
    EXPECT_EQ(contents(downloads() + "/link (1).txt"), "new");
}

TEST_F(ReceivedFilesTest, FiveMegabytesArriveByteForByte)
{
    QByteArray bytes(qsizetype{5} * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    EXPECT_EQ(write("big.bin", bytes), bytes.size());
    EXPECT_EQ(contents(downloads() + "/big.bin"), bytes);
    EXPECT_EQ(write("empty", QByteArray()), 0);
    EXPECT_EQ(contents(downloads() + "/empty"), QByteArray());
}

TEST_F(ReceivedFilesTest, GoesWhereTheUsersDownloadSettingSays)
{
    ASSERT_TRUE(QDir().mkpath(home() + "/config"));
    writeText(home() + "/config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    EXPECT_EQ(write("a.txt", "here"), 4);
    EXPECT_EQ(contents(home() + "/Incoming/a.txt"), "here");
}

TEST_F(ReceivedFilesTest, AFolderThatCannotBeMadeIsAFailure)
{
    writeText(downloads(), "a file where the folder should be");
    EXPECT_EQ(write("a.txt", "data"), -1);
    EXPECT_THROW(test::run(channel.invoke("writeFile", {{"filename", "a.txt"}, {"file", "not bytes"}})), NativeError);
}

}  // namespace
}  // namespace zarvo
