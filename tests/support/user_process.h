#pragma once

#include "throwaway_user.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace zarvo::test {

// The environment a login of `user` starts with: its home, names, runtime folder and a plain PATH.
QProcessEnvironment loginEnvironment(const ThrowawayUser &user);

// Makes `process` start as `user` (its user and group ids, no other groups) with `environment`; the
// process's pid is the program's own, not a launcher's.
void startAsUser(QProcess &process, const ThrowawayUser &user, const QProcessEnvironment &environment,
                 const QString &program, const QStringList &arguments);

// Runs a short command as `user` and answers its standard output ("" when it fails or does not finish
// within 10 s).
QString outputAsUser(const ThrowawayUser &user, const QProcessEnvironment &environment, const QString &program,
                     const QStringList &arguments);

}  // namespace zarvo::test
