#include "command_line.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/package_info.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

QCoro::Task<> runAndExit(QStringList arguments)
{
    const int code = co_await zarvo::ctl::runCommandLine(std::move(arguments));
    QCoreApplication::exit(code);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvodeskctl"));
    // The shared code's console lines (the API client's traces) are the agent's diagnostics; the admin
    // sees only this program's own output.
    zarvo::setConsoleSink([](const QString &) {});
    // Every API request names the program's version, as the agent's do.
    zarvo::Controller::instance().packageInfo.set(zarvo::readPackageInfo());
    QTimer::singleShot(0, [&app] { zarvo::detach(runAndExit(app.arguments().mid(1))); });
    return app.exec();
}
