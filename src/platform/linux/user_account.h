#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace zarvo {

// The device account a desktop user keeps in their own preferences, where their UI process reads it.
struct StoredAccount {
    QString deskUserUuid;
    QString deskUserPassword;
};

// The account in a preference file's contents, its password opened with the user's key (none when the
// key could not be read). Nothing unless both the code and a password that opens are there.
std::optional<StoredAccount> accountInPreferences(const QByteArray &preferences, const std::optional<QByteArray> &key);

struct StoredAccountRead {
    std::optional<StoredAccount> account;
    QString error;  // why the files could not be read
};

// The account user `uid` keeps in ~/.config/zarvodesk, read with that user's file-system identity (the
// user's own files, never root's), bounded in size. Blocking: run it on a worker.
StoredAccountRead readStoredAccount(uid_t uid);

}  // namespace zarvo
