#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime_guard.h"

#include <QByteArray>
#include <QCoroTask>

namespace zarvo {

struct SessionContext;
class ScreenWallControl;

// The screen wall's capture in the service process: applies the configuration (from the API or the
// viewer) to the store, and while the wall is requested (ScreenWallControl) and a transport is
// set, asks the native side for a screenshot every `screenWallDelay` ms. The pictures come back as
// native events and are published by ScreenWallPublisher.
//
// Threading: event loop only.
class ScreenWall {
public:
    static constexpr int kShortestDelayMs = 100;
    static constexpr std::chrono::milliseconds kRestartDelay{300};

    ScreenWall(SessionContext &context, ScreenWallControl &control);
    ScreenWall(const ScreenWall &) = delete;
    ScreenWall &operator=(const ScreenWall &) = delete;

    // GET the configuration and apply it; a refusal turns the wall off, a failed request changes nothing.
    QCoro::Task<> handleFetchScreenWallConfig();
    // Takes the members of the right kind (`maxkb`, `scale`, `quality`, `delay` as integers, `setimg`
    // as a text); a change restarts the capture 300 ms later, the same values leave it running.
    void handleScreenWallConfigData(const Json &config);
    // (Re)starts the capture timer while the wall is requested; stops it otherwise.
    void handleScreenWall();
    // Asks for one screenshot, at most one per 100 ms, of a desktop the account online serves; the
    // picture arrives as a native event. Completes with the bytes the native side answers directly
    // (none on Linux).
    QCoro::Task<QByteArray> captureScreen(int quality, int scale);
    // Everything off: capture, restart and the 10 s watch (the transport became "none").
    void stopScreenWall();

    bool capturing() const { return m_screenWallTimer != nullptr; }

private:
    void turnOff();
    // A screenshot with the quality and scale stored at this moment.
    QCoro::Task<> captureAsConfigured();

    SessionContext &m_context;
    ScreenWallControl &m_control;
    Timer m_screenWallTimer;
    Timer m_restartTimer;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
