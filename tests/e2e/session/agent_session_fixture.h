#pragma once

#include "agent_device.h"
#include "logind_stand_in.h"
#include "media_stage.h"
#include "system_bus.h"
#include "test_environment.h"
#include "user_desktop.h"
#include "user_wayland_desktop.h"

#include <chrono>
#include <memory>
#include <string>

namespace zarvo::test {

// The whole agent (service and UI process) with headless Chromium as the viewer, through the local
// service, on a machine as the system service finds it: a desktop user logged in graphically (an X
// display split into two monitors, a tone playing on the user's sound server), logind on the system
// bus naming that login seat0's active session "c1", coturn. A fixture built for the in-process
// harness instead has a stage of its own (Xvfb, sound server) and no agent.
class AgentSessionTest : public AgentTest {
protected:
    using MediaStage = rtc::test::MediaStage;

    explicit AgentSessionTest(MediaStage::DeviceSide deviceSide = MediaStage::DeviceSide::Caller)
        : stage(1920, 1080, true, deviceSide)
    {
    }

    void SetUp() override;
    // The agent goes first, while the desktops it serves are still there.
    void TearDown() override
    {
        device.reset();
        wayland.reset();
    }

    // Everything but the agent is up.
    void expectMachineReady();
    // Puts the device account into the desktop user's preferences, then activateLogin().
    void logIn(const UserDesktop &desktop, const QString &id);
    // The same for a GNOME Wayland login.
    void logIn(const UserWaylandDesktop &desktop, const QString &id);
    // A SetUp of its own: a GNOME Wayland login with these monitors (`wayland`) as the active session
    // "c1", the device account in its user's preferences, and the agent started.
    void startOnAWaylandLogin(const QList<QSize> &monitors);
    // Tells logind about the login as session `id` and makes it the active one.
    void activateLogin(const UserDesktop &desktop, const QString &id);
    // Starts the agent's service process and waits until it is online.
    void startDevice();

    // The pid of the one UI process when it runs on `desktop` as its user and no other UI process runs;
    // 0 otherwise.
    qint64 soleUiProcessOn(const UserDesktop &desktop) const;
    // Waits until the sole UI process on `desktop` is another one than `gone` (the service launched it
    // again); false when none came within `timeout`.
    bool anotherUiProcessOn(const UserDesktop &desktop, qint64 gone, std::chrono::milliseconds timeout) const;
    // How often a UI process has handed the service the account it is already online with (a UI that
    // started again: the service keeps its signalling and sessions).
    int accountHandOvers() { return device->countInOutput(QStringLiteral("the UI process handed over the account")); }
    // The UI processes running, for failure messages.
    std::string uiProcessesSeen() const;

    // Opens the viewer page for this device with extra query items; answers the page number.
    int openViewer(const QString &query);
    // The same with the device account `code` and `password`.
    int openViewerFor(const QString &code, const QString &password, const QString &query);
    // Until `screens` videos of `size` ("960x1080") show frames.
    bool screensShowing(int page, int screens, const QString &size);
    // Until the page has shown `more` frames of its first screen beyond those it shows now.
    bool picturesGoOn(int page, int more = 10);
    // Until the viewer's session is over: the agent (or the service on its behalf) ended it, or its
    // connection went down.
    bool sessionOver(int page);
    // The page's state and log and the device's last lines (the agent's, or this process's console
    // when the harness plays the device), for failure messages.
    std::string diagnostics(int page);

    // The agent's deployment settings beside the stage's; a fixture sets them before SetUp.
    Json deviceSettings = Json::object();
    // Variables added to the service's environment for diagnostics; a fixture sets them before SetUp.
    QProcessEnvironment deviceDiagnostics;
    SystemBus bus;
    LogindStandIn logind{bus.address()};
    MediaStage stage;
    std::unique_ptr<AgentDevice> device;
    std::unique_ptr<UserWaylandDesktop> wayland;  // with startOnAWaylandLogin()
};

}  // namespace zarvo::test
