#pragma once

#include "core/clock.h"

#include <QObject>

namespace zarvo {

// The carousel's position and its clock: every 4 s it moves to the next picture, wrapping after the
// last. A press holds it; a manual move starts the 4 s again. It runs only while `active` (the window
// is shown), so a hidden window has no timer.
class CarouselTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pressedChanged)
public:
    static constexpr std::chrono::milliseconds kInterval{4000};
    static constexpr int kSlideMs = 800;

    using QObject::QObject;

    int count() const { return m_count; }
    void setCount(int count);
    int index() const { return m_index; }
    bool active() const { return m_active; }
    void setActive(bool active);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    bool running() const { return bool(m_timer); }

    // A move the user asked for (a dot, a swipe).
    Q_INVOKABLE void moveTo(int index);

signals:
    void countChanged();
    void indexChanged();
    void activeChanged();
    void pressedChanged();

private:
    void setIndex(int index);
    void restart();

    int m_count = 0;
    int m_index = 0;
    bool m_active = false;
    bool m_pressed = false;
    Timer m_timer;
};

}  // namespace zarvo
