#include "user_process.h"

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace zarvo::test {

QProcessEnvironment loginEnvironment(const ThrowawayUser &user)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), user.home());
    environment.insert(QStringLiteral("USER"), user.name());
    environment.insert(QStringLiteral("LOGNAME"), user.name());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.runtimeDir());
    return environment;
}

void startAsUser(QProcess &process, const ThrowawayUser &user, const QProcessEnvironment &environment,
                 const QString &program, const QStringList &arguments)
{
    const uid_t uid = user.uid();
    const gid_t gid = user.gid();
    // Runs in the child between fork and exec: only async-signal-safe calls. The parent-death signal
    // (the process ends with the test) is set after the change of user, which clears it.
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(127);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(user.home());
    process.start(program, arguments);
}

QString outputAsUser(const ThrowawayUser &user, const QProcessEnvironment &environment, const QString &program,
                     const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    startAsUser(process, user, environment, program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               ? QString::fromUtf8(process.readAllStandardOutput())
               : QString();
}

}  // namespace zarvo::test
