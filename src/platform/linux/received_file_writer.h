#pragma once

#include "core/deployment_settings.h"
#include "download_folder.h"

#include <QByteArray>
#include <QString>

namespace zarvo {

// The name a received file is stored under: the last component of what was asked (after the last slash
// or backslash). Empty when nothing usable is left: "", ".", "..", or a name with a NUL.
QString safeFileName(const QString &requested);

// The numbered form of a name that is taken: ("a.txt", 2) -> "a (2).txt", ("a", 1) -> "a (1)",
// (".bashrc", 1) -> ".bashrc (1)".
QString numberedFileName(const QString &name, int number);

struct WriteOutcome {
    qint64 bytes = -1;  // negative on failure
    QString path;
    QString error;
};

// Stores the bytes as a new file in the user's download folder under `name` (already safe), or the first
// free numbered form of it. Never replaces a file and never writes outside the folder. Refuses a file
// that would leave less free room on the folder's disk than `floor`, and leaves nothing behind when the
// disk, the user's quota or the file system's reserve stops the write: the work runs as the user with no
// capabilities (runWithoutPrivileges). Blocking: run it on a worker thread.
WriteOutcome writeReceivedFile(const DesktopUser &user, const QString &name, const QByteArray &bytes,
                               const FreeSpaceFloor &floor);

}  // namespace zarvo
