#include "core/controller.h"
#include "session/connect_state.h"
#include "session/status_file.h"
#include "test_environment.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace zarvo {
namespace {

class StatusFileTest : public test::AgentTest {
protected:
    Controller &store() { return Controller::instance(); }
    QString path() const { return home() + QStringLiteral("/state/zarvodesk/status.json"); }
    int mode() const
    {
        struct stat info {};
        return ::stat(path().toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }
    std::optional<ServiceStatus> published() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? parseServiceStatus(file.readAll()) : std::nullopt;
    }
};

TEST_F(StatusFileTest, LivesInTheStateFolderOfTheAccount)
{
    EXPECT_EQ(serviceStatusPath(), path());
}

TEST_F(StatusFileTest, PublishesTheStoreOnEveryChangeAndRemovesTheFileWhenDropped)
{
    store().args.set({{QStringLiteral("wsPort"), QStringLiteral("47531")}});
    Subscription subscription = publishServiceStatus(store(), path());
    std::optional<ServiceStatus> status = published();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(writerAlive(*status));
    EXPECT_EQ(status->bridgePort, 47531);
    EXPECT_EQ(status->socketStatus, QString());
    EXPECT_TRUE(status->sessions.isEmpty());
    EXPECT_EQ(mode(), 0600);

    store().socketStatus.set(QStringLiteral("connected"));
    store().socketId.set(QStringLiteral("sock-1"));
    store().showRtcMap.set(
        {{QStringLiteral("ctrl-a"), QVariantMap{{QStringLiteral("remoteDeskUserUuid"), QStringLiteral("AAAA0001")}}}});
    status = published();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->socketStatus, QStringLiteral("connected"));
    EXPECT_EQ(status->socketId, QStringLiteral("sock-1"));
    EXPECT_EQ(status->sessions, (QMap<QString, QString>{{QStringLiteral("ctrl-a"), QStringLiteral("AAAA0001")}}));

    store().showRtcMap.set({});
    EXPECT_TRUE(published()->sessions.isEmpty());

    subscription.cancel();
    EXPECT_FALSE(QFile::exists(path()));
    store().socketStatus.set(QStringLiteral("reconnecting"));
    EXPECT_FALSE(QFile::exists(path()));  // no writes after the end
}

TEST_F(StatusFileTest, AnUpdateReplacesTheFileSoAReaderNeverSeesHalfOfIt)
{
    Subscription subscription = publishServiceStatus(store(), path());
    QFile reader(path());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));  // opened before the update, read after it
    store().socketId.set(QStringLiteral("a-much-longer-socket-id-than-before"));
    const std::optional<ServiceStatus> before = parseServiceStatus(reader.readAll());
    ASSERT_TRUE(before);
    EXPECT_EQ(before->socketId, QString());
    EXPECT_EQ(published()->socketId, QStringLiteral("a-much-longer-socket-id-than-before"));
    EXPECT_EQ(QDir(home() + QStringLiteral("/state/zarvodesk")).entryList(QDir::Files), QStringList{"status.json"});
}

TEST_F(StatusFileTest, AFileTakenOverByANewerServiceIsLeftInPlace)
{
    Subscription subscription = publishServiceStatus(store(), path());
    ServiceStatus newer;
    newer.pid = QCoreApplication::applicationPid() + 1;
    ASSERT_EQ(writeServiceStatus(path(), newer), QString());
    subscription.cancel();
    ASSERT_TRUE(published());
    EXPECT_EQ(published()->pid, newer.pid);
}

TEST_F(StatusFileTest, AFailedWriteIsLoggedToTheFile)
{
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/state")));
    QFile blocker(home() + QStringLiteral("/state/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    Subscription subscription = publishServiceStatus(store(), blocker.fileName() + QStringLiteral("/status.json"));
    EXPECT_TRUE(
        store().logList.get().join('\n').contains(QStringLiteral("[ERROR] statusFile cannot create the folder")));
    EXPECT_EQ(native().callsOf("writeLog").size(), 1);
}

TEST_F(StatusFileTest, DamagedTextsAreNotAStatus)
{
    const QList<QByteArray> texts{
        "",
        "[]",
        R"({"processStart":1,"bridgePort":1,"socketStatus":"","socketId":"","sessions":{}})",
        R"({"pid":0,"processStart":1,"bridgePort":1,"socketStatus":"","socketId":"","sessions":{}})",
        R"({"pid":"12","processStart":1,"bridgePort":1,"socketStatus":"","socketId":"","sessions":{}})",
        R"({"pid":12,"processStart":1,"bridgePort":1,"socketStatus":"","socketId":"","sessions":{"a":1}})",
        R"({"pid":12,"processStart":1,"bridgePort":1,"socketStatus":null,"socketId":"","sessions":{}})",
        R"({"pid":12,"processStart":1,"bridgePort":1,"socketStatus":"","socketId":"","sessions":["AAAA0001"]})",
    };
    for (const QByteArray &text : texts)
        EXPECT_FALSE(parseServiceStatus(text)) << text.toStdString();
}

TEST_F(StatusFileTest, AWriterIsAliveOnlyWithItsOwnStartTime)
{
    ServiceStatus status;
    status.pid = QCoreApplication::applicationPid();
    status.processStart = processStartTicks(status.pid).value();
    EXPECT_TRUE(writerAlive(status));
    status.processStart += 1;
    EXPECT_FALSE(writerAlive(status));
    status.pid = 0;
    EXPECT_FALSE(writerAlive(status));
}

TEST_F(StatusFileTest, TheServiceProcessPublishesFromItsStartToItsEnd)
{
    Controller::instance().isSystemRun.set(true);
    auto state = std::make_unique<ConnectState>(Controller::instance(), [](int) {});
    test::run(state->init());
    EXPECT_TRUE(QFile::exists(path()));
    state.reset();
    EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
}  // namespace zarvo
