// The logind stand-in on a private system bus, as the agent's QtDBus and the real loginctl see it.
#include "logind_stand_in.h"
#include "system_bus.h"
#include "wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kSeatPath[] = "/org/freedesktop/login1/seat/seat0";

// A pair (so) or (uo) as QtDBus hands it over: the first member as text, the object path.
struct Pair {
    QString first;
    QString path;
    bool operator==(const Pair &other) const = default;
};

Pair pairOf(const QVariant &value)
{
    const auto argument = value.value<QDBusArgument>();
    Pair pair;
    argument.beginStructure();
    if (argument.currentSignature() == QLatin1String("u")) {
        uint uid = 0;
        argument >> uid;
        pair.first = QString::number(uid);
    } else {
        argument >> pair.first;
    }
    QDBusObjectPath path;
    argument >> path;
    argument.endStructure();
    pair.path = path.path();
    return pair;
}

// Every signal from the stand-in, as it arrives.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> messages;
    bool has(const QString &member, const QString &path) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const QDBusMessage &message) {
            return message.member() == member && message.path() == path;
        });
    }

public slots:
    void record(const QDBusMessage &message) { messages.append(message); }
};

class LogindStandInTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.running()) << bus.log().toStdString();
        ASSERT_TRUE(logind.running()) << logind.log().toStdString();
        ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
        for (const char *signal : {"SessionNew", "SessionRemoved", "UserRemoved"})
            connection.connect(kService, kManagerPath, kManager, signal, &recorder, SLOT(record(QDBusMessage)));
        connection.connect(kService, kSeatPath, kProperties, "PropertiesChanged", &recorder,
                           SLOT(record(QDBusMessage)));
    }
    ~LogindStandInTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-test")); }

    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
        message.setArguments(arguments);
        return connection.call(message);
    }
    QVariant property(const QString &path, const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(path, kProperties, "Get", {interface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap allProperties(const QString &path, const QString &interface)
    {
        const QDBusMessage reply = call(path, kProperties, "GetAll", {interface});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }
    QString seatPath()
    {
        return call(kManagerPath, kManager, "GetSeat", {"seat0"}).arguments().value(0).value<QDBusObjectPath>().path();
    }
    int seatChanges() const
    {
        return int(std::count_if(recorder.messages.begin(), recorder.messages.end(), [](const QDBusMessage &message) {
            return message.member() == "PropertiesChanged" &&
                   qdbus_cast<QVariantMap>(message.arguments().value(1)).contains("ActiveSession");
        }));
    }
    // A command run as nobody on this bus; answers what it printed, and whether it succeeded.
    std::pair<bool, QString> runAsNobody(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("setpriv",
                      QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", program} + arguments);
        const bool finished = process.waitForFinished(10000);
        return {finished && process.exitCode() == 0, QString::fromUtf8(process.readAll())};
    }

    static test::LoginSession session(const QString &id, uint uid)
    {
        test::LoginSession session;
        session.id = id;
        session.user = QStringLiteral("user%1").arg(uid);
        session.uid = uid;
        session.display = QStringLiteral(":9%1").arg(uid % 10);
        session.leader = 4000 + uid;
        session.runtimePath = QStringLiteral("/run/user/%1").arg(uid);
        return session;
    }

    test::SystemBus bus;
    test::LogindStandIn logind{bus.address()};
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-in-test"));
    SignalRecorder recorder;
};

TEST_F(LogindStandInTest, ASessionIsDescribedAsLogindDescribesIt)
{
    test::LoginSession added = session("c7", 1234);
    added.remote = true;
    added.sessionClass = "greeter";
    logind.addSession(added);
    const QString sessionPath =
        call(kManagerPath, kManager, "GetSession", {"c7"}).arguments().value(0).value<QDBusObjectPath>().path();
    EXPECT_EQ(sessionPath, "/org/freedesktop/login1/session/c7");

    const QVariantMap properties = allProperties(sessionPath, "org.freedesktop.login1.Session");
    EXPECT_EQ(properties.value("Id"), "c7");
    EXPECT_EQ(properties.value("Name"), "user1234");
    EXPECT_EQ(pairOf(properties.value("User")), (Pair{"1234", "/org/freedesktop/login1/user/_1234"}));
    EXPECT_EQ(properties.value("Display"), ":94");
    EXPECT_EQ(properties.value("Type"), "x11");
    EXPECT_EQ(properties.value("Class"), "greeter");
    EXPECT_EQ(properties.value("Remote"), true);
    EXPECT_EQ(properties.value("Active"), false);
    EXPECT_EQ(properties.value("State"), "online");
    EXPECT_EQ(properties.value("Leader").toUInt(), 5234u);
    EXPECT_EQ(property("/org/freedesktop/login1/user/_1234", "org.freedesktop.login1.User", "RuntimePath"),
              "/run/user/1234");
    EXPECT_EQ(pairOf(property(seatPath(), "org.freedesktop.login1.Seat", "ActiveSession")), (Pair{"", "/"}));
    EXPECT_EQ(call(kManagerPath, kManager, "GetSeat", {"seat1"}).errorName(), "org.freedesktop.login1.NoSuchSeat");

    // Introspection names the properties, as busctl and gdbus show them.
    const QString xml =
        call(sessionPath, "org.freedesktop.DBus.Introspectable", "Introspect", {}).arguments().value(0).toString();
    EXPECT_TRUE(xml.contains(R"(<property type="s" name="Display" access="read">)")) << xml.toStdString();
}

TEST_F(LogindStandInTest, ActivationAndRemovalAreAnnouncedAndTheSeatFollows)
{
    const QString seat = seatPath();
    ASSERT_EQ(seat, kSeatPath);
    logind.addSession(session("c1", 1001));
    logind.addSession(session("c2", 1002));
    logind.activate("c1");
    logind.activate("c2");
    EXPECT_EQ(pairOf(property(seat, "org.freedesktop.login1.Seat", "ActiveSession")),
              (Pair{"c2", "/org/freedesktop/login1/session/c2"}));
    EXPECT_EQ(property("/org/freedesktop/login1/session/c1", "org.freedesktop.login1.Session", "Active"), false);
    // Each change of the seat's active session is announced on the seat with its new value.
    ASSERT_TRUE(test::waitUntil([&] { return seatChanges() == 2; }));
    EXPECT_TRUE(recorder.has("SessionNew", kManagerPath));

    // The active session goes: the seat has none, and the user with no session left goes too.
    recorder.messages.clear();
    logind.removeSession("c2");
    EXPECT_EQ(pairOf(property(seat, "org.freedesktop.login1.Seat", "ActiveSession")), (Pair{"", "/"}));
    EXPECT_TRUE(test::waitUntil(
        [&] { return recorder.has("SessionRemoved", kManagerPath) && recorder.has("UserRemoved", kManagerPath); }));
    EXPECT_EQ(call(kManagerPath, kManager, "GetSession", {"c2"}).errorName(), "org.freedesktop.login1.NoSuchSession");
}

TEST_F(LogindStandInTest, AnyoneMayAskLogindButOnlyRootMayBeIt)
{
    logind.addSession(session("c1", 1001));
    const auto [listed, sessions] = runAsNobody("gdbus", {"call", "--system", "-d", kService, "-o", kManagerPath, "-m",
                                                          "org.freedesktop.login1.Manager.ListSessions"});
    EXPECT_TRUE(listed) << sessions.toStdString();
    EXPECT_TRUE(sessions.contains("'c1', uint32 1001, 'user1001', 'seat0'")) << sessions.toStdString();

    const auto [owned, refusal] =
        runAsNobody("gdbus", {"call", "--system", "-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                              "org.freedesktop.DBus.RequestName", kService, "0"});
    EXPECT_FALSE(owned);
    EXPECT_TRUE(refusal.contains("AccessDenied")) << refusal.toStdString();
}

TEST_F(LogindStandInTest, TheRealLoginctlListsTheSessions)
{
    logind.addSession(session("c1", 1001));
    logind.activate("c1");
    // loginctl works only on a machine booted with systemd (it looks for /run/systemd/system): in a
    // private mount namespace it gets that sign without the machine changing.
    QProcess loginctl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    loginctl.setProcessEnvironment(environment);
    loginctl.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral("mount -t tmpfs zarvo-test /run && mkdir -p /run/systemd/system && "
                                          "exec loginctl list-sessions --no-legend");
    loginctl.start("unshare", {"--mount", "--", "sh", "-c", script});
    ASSERT_TRUE(loginctl.waitForFinished(10000));
    const QString listed = QString::fromUtf8(loginctl.readAll()).simplified();
    EXPECT_EQ(loginctl.exitCode(), 0) << listed.toStdString();
    EXPECT_TRUE(listed.startsWith("c1 1001 user1001 seat0")) << listed.toStdString();
}

}  // namespace
}  // namespace zarvo

#include "logind_stand_in_test.moc"
