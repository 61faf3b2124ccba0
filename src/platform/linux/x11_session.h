#pragma once

#include "session_display.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
union _XEvent;

namespace zarvo {

class X11Session;

// Stops a handler's events when it goes.
class X11EventSubscription {
public:
    X11EventSubscription(X11Session *session, int id) : m_session(session), m_id(id) {}
    ~X11EventSubscription();
    X11EventSubscription(const X11EventSubscription &) = delete;
    X11EventSubscription &operator=(const X11EventSubscription &) = delete;

private:
    X11Session *m_session;
    int m_id;
};

// The event loop's connection to the session's display, shared by the subjects that work there. Used
// from the event loop only.
class X11Session {
public:
    // Follows the served desktop session: a new one means a new connection at the next use.
    X11Session();
    ~X11Session();
    X11Session(const X11Session &) = delete;
    X11Session &operator=(const X11Session &) = delete;

    // The connection, opened on first use and again after its server went away. Throws NativeError; after
    // a failure, calls within the next second fail the same way without looking again.
    QCoro::Task<_XDisplay *> display();
    // The open connection without connecting: null when there is none or its server went away.
    _XDisplay *connectedDisplay() const;
    // Where the current connection goes (once display() succeeded), for workers that open their own.
    const SessionDisplayAddress &address() const { return m_address; }
    // Changes whenever a new connection replaces the old one: what was made on the old one is gone.
    quint64 generation() const { return m_generation; }

    using EventHandler = std::function<void(_XEvent &event)>;
    // Each event the connection receives goes to every handler, on the event loop.
    [[nodiscard]] std::unique_ptr<X11EventSubscription> subscribe(EventHandler handler);
    // Handles the events Xlib has queued (a request that waited for its reply may have read some).
    void dispatchEvents();

private:
    friend class X11EventSubscription;
    void adopt(DisplayHandle display, SessionDisplayAddress address);
    void drop();

    DisplayHandle m_display;
    std::unique_ptr<QSocketNotifier> m_notifier;
    SessionDisplayAddress m_address;
    quint64 m_generation = 0;
    QString m_failure;
    qint64 m_failedAtMs = 0;
    std::map<int, EventHandler> m_handlers;
    int m_nextHandlerId = 0;
    QMetaObject::Connection m_sessionChanges;
};

}  // namespace zarvo
