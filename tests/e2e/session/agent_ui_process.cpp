#include "agent_ui_process.h"

#include "agent_process.h"

#include <QFile>

namespace zarvo::test {

namespace {

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QList<UiProcess> findUiProcesses(const QString &portArgument)
{
    QList<UiProcess> found;
    for (qint64 pid : AgentProcess::processesWithArgument(portArgument)) {
        if (!procFile(pid, "cmdline").split('\0').contains("--hide=1"))
            continue;
        UiProcess process;
        process.pid = pid;
        for (const QByteArray &line : procFile(pid, "status").split('\n')) {
            if (line.startsWith("Uid:"))
                process.uid = line.mid(4).simplified().split(' ').value(0).toUInt();
        }
        for (const QByteArray &entry : procFile(pid, "environ").split('\0')) {
            if (entry.startsWith("DISPLAY="))
                process.display = QString::fromLocal8Bit(entry.mid(8));
        }
        found.append(process);
    }
    return found;
}

}  // namespace zarvo::test
