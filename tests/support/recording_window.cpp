#include "recording_window.h"

#include "wait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zarvo::test {

RecordingWindow::RecordingWindow(const QString &display, const QRect &geometry)
    : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
{
    if (!m_display)
        return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), geometry.x(), geometry.y(),
                                   unsigned(geometry.width()), unsigned(geometry.height()), 0, 0, 0xffffff);
    XSelectInput(m_display, m_window, KeyPressMask | ButtonPressMask | StructureNotifyMask);
    XMapWindow(m_display, m_window);
    XEvent event;
    do {
        XWindowEvent(m_display, m_window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

RecordingWindow::~RecordingWindow()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void RecordingWindow::pump()
{
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == ButtonPress) {
            m_buttons.append(event.xbutton.button);
        } else if (event.type == KeyPress) {
            char text[32] = {};
            KeySym typed = NoSymbol;
            const int length = XLookupString(&event.xkey, text, sizeof text - 1, &typed, nullptr);
            const char *name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            m_keys.append(
                {QString::fromLatin1(name ? name : "NoSymbol"), QString::fromLatin1(text, length), event.xkey.state});
        }
    }
}

bool RecordingWindow::waitForKeys(int count)
{
    return waitUntil([&] {
        pump();
        return m_keys.size() >= count;
    });
}

bool RecordingWindow::waitForButtons(int count)
{
    return waitUntil([&] {
        pump();
        return m_buttons.size() >= count;
    });
}

bool RecordingWindow::waitForText(const QString &text)
{
    return waitUntil([&] {
        pump();
        return typedText() == text;
    });
}

QString RecordingWindow::typedText() const
{
    QString text;
    for (const RecordedKey &key : m_keys)
        text += key.text;
    return text;
}

void RecordingWindow::clear()
{
    m_keys.clear();
    m_buttons.clear();
}

}  // namespace zarvo::test
