#pragma once

#include "core/clock.h"

#include <QObject>

namespace zarvo {

// The back-press rule: the screen never pops by itself. A first press shows a hint for 1 s; a second
// press within that second asks to leave.
class BackPress : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWindow{1000};

    using QObject::QObject;

    Q_INVOKABLE void press();
    bool pending() const;

signals:
    void toastRequested(const QString &text, int durationMs);
    void leaveRequested();

private:
    qint64 m_pendingUntilMs = 0;
};

}  // namespace zarvo
