#include "motion_recorder.h"

#include "colour_flips.h"

#include <X11/Xlib.h>

#include <poll.h>

namespace zarvo::bench {

MotionRecorder::MotionRecorder(const QString &displayName)
{
    Display *display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return;
    // Windows that do not take motion themselves pass it up to the root.
    XSelectInput(display, DefaultRootWindow(display), PointerMotionMask);
    XSync(display, False);
    m_ok = true;
    m_thread = std::thread([this, display] { read(display); });
}

MotionRecorder::~MotionRecorder()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<MotionRecorder::Motion> MotionRecorder::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_motions, {});
}

void MotionRecorder::read(void *connection)
{
    auto *display = static_cast<Display *>(connection);
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    while (!m_stop) {
        if (XPending(display) == 0 && poll(&watched, 1, 50) <= 0)
            continue;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MotionNotify)
                continue;
            const double arrivedAt = nowMs();
            std::lock_guard lock(m_mutex);
            m_motions.push_back({event.xmotion.x_root, event.xmotion.y_root, arrivedAt});
        }
    }
    XCloseDisplay(display);
}

}  // namespace zarvo::bench
