#include "agent_stage.h"

#include "device_account.h"
#include "wait.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace zarvo::bench {

using namespace std::chrono_literals;
using rtc::test::MediaStage;

AgentStage::AgentStage(int width, int height, bool frameTiming)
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
    test::storeDeviceAccount(m_media.userDesktop->user(), QString::fromLatin1(MediaStage::kDeviceCode),
                             QString::fromLatin1(MediaStage::kPassword));
    m_logind.addSession(m_media.userDesktop->loginSession(QStringLiteral("c1")));
    m_logind.activate(QStringLiteral("c1"));
    m_agent =
        std::make_unique<test::AgentDevice>(m_bus, m_media, frameTiming ? Json{{"frameTiming", "1"}} : Json::object());
    if (!m_agent->waitUntilOnline())
        m_problem = QStringLiteral("the agent did not come online:\n") + m_agent->output().right(5000);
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
