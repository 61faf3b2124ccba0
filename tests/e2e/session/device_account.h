#pragma once

#include "throwaway_user.h"

#include <QString>

namespace zarvo::test {

// Stores the device's code and password in the preferences folder `directory` (the password protected
// under that folder's key), as `zarvodeskctl account login` leaves them.
void storeDeviceAccount(const QString &directory, const QString &code, const QString &password);
// The same in `user`'s own preferences (~/.config/zarvodesk), where the UI process running as that user
// reads them; the files are given to the user.
void storeDeviceAccount(const ThrowawayUser &user, const QString &code, const QString &password);

}  // namespace zarvo::test
