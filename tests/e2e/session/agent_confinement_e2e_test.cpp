// The service runs confined as its unit says, and the UI process it launches inherits the confinement.
#include "agent_session_fixture.h"
#include "wait.h"

#include <QDir>
#include <QFile>

#include <linux/capability.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// The fields of a process's /proc status, by name.
QMap<QString, QString> statusOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    QMap<QString, QString> fields;
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(QString::fromLatin1(line.left(colon)), QString::fromLatin1(line.mid(colon + 1)).trimmed());
    }
    return fields;
}

quint64 capabilities(const QString &hex)
{
    return hex.toULongLong(nullptr, 16);
}

// What the unit keeps, of what this machine gives at all.
quint64 expectedBoundingSet()
{
    quint64 unit = 0;
    for (const int capability :
         {CAP_SETUID, CAP_SETGID, CAP_KILL, CAP_SYS_PTRACE, CAP_DAC_READ_SEARCH, CAP_AUDIT_WRITE, CAP_SYS_RESOURCE})
        unit |= quint64{1} << capability;
    return unit & capabilities(statusOf(QCoreApplication::applicationPid()).value("CapBnd"));
}

class AgentConfinementTest : public test::AgentSessionTest {};

TEST_F(AgentConfinementTest, TheServiceAndItsUiRunWithTheUnitsLimits)
{
    const QMap<QString, QString> service = statusOf(device->service().processId());
    EXPECT_EQ(capabilities(service.value("CapBnd")), expectedBoundingSet()) << service.value("CapBnd").toStdString();
    EXPECT_EQ(service.value("CapEff"), service.value("CapBnd"));
    EXPECT_EQ(service.value("NoNewPrivs"), "1");
    EXPECT_EQ(service.value("Seccomp"), "2");

    // Its own view of the machine: /etc read-only, a /dev of pseudo devices.
    const QString root = QStringLiteral("/proc/%1/root").arg(device->service().processId());
    QFile mounts(QStringLiteral("/proc/%1/mountinfo").arg(device->service().processId()));
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray &line) {
        const QList<QByteArray> fields = line.split(' ');
        return fields.size() > 5 && fields[4] == "/etc" && fields[5].split(',').contains("ro");
    }));
    const QStringList devices =
        QDir(root + QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(devices.contains("null"));
    EXPECT_FALSE(devices.contains("loop-control")) << devices.join(' ').toStdString();

    qint64 ui = 0;
    ASSERT_TRUE(test::waitUntil([&] { return (ui = soleUiProcessOn(*stage.userDesktop)) != 0; }, 20s))
        << uiProcessesSeen();
    const QMap<QString, QString> launched = statusOf(ui);
    EXPECT_EQ(launched.value("Uid").split('\t').value(0), QString::number(stage.userDesktop->user().uid()));
    EXPECT_EQ(capabilities(launched.value("CapEff")), 0u);
    EXPECT_EQ(capabilities(launched.value("CapBnd")), expectedBoundingSet());
    EXPECT_EQ(launched.value("NoNewPrivs"), "1");
    EXPECT_EQ(launched.value("Seccomp"), "2");
}

}  // namespace
}  // namespace zarvo
