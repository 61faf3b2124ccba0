#include "main_window.h"

#include "shell/app_shell.h"
#include "view/carousel_timer.h"
#include "view/rendered_html.h"

#include "core/controller.h"
#include "core/log.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QScreen>

#include <stdexcept>

namespace zarvo {

namespace {
constexpr QSize kWindowSize(600, 600);
}

void registerUiTypes(Controller &store, AppShell &shell)
{
    qmlRegisterSingletonInstance("ZarvoDesk.Store", 1, 0, "Controller", &store);
    qmlRegisterSingletonInstance("ZarvoDesk.Shell", 1, 0, "Shell", &shell);
    qmlRegisterType<HtmlLinks>("ZarvoDesk.Shell", 1, 0, "HtmlLinks");
    qmlRegisterType<CarouselTimer>("ZarvoDesk.Shell", 1, 0, "CarouselTimer");
    qmlRegisterUncreatableType<ToastStack>("ZarvoDesk.Shell", 1, 0, "ToastStack", QStringLiteral("Shell.toasts"));
    qmlRegisterUncreatableType<DialogLayer>("ZarvoDesk.Shell", 1, 0, "DialogLayer", QStringLiteral("Shell.dialogs"));
    qmlRegisterUncreatableType<ExitFlow>("ZarvoDesk.Shell", 1, 0, "ExitFlow", QStringLiteral("Shell.exitFlow"));
    qmlRegisterUncreatableType<BackPress>("ZarvoDesk.Shell", 1, 0, "BackPress", QStringLiteral("Shell.backPress"));
    qmlRegisterUncreatableType<AccountDialogs>("ZarvoDesk.Shell", 1, 0, "AccountDialogs",
                                               QStringLiteral("Shell.account"));
    qmlRegisterUncreatableType<ConnectActions>("ZarvoDesk.Shell", 1, 0, "ConnectActions",
                                               QStringLiteral("Shell.connectActions"));
    qmlRegisterUncreatableType<SettingState>("ZarvoDesk.Shell", 1, 0, "SettingState", QStringLiteral("Shell.settings"));
}

MainWindow::MainWindow(Controller &store, std::function<void(const QString &)> send)
    : m_store(store), m_shell(std::make_unique<AppShell>(store, std::move(send)))
{
}

MainWindow::~MainWindow()
{
    // The scene goes before the shell its bindings read.
    m_engine.reset();
}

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
        registerUiTypes(m_store, *m_shell);
        m_engine->load(QUrl(QStringLiteral("qrc:/ZarvoDesk/qml/Main.qml")));
        QQuickWindow *root = window();
        if (!root)
            throw std::runtime_error("the main window could not be created");
        applyWindowOptions(*root);
        QObject::connect(m_shell.get(), &AppShell::showWindowRequested, root, [this] { bringBack(); });
        QObject::connect(m_shell.get(), &AppShell::hideWindowRequested, root, &QQuickWindow::hide);
        QObject::connect(m_shell.get(), &AppShell::minimiseWindowRequested, root, &QQuickWindow::showMinimized);
        QObject::connect(&m_secondStart, &RunningWindowListener::showRequested, root, [this] { bringBack(); });
        m_secondStart.listen(runningWindowAddress());
        m_shell->start();
        bringBack();
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("ensureInitialized catch ") + QString::fromUtf8(error.what()),
                  {.err = true, .file = true});
        zarvoPrint(QString::fromUtf8(error.what()));
    }
    co_return;
}

void MainWindow::bringBack()
{
    QQuickWindow *root = window();
    if (!root)
        return;
    if (root->windowState() & Qt::WindowMinimized)
        root->setWindowState(Qt::WindowNoState);
    root->show();
    root->raise();
    root->requestActivate();
}

void MainWindow::applyWindowOptions(QQuickWindow &window)
{
    // The icon the desktop shows for the window (task list, window switcher) and for its dialogs.
    const QIcon icon(QStringLiteral(":/ZarvoDesk/assets/icon.svg"));
    QGuiApplication::setWindowIcon(icon);
    window.setIcon(icon);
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
