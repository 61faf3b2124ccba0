#pragma once

#include "core/clock.h"

#include <QCoroTask>
#include <QLocalServer>
#include <QObject>

#include <chrono>
#include <map>

class QLocalSocket;

namespace zarvo {

// Where the window of this user on this display listens for a later start of the program: a socket in
// the user's runtime folder (the user's alone), named after the display. Empty without a runtime folder
// or a display: no other place is private enough.
QString runningWindowAddress();

// The running window's end: a later start of the program (the desktop's launcher, a terminal) asks it
// to come forward, since a hidden or minimised window may have no other way back.
class RunningWindowListener : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerLimit{2000};

    using QObject::QObject;
    ~RunningWindowListener() override;

    // Listens at `address`, taking it over from a window that ended without removing it. False when it
    // cannot listen (logged).
    bool listen(const QString &address);

signals:
    void showRequested();

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);
    void drop(QLocalSocket *socket);

    QLocalServer m_server;
    // Each caller has a short time to ask; one that says nothing is let go.
    std::map<QLocalSocket *, Timer> m_callers;
};

// Asks the window listening at `address` to come forward. True when it answered that it did; false
// when none listens or it gave no answer within `limit`.
QCoro::Task<bool> askRunningWindowForward(QString address,
                                          std::chrono::milliseconds limit = RunningWindowListener::kAnswerLimit);
// A later start of the program: asks this user's window on this display forward and logs whether it came.
QCoro::Task<> bringRunningWindowForward();

}  // namespace zarvo
