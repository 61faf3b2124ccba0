#pragma once

#include "core/lifetime_guard.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <set>

namespace zarvo {

// The account the service process is online with, and whose desktops it may serve under it: the users
// whose UI process handed it over, and the users who keep the same code and password in their own
// preferences. Anyone else's desktop is not served, whoever knows the account's password.
class OnlineAccount {
public:
    // Signalling is (re)opened for this account, which the UI of user `holderUid` handed over (-1: no
    // user's; such an account serves no desktop).
    void start(const QString &code, const QString &password, qint64 holderUid);
    // No account is online any more.
    void clear();
    bool isAccount(const QString &code, const QString &password) const;
    // The UI of user `uid` handed over this same account as well.
    void addHolder(qint64 uid);
    bool heldBy(qint64 uid) const { return uid >= 0 && m_holders.count(uid) > 0; }

    // Whether the desktop of user `uid` may be served under this account: the user handed it over, or
    // keeps it in their preferences (then remembered as a holder).
    QCoro::Task<bool> servesUser(qint64 uid);

    struct ServedDesktop {
        std::optional<QString> display;  // none when the desktop is not served
        QString refusal;                 // why not, for the viewer
        QString type;                    // the session's: "x11", "wayland"
    };
    // The display of the desktop session served now, when its user is one this account serves.
    QCoro::Task<ServedDesktop> servedDesktop();

    // What a viewer is told when the desktop is another user's.
    static QString otherUsersDesktop();

private:
    QString m_code;
    QString m_password;
    std::set<qint64> m_holders;
    LifetimeGuard m_lifetime;
};

// The `uid` member of a desktop session or session change; -1 when there is none.
qint64 desktopUid(const QVariantMap &desktop);

}  // namespace zarvo
