#pragma once

#include <QString>
#include <QTimer>

#include <memory>

namespace zarvo::bench {

// Full motion on an X display: while running, a window over the whole screen shows noise that moves at
// 30 frames/s (a server-side copy from a noise pixmap, so this process does next to nothing). Stopped,
// the window is gone and what was under it shows again.
class MotionPainter {
public:
    explicit MotionPainter(const QString &displayName);
    ~MotionPainter();
    MotionPainter(const MotionPainter &) = delete;
    MotionPainter &operator=(const MotionPainter &) = delete;

    bool ok() const;
    void start();
    void stop();

private:
    void paint();

    struct X;
    std::unique_ptr<X> m_x;
    QTimer m_timer;
    int m_frame = 0;
};

}  // namespace zarvo::bench
