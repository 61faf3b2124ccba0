#include "wayland_test_window.h"

#include "child_process.h"
#include "user_process.h"
#include "wait.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace zarvo::test {

WaylandTestWindow::WaylandTestWindow(const UserWaylandDesktop &desktop, const QString &script)
{
    QProcessEnvironment environment = desktop.environment();
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
    // A copy of its own: the user may not be able to read the source tree.
    const QString copy = desktop.user().home() + QLatin1Char('/') + QFileInfo(script).fileName();
    QFile::remove(copy);
    QFile::copy(script, copy);
    desktop.user().takeOwnership(copy);
    startAsUser(m_process, desktop.user(), environment, QStringLiteral("/usr/bin/python3"), {copy});
}

WaylandTestWindow::~WaylandTestWindow()
{
    QObject::disconnect(&m_process, nullptr, nullptr, nullptr);
    endChildProcess(m_process);
}

void WaylandTestWindow::read()
{
    m_partial += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

QStringList WaylandTestWindow::linesStartingWith(const QString &prefix) const
{
    QStringList found;
    std::copy_if(m_lines.cbegin(), m_lines.cend(), std::back_inserter(found),
                 [&](const QString &line) { return line.startsWith(prefix); });
    return found;
}

void WaylandTestWindow::send(const QByteArray &line)
{
    m_process.write(line + '\n');
}

bool WaylandTestWindow::waitForLine(const QString &prefix, int count, std::chrono::milliseconds timeout)
{
    return waitUntil(
        [&] {
            return std::count_if(m_lines.cbegin(), m_lines.cend(),
                                 [&](const QString &line) { return line.startsWith(prefix); }) >= count;
        },
        timeout);
}

}  // namespace zarvo::test
