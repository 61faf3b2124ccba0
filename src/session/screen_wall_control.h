#pragma once

#include "core/clock.h"
#include "core/json.h"

#include <functional>

namespace zarvo {

class SessionView;

// The viewer's screen-wall requests: a start keeps the wall running for 10 s and fetches the
// configuration at most once per 4 s; a stop, or 10 s without a new start, ends it. The capture
// itself is not done here: it follows `screenWallActive()` and the configuration handed on.
// Threading: event loop only.
class ScreenWallControl {
public:
    // `applyConfig` takes a configuration object; `fetchConfig` asks the server for one.
    struct Handlers {
        std::function<void(const Json &config)> applyConfig;
        std::function<void()> fetchConfig;
    };

    static constexpr std::chrono::seconds kWatchPeriod{10};

    explicit ScreenWallControl(SessionView &view) : m_view(view) {}

    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }
    bool screenWallActive() const { return m_active; }

    void updateScreenWallConfig(const Json &config);
    void startHandleScreenWallConfig();
    void stopHandleScreenWallConfig();
    // The wall is no longer requested and its watch ends; nothing is applied.
    void deactivate();

private:
    void endScreenWall();

    SessionView &m_view;
    Handlers m_handlers;
    bool m_active = false;
    Timer m_screenWallWatchTimer;
    Timer m_expiredWatchTimer;
};

}  // namespace zarvo
