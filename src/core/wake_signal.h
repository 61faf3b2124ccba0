#pragma once

#include <QObject>

namespace zarvo {

// A bare signal source, for a coroutine that waits until some callback fires.
class WakeSignal : public QObject {
    Q_OBJECT
signals:
    void fired();
};

}  // namespace zarvo
