#pragma once

#include <QCoroTask>
#include <QQmlApplicationEngine>

#include <memory>

class QQuickWindow;

namespace zarvo {

class Controller;

// The UI process's window: 600 x 600, no system title bar, centred, close requests intercepted.
class MainWindow {
public:
    explicit MainWindow(Controller &store);
    ~MainWindow();

    // Loads the interface and shows the window. Failures are logged; what could be built stays.
    QCoro::Task<> build();

    QQuickWindow *window() const;

private:
    void applyWindowOptions(QQuickWindow &window);

    Controller &m_store;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

}  // namespace zarvo
