#include "clipboard_owner.h"

#include "desktop_context.h"
#include "platform/native_error.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <iterator>

namespace zarvo {

namespace {

// Room for the protocol's own bytes around the text in one ChangeProperty request.
constexpr long kRequestOverhead = 1024;

long largestProperty(Display *display)
{
    const long units =
        XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
    return units * 4 - kRequestOverhead;
}

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

}  // namespace

ClipboardOwner::ClipboardOwner(std::shared_ptr<DesktopContext> desktop)
    : m_desktop(std::move(desktop)), m_events(m_desktop->x11.subscribe([this](XEvent &event) { handle(event); }))
{
}

ClipboardOwner::~ClipboardOwner()
{
    Display *display = m_desktop->x11.connectedDisplay();
    if (display && m_window && m_generation == m_desktop->x11.generation()) {
        XDestroyWindow(display, m_window);
        XFlush(display);
    }
}

void ClipboardOwner::ensureWindow(_XDisplay *display)
{
    if (m_window && m_generation == m_desktop->x11.generation())
        return;
    m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    m_generation = m_desktop->x11.generation();
    m_selectionsOwned = 0;
}

QCoro::Task<> ClipboardOwner::setText(QString text)
{
    Display *display = co_await m_desktop->x11.display();
    if (text.toUtf8().size() > largestProperty(display))
        throw NativeError(QStringLiteral("the text is too large for the clipboard (%1 bytes, at most %2)")
                              .arg(text.toUtf8().size())
                              .arg(largestProperty(display)));
    ensureWindow(display);
    m_text = std::move(text);
    const Atom clipboard = atom(display, "CLIPBOARD");
    XSetSelectionOwner(display, clipboard, m_window, CurrentTime);
    XSetSelectionOwner(display, XA_PRIMARY, m_window, CurrentTime);
    m_selectionsOwned = int(XGetSelectionOwner(display, clipboard) == m_window) +
                        int(XGetSelectionOwner(display, XA_PRIMARY) == m_window);
    if (XGetSelectionOwner(display, clipboard) != m_window)
        throw NativeError(QStringLiteral("the X server did not hand the clipboard over"));
}

void ClipboardOwner::handle(_XEvent &event)
{
    if (event.type == SelectionRequest && event.xselectionrequest.owner == m_window && m_window) {
        answer(event);
    } else if (event.type == SelectionClear && event.xselectionclear.window == m_window && m_window) {
        // Another program took a selection: once it has both, the text is no longer offered.
        if (--m_selectionsOwned <= 0) {
            m_selectionsOwned = 0;
            m_text.clear();
        }
    }
}

void ClipboardOwner::answer(_XEvent &event)
{
    const XSelectionRequestEvent &request = event.xselectionrequest;
    Display *display = request.display;
    // Clients from before ICCCM 2 name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    const bool answered = m_selectionsOwned > 0 && offer(display, request.requestor, request.target, property);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = answered ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

bool ClipboardOwner::offer(_XDisplay *display, unsigned long requestor, unsigned long target, unsigned long property)
{
    const Atom targets = atom(display, "TARGETS");
    const Atom utf8 = atom(display, "UTF8_STRING");
    const Atom text = atom(display, "TEXT");
    if (target == targets) {
        const Atom offered[] = {targets, utf8, XA_STRING, text};
        XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(offered), int(std::size(offered)));
        return true;
    }
    if (target != utf8 && target != text && target != XA_STRING)
        return false;
    // TEXT lets the owner choose: UTF-8, as every current client reads it.
    const bool latin1 = target == XA_STRING;
    const QByteArray bytes = latin1 ? m_text.toLatin1() : m_text.toUtf8();
    XChangeProperty(display, requestor, property, latin1 ? XA_STRING : utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    return true;
}

}  // namespace zarvo
