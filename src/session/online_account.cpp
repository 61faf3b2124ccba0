#include "online_account.h"

#include "core/log.h"
#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

void OnlineAccount::start(const QString &code, const QString &password, qint64 holderUid)
{
    m_code = code;
    m_password = password;
    m_holders.clear();
    addHolder(holderUid);
}

void OnlineAccount::clear()
{
    m_code.clear();
    m_password.clear();
    m_holders.clear();
}

bool OnlineAccount::isAccount(const QString &code, const QString &password) const
{
    return !m_code.isEmpty() && code == m_code && password == m_password;
}

void OnlineAccount::addHolder(qint64 uid)
{
    if (uid >= 0)
        m_holders.insert(uid);
}

QCoro::Task<bool> OnlineAccount::servesUser(qint64 uid)
{
    if (m_code.isEmpty() || uid < 0)
        co_return false;
    if (heldBy(uid))
        co_return true;
    const QString code = m_code;
    const QString password = m_password;
    const auto alive = m_lifetime.token();
    QVariantMap kept;
    try {
        kept = co_await ZarvoSimulatorPlatform::instance().getUserAccount(uid);
    } catch (const NativeError &error) {
        zarvoPrint(nativeErrorLine(QStringLiteral("getUserAccount"), error));
    }
    if (!alive)
        co_return false;
    // The account online may have changed while the preferences were read: only the one read for counts.
    if (isAccount(code, password) && kept.value(QStringLiteral("deskUserUuid")).toString() == code &&
        kept.value(QStringLiteral("deskUserPassword")).toString() == password)
        addHolder(uid);
    co_return heldBy(uid);
}

QCoro::Task<OnlineAccount::ServedDesktop> OnlineAccount::servedDesktop()
{
    const auto alive = m_lifetime.token();
    QVariantMap desktop;
    try {
        desktop = co_await ZarvoSimulatorPlatform::instance().getDesktopSession();
    } catch (const NativeError &error) {
        co_return ServedDesktop{std::nullopt, error.message(), QString()};
    }
    if (!alive)
        co_return ServedDesktop{std::nullopt, QStringLiteral("the agent stopped"), QString()};
    if (!co_await servesUser(desktopUid(desktop)))
        co_return ServedDesktop{std::nullopt, otherUsersDesktop(), QString()};
    co_return ServedDesktop{desktop.value(QStringLiteral("display")).toString(), QString(),
                            desktop.value(QStringLiteral("type")).toString()};
}

QString OnlineAccount::otherUsersDesktop()
{
    return QStringLiteral("the desktop on the controlled computer is another user's, who has not signed in with this "
                          "device's account");
}

qint64 desktopUid(const QVariantMap &desktop)
{
    bool ok = false;
    const qint64 uid = desktop.value(QStringLiteral("uid")).toLongLong(&ok);
    return ok && uid >= 0 ? uid : -1;
}

}  // namespace zarvo
