#include "xvfb_display.h"

#include "child_process.h"

#include <QElapsedTimer>

namespace zarvo::test {

XvfbDisplay::XvfbDisplay(int width, int height, const QStringList &serverArguments)
    : m_arguments(QStringList{QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-noreset"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                  serverArguments)
{
    m_name = start(QString());
}

QString XvfbDisplay::start(const QString &display)
{
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd: the server writes its display number once it accepts clients.
    const QStringList chosen = display.isEmpty() ? QStringList() : QStringList{display};
    m_server.start(QStringLiteral("Xvfb"),
                   chosen + QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} + m_arguments);
    if (!m_server.waitForStarted(5000))
        return {};
    // Read without the event loop: a test's main may start the display before the application exists.
    QByteArray number;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!number.contains('\n') && m_server.state() == QProcess::Running && elapsed.elapsed() < 10000) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (number.trimmed().isEmpty())
        return {};
    return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

XvfbDisplay::~XvfbDisplay()
{
    endChildProcess(m_server);
}

void XvfbDisplay::kill()
{
    m_server.kill();
    m_server.waitForFinished(5000);
}

bool XvfbDisplay::restart()
{
    kill();
    return !m_name.isEmpty() && start(m_name) == m_name;
}

}  // namespace zarvo::test
