#pragma once

#include "bench_desktop.h"

#include <QRect>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace zarvo::bench {

// Motion on an X display: while running, a window over `area` (empty: the whole screen) shows noise
// that moves every `interval` (a server-side copy from a noise pixmap, so this process does next to
// nothing). Full motion is the whole screen at 30 frames/s; typing, a line's worth a few times a
// second. Stopped, the window is gone and what was under it shows again.
class MotionPainter : public DesktopMotion {
public:
    explicit MotionPainter(const QString &displayName, QRect area = {},
                           std::chrono::milliseconds interval = std::chrono::milliseconds(33));
    ~MotionPainter() override;
    MotionPainter(const MotionPainter &) = delete;
    MotionPainter &operator=(const MotionPainter &) = delete;

    bool ok() const;
    void start() override;
    void stop() override;

private:
    void paint();

    struct X;
    std::unique_ptr<X> m_x;
    QTimer m_timer;
    int m_frame = 0;
};

}  // namespace zarvo::bench
