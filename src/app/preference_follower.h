#pragma once

#include "core/preferences_watcher.h"

#include <QObject>

namespace zarvo {

class AccountPresence;
class SettingState;

// In the UI process, what another process of the same user (zarvodeskctl) changes in the preferences
// takes effect at once: a new account is logged in and handed to the service, changed server settings
// are shown and sent to the service again.
class PreferenceFollower : public QObject {
public:
    PreferenceFollower(AccountPresence &account, SettingState &settings, QObject *parent = nullptr);

private:
    void follow(const QStringList &names);

    AccountPresence &m_account;
    SettingState &m_settings;
    PreferencesWatcher m_watcher;
};

}  // namespace zarvo
