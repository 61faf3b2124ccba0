#include "x_authority.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <optional>
#include <stdexcept>

namespace zarvo::test {

namespace {

// Runs xauth's commands on `file`; answers what it said when it failed, else nothing.
std::optional<QString> runXauth(const QString &file, const QByteArray &commands)
{
    QProcess xauth;
    xauth.setProcessChannelMode(QProcess::MergedChannels);
    xauth.start(QStringLiteral("xauth"),
                {QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("source"), QStringLiteral("-")});
    xauth.write(commands);
    xauth.closeWriteChannel();
    if (!xauth.waitForFinished(10000) || xauth.exitStatus() != QProcess::NormalExit || xauth.exitCode() != 0)
        return QString::fromLocal8Bit(xauth.readAll());
    return std::nullopt;
}

QString processAuthorityFile()
{
    static QTemporaryDir folder;
    QString file = folder.path() + QStringLiteral("/Xauthority");
    qputenv("XAUTHORITY", file.toLocal8Bit());
    return file;
}

}  // namespace

QString newXCookie()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex());
}

void addXCookie(const QString &file, const QString &display, const QString &cookie)
{
    if (const auto failure =
            runXauth(file, QStringLiteral("add %1 MIT-MAGIC-COOKIE-1 %2\n").arg(display, cookie).toLatin1()))
        throw std::runtime_error("xauth cannot add to " + file.toStdString() + ": " + failure->toStdString());
}

void trustDisplayInThisProcess(const QString &display, const QString &cookie)
{
    addXCookie(processAuthorityFile(), display, cookie);
}

void forgetDisplayInThisProcess(const QString &display)
{
    // A leftover entry would do no harm: a server without this cookie ignores it.
    runXauth(processAuthorityFile(), QStringLiteral("remove %1\n").arg(display).toLatin1());
}

}  // namespace zarvo::test
