#pragma once

#include <QList>
#include <QString>

namespace zarvo::test {

// A running UI process of the agent, as the system sees it.
struct UiProcess {
    qint64 pid = 0;
    uint uid = 0;     // real user id
    QString display;  // DISPLAY in its environment
};

// The UI processes (`--hide=1`) of the agent binary started with `portArgument` ("--wsPort=N").
QList<UiProcess> findUiProcesses(const QString &portArgument);

}  // namespace zarvo::test
