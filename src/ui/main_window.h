#pragma once

#include "window/running_window.h"

#include <QCoroTask>
#include <QQmlApplicationEngine>

#include <functional>
#include <memory>

class QQuickWindow;

namespace zarvo {

class AppShell;
class Controller;

// The UI process's window: 600 x 600, no system title bar, centred, close requests intercepted (they
// open the exit dialog). Shows the shell of the interface; the tray or a later start of the program
// brings it back when hidden or minimised.
class MainWindow {
public:
    // `send` hands a bridge frame to the service process.
    MainWindow(Controller &store, std::function<void(const QString &)> send);
    ~MainWindow();

    // Loads the interface and shows the window. Failures are logged; what could be built stays.
    QCoro::Task<> build();

    QQuickWindow *window() const;
    AppShell &shell() { return *m_shell; }

private:
    void applyWindowOptions(QQuickWindow &window);
    void bringBack();

    Controller &m_store;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    RunningWindowListener m_secondStart;
};

// Registers the window's QML types and the given store and shell as the QML singletons.
void registerUiTypes(Controller &store, AppShell &shell);

}  // namespace zarvo
