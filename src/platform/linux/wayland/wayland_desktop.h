#pragma once

#include "core/clock.h"
#include "core/lifetime_guard.h"
#include "platform/linux/input_queue.h"
#include "session_holders.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace zarvo::wayland {

// The served Wayland desktop session as the platform's desktop methods reach it: a share of its session
// holder, taken when a method first needs it. The share stays while a capture holds the session
// (hold()), or for kIdleRelease after the last use when nothing holds it, and goes when the last hold
// does (the last viewer left) or the served session changes. Event loop only.
class WaylandDesktop : public QObject {
    Q_OBJECT
public:
    // `program`: the agent's executable, which the holder runs as.
    explicit WaylandDesktop(QString program);
    ~WaylandDesktop() override;

    // The holder of the served session, its session running, opened when none is. Throws NativeError
    // with why there is none (no Wayland session, a compositor without the interfaces).
    QCoro::Task<SessionHolderLink *> link();
    // The holder taken by the last link(), without opening one; null when it went since.
    SessionHolderLink *currentLink() const;
    // Keeps the session open for as long as the answer lives.
    std::shared_ptr<void> hold();

    // The order of injected input.
    InputQueue input;

    static constexpr std::chrono::seconds kIdleRelease{10};

private:
    void letGo(const QString &why);
    void onHoldEnded();
    void onServedSessionChanged();

    SessionHolders m_holders;
    std::unique_ptr<HolderShare> m_share;
    QString m_sessionId;
    int m_holds = 0;
    Timer m_idleRelease;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
