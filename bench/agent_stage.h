#pragma once

#include "agent_device.h"
#include "bench_desktop.h"
#include "logind_stand_in.h"
#include "media_stage.h"
#include "system_bus.h"

#include <QString>

#include <memory>

namespace zarvo::bench {

class WaylandBenchDesktop;

// The real agent as a user runs it, for measuring: its service process started as systemd starts
// it, serving a throw-away user's graphical login of one monitor (width x height) that one coloured
// area covers (desktop()), through the local service, and headless Chromium as the viewer. The login
// is an X11 one (the media stage's), or GNOME on Wayland. With `frameTiming` the service logs each
// video frame's stages ("frame timing" lines in its output).
class AgentStage {
public:
    enum class Login { X11, Wayland };

    AgentStage(int width, int height, bool frameTiming = false, Login login = Login::X11);
    ~AgentStage();
    AgentStage(const AgentStage &) = delete;
    AgentStage &operator=(const AgentStage &) = delete;

    // What went wrong while setting up (empty when everything runs).
    QString problem() const { return m_problem; }

    // The stage's X desktop: the served one with Login::X11, an idle one beside a Wayland login.
    rtc::test::MediaStage &media() { return m_media; }
    BenchDesktop &desktop() { return *m_desktop; }
    rtc::test::BrowserDriver &browser() { return *m_media.browser; }
    test::AgentDevice &agent() { return *m_agent; }
    qint64 servicePid() const { return m_agent->service().processId(); }
    // The agent's processes that serve the picture: the service, and on Wayland the session holder it
    // runs in the login while a viewer is served.
    QList<qint64> agentPids() const;

    // Opens a viewer of screen 0 at the screen's own height, 30 frames/s, the page's default bitrate and
    // codec (plus `extraQuery`), and waits for its picture; answers the page, or -1 (the page closed).
    int openViewer(const QString &extraQuery = {});
    // A benchmark's first viewer: its page once the stage is up and the picture shows; -1 after saying
    // on standard error what failed.
    int openFirstViewer();
    // Leaves the session and closes the page; waits until the agent lists one session less.
    void closeViewer(int page);
    // The sessions the service publishes in its status file.
    int sessionCount();

private:
    // Logs in the served desktop's user; false after noting the problem.
    bool logIn(Login login, int width, int height);

    test::SystemBus m_bus;
    test::LogindStandIn m_logind{m_bus.address()};
    rtc::test::MediaStage m_media;
    std::unique_ptr<BenchDesktop> m_desktop;
    WaylandBenchDesktop *m_wayland = nullptr;  // m_desktop on a Wayland login
    std::unique_ptr<test::AgentDevice> m_agent;
    int m_height;
    QString m_problem;
};

}  // namespace zarvo::bench
