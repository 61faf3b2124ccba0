#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace zarvo {

// SIGTERM (how systemd stops the service) and SIGINT become one terminationRequested() on the event
// loop, where the exit sequence can run. A second signal while it runs ends the process at once.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    TerminationSignals();
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void onSignalled();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace zarvo
