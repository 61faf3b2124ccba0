#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <sys/types.h>

namespace zarvo {

// The user who receives files, and where that user's settings are.
struct DesktopUser {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;
    QString configHome;
    // This process is root serving another user: file work runs with that user's file-system identity,
    // so it reaches nothing the user could not, and what it creates is the user's.
    bool actAsUser = false;
};

// The desktop's user: the served desktop session's user for the root service, the process's own
// account otherwise. Throws NativeError when the service finds no session.
QCoro::Task<DesktopUser> findDesktopUser();

// The user's download folder: XDG_DOWNLOAD_DIR of user-dirs.dirs, else ~/Downloads. Reads a file: run
// it on a worker, with the user's identity.
QString downloadFolder(const DesktopUser &user);

// XDG_DOWNLOAD_DIR from the text of a user-dirs.dirs file ("$HOME/..." or an absolute path); empty when
// it names none.
QString downloadDirFromUserDirs(const QByteArray &text, const QString &home);

}  // namespace zarvo
