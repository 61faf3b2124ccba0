#pragma once

#include "agent_device.h"
#include "media_stage.h"
#include "test_environment.h"

#include <memory>
#include <string>

namespace zarvo::test {

// The whole agent (service and UI process) with headless Chromium as the controller, through the local
// service: an X display split into two monitors, a tone playing, coturn.
class AgentSessionTest : public AgentTest {
protected:
    using MediaStage = rtc::test::MediaStage;

    void SetUp() override;

    // Opens the controller page for this device with extra query items; answers the page number.
    int openController(const QString &query);
    // Until `screens` videos of `size` ("960x1080") show frames.
    bool screensShowing(int page, int screens, const QString &size);
    // The page's state and log and the agent's last lines, for failure messages.
    std::string diagnostics(int page);

    MediaStage stage{1920, 1080, true, MediaStage::DeviceSide::Caller};
    std::unique_ptr<AgentDevice> device;
};

}  // namespace zarvo::test
