#include "agent_stage.h"

#include "device_account.h"
#include "process_tree.h"
#include "wait.h"
#include "wayland_bench_desktop.h"
#include "x_bench_desktop.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace zarvo::bench {

using namespace std::chrono_literals;
using rtc::test::MediaStage;

namespace {

// The session holder: the agent's executable in its holder role (not runuser, which starts it).
bool isSessionHolder(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> arguments = file.readAll().split('\0');
    return arguments.size() > 1 && QFileInfo(QString::fromLocal8Bit(arguments[0])).fileName() == "zarvodesk" &&
           arguments[1].startsWith("--waylandSessionHolder");
}

}  // namespace

AgentStage::AgentStage(int width, int height, bool frameTiming, Login login)
    : m_media(width, height, false, MediaStage::DeviceSide::Caller), m_height(height)
{
    if (!m_bus.running() || !m_logind.running()) {
        m_problem = QStringLiteral("the system bus or the logind stand-in did not start");
        return;
    }
    if (!m_media.problem().isEmpty()) {
        m_problem = m_media.problem();
        return;
    }
    if (!logIn(login, width, height))
        return;
    m_agent =
        std::make_unique<test::AgentDevice>(m_bus, m_media, frameTiming ? Json{{"frameTiming", "1"}} : Json::object());
    if (!m_agent->waitUntilOnline()) {
        m_problem = QStringLiteral("the agent did not come online:\n") + m_agent->output().right(5000);
        return;
    }
    if (m_wayland && !m_wayland->showPainter())
        m_problem = QStringLiteral("the painter window did not show on the Wayland desktop");
}

bool AgentStage::logIn(Login login, int width, int height)
{
    const QString session = QStringLiteral("c1");
    if (login == Login::X11) {
        test::UserDesktop &desktop = *m_media.userDesktop;
        m_desktop = std::make_unique<XBenchDesktop>(*m_media.scene, desktop.display(), desktop.displayServer());
        test::storeDeviceAccount(desktop.user(), QString::fromLatin1(MediaStage::kDeviceCode),
                                 QString::fromLatin1(MediaStage::kPassword));
        m_logind.addSession(desktop.loginSession(session));
    } else {
        try {
            auto wayland = std::make_unique<WaylandBenchDesktop>(width, height);
            m_wayland = wayland.get();
            m_desktop = std::move(wayland);
        } catch (const std::exception &error) {
            m_problem = QStringLiteral("the Wayland login did not come up: ") + QString::fromUtf8(error.what());
            return false;
        }
        test::storeDeviceAccount(m_wayland->login().user(), QString::fromLatin1(MediaStage::kDeviceCode),
                                 QString::fromLatin1(MediaStage::kPassword));
        m_logind.addSession(m_wayland->login().loginSession(session));
    }
    m_logind.activate(session);
    return true;
}

QList<qint64> AgentStage::agentPids() const
{
    QList<qint64> pids{servicePid()};
    for (const qint64 pid : test::descendantsOf(servicePid())) {
        if (isSessionHolder(pid))
            pids.append(pid);
    }
    return pids;
}

AgentStage::~AgentStage()
{
    // The agent goes first, while the desktop it serves is still there.
    m_agent.reset();
}

int AgentStage::openViewer(const QString &extraQuery)
{
    const int page = browser().open(
        m_media.pageUrl(QStringLiteral("screens=0&maxFramerate=30&resolutionRatio=%1&").arg(m_height) + extraQuery));
    if (!browser().waitFor(
            page, QStringLiteral("zarvo.dataChannelOk && Object.values(zarvo.screens).some(s => s.frames > 0)"), 40s)) {
        closeViewer(page);
        return -1;
    }
    return page;
}

int AgentStage::openFirstViewer()
{
    if (!m_problem.isEmpty()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(m_problem));
        return -1;
    }
    const int page = openViewer();
    if (page < 0)
        std::fprintf(stderr, "the viewer shows no picture:\n%s\n", qPrintable(agent().output().right(5000)));
    return page;
}

void AgentStage::closeViewer(int page)
{
    const int before = std::max(1, sessionCount());
    browser().eval(page, QStringLiteral("zarvo.leave(); return true;"));
    browser().close(page);
    test::waitUntil([&] { return sessionCount() < before; }, 15s);
}

int AgentStage::sessionCount()
{
    QFile status(m_agent->service().home() + QStringLiteral("/state/zarvodesk/status.json"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const Json parsed = Json::parse(status.readAll().toStdString(), nullptr, false);
    return parsed.is_object() && parsed.contains("sessions") ? int(parsed["sessions"].size()) : 0;
}

}  // namespace zarvo::bench
