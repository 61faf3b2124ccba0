#include "x11_session.h"

#include "core/clock.h"
#include "platform/native_error.h"
#include "session/desktop_session_tracker.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <X11/Xlib.h>

#include <vector>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kRetryAfter{1000};

}  // namespace

X11EventSubscription::~X11EventSubscription()
{
    m_session->m_handlers.erase(m_id);
}

X11Session::X11Session()
{
    DesktopSessionTracker &tracker = DesktopSessionTracker::instance();
    m_sessionChanges = QObject::connect(&tracker, &DesktopSessionTracker::changed, &tracker, [this] {
        drop();
        m_failure.clear();
    });
}

X11Session::~X11Session()
{
    QObject::disconnect(m_sessionChanges);
    drop();
}

QCoro::Task<_XDisplay *> X11Session::display()
{
    if (_XDisplay *connected = connectedDisplay())
        co_return connected;
    // Input arrives many times a second: without a desktop, the search is not repeated for each event.
    if (!m_failure.isEmpty() && Clock::instance().nowMs() - m_failedAtMs < kRetryAfter.count())
        throw NativeError(m_failure);
    try {
        SessionDisplayAddress address = co_await findSessionDisplay();
        // Another call may have connected while this one looked for the session.
        if (_XDisplay *connected = connectedDisplay())
            co_return connected;
        DisplayHandle display = openDisplay(address.name, address.cookie);
        if (!display)
            throw NativeError(QStringLiteral("cannot open the X display ") + QString::fromLocal8Bit(address.name));
        adopt(std::move(display), std::move(address));
        m_failure.clear();
    } catch (const NativeError &error) {
        m_failure = error.message();
        m_failedAtMs = Clock::instance().nowMs();
        throw;
    }
    co_return m_display.get();
}

_XDisplay *X11Session::connectedDisplay() const
{
    return m_display && !displayLost(m_display.get()) ? m_display.get() : nullptr;
}

void X11Session::adopt(DisplayHandle display, SessionDisplayAddress address)
{
    drop();
    m_display = std::move(display);
    m_address = std::move(address);
    ++m_generation;
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display.get()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { dispatchEvents(); });
    // A request that waited for its reply may have read events into Xlib's queue without the socket
    // showing it: handle them before the loop sleeps.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, m_notifier.get(),
                     [this] {
                         Display *display = m_display.get();
                         if (display && !displayLost(display) && XEventsQueued(display, QueuedAlready) > 0)
                             dispatchEvents();
                     });
}

void X11Session::drop()
{
    m_notifier.reset();
    m_display.reset();
}

std::unique_ptr<X11EventSubscription> X11Session::subscribe(EventHandler handler)
{
    const int id = m_nextHandlerId++;
    m_handlers.emplace(id, std::move(handler));
    return std::make_unique<X11EventSubscription>(this, id);
}

void X11Session::dispatchEvents()
{
    Display *display = m_display.get();
    while (display && !displayLost(display) && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
        std::vector<int> ids;
        for (const auto &[id, handler] : m_handlers)
            ids.push_back(id);
        // A handler may unsubscribe itself or another one while the event goes round: each runs from
        // its own copy.
        for (int id : ids) {
            const auto found = m_handlers.find(id);
            if (found == m_handlers.end())
                continue;
            const EventHandler handler = found->second;
            handler(event);
        }
    }
    // A lost server leaves the socket readable for ever: stop watching it.
    if (display && displayLost(display) && m_notifier)
        m_notifier->setEnabled(false);
}

}  // namespace zarvo
