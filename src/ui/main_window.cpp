#include "main_window.h"

#include "core/controller.h"
#include "core/log.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <stdexcept>

namespace zarvo {

namespace {
constexpr QSize kWindowSize(600, 600);
}

MainWindow::MainWindow(Controller &store) : m_store(store) {}

MainWindow::~MainWindow() = default;

QQuickWindow *MainWindow::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
}

QCoro::Task<> MainWindow::build()
{
    try {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("ZarvoDesk.Store", 1, 0, "Controller", &m_store);
        m_engine->load(QUrl(QStringLiteral("qrc:/ZarvoDesk/qml/Main.qml")));
        QQuickWindow *root = window();
        if (!root)
            throw std::runtime_error("the main window could not be created");
        applyWindowOptions(*root);
        root->show();
        root->raise();
        root->requestActivate();
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("ensureInitialized catch ") + QString::fromUtf8(error.what()),
                  {.err = true, .file = true});
        zarvoPrint(QString::fromUtf8(error.what()));
    }
    co_return;
}

void MainWindow::applyWindowOptions(QQuickWindow &window)
{
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowState(Qt::WindowNoState);
    window.resize(kWindowSize);
    window.setMinimumSize(kWindowSize);
    if (const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window.setPosition(available.center() - QPoint(kWindowSize.width() / 2, kWindowSize.height() / 2));
    }
}

}  // namespace zarvo
