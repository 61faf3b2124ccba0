#include "session_holders.h"

#include "core/log.h"

#include <QTimer>

namespace zarvo::wayland {

// A holder and the state of its opening, shared by its users' shares and its waiting users.
struct HolderShare::Holder {
    std::unique_ptr<SessionHolderLink> link;
    bool opening = false;
    bool opened = false;
    bool endWanted = false;          // the desktop session ended while the holder opened
    std::optional<QString> failure;  // the opening failed: why
    WakeSignal settled;              // opened or failed
};

HolderShare::~HolderShare() = default;

SessionHolderLink *HolderShare::link() const
{
    return m_holder->link.get();
}

SessionHolders::SessionHolders(QString program) : m_program(std::move(program)) {}

SessionHolders::~SessionHolders() = default;

QCoro::Task<std::unique_ptr<HolderShare>> SessionHolders::share(DesktopSession session)
{
    const auto alive = m_lifetime.token();
    std::shared_ptr<HolderShare::Holder> holder = m_holders.value(session.id).lock();
    if (!holder || !holder->link) {
        holder = std::make_shared<HolderShare::Holder>();
        holder->link = std::make_unique<SessionHolderLink>(session, m_program);
        m_holders.insert(session.id, holder);
        const QString id = session.id;
        connect(holder->link.get(), &SessionHolderLink::ended, this,
                [this, id, weak = std::weak_ptr(holder)](const QString &reason) {
                    zarvoPrint(QStringLiteral("wayland session ended"), id + QStringLiteral(": ") + reason);
                    if (const auto ended = weak.lock())
                        drop(id, ended);
                });
        zarvoPrint(QStringLiteral("wayland session holder starting"), id);
        holder->opening = true;
        try {
            const SessionDescription opened = co_await holder->link->open();
            zarvoPrint(QStringLiteral("wayland session holder ready"),
                       QStringLiteral("%1: %2 monitors").arg(id).arg(opened.streams.size()));
            holder->opened = !holder->endWanted;
            if (holder->endWanted)
                holder->failure = QStringLiteral("the desktop session ended");
        } catch (const HolderError &error) {
            holder->failure = QString::fromUtf8(error.what());
        }
        holder->opening = false;
        if (holder->failure) {
            zarvoPrint(QStringLiteral("wayland session refused"), id + QStringLiteral(": ") + *holder->failure);
            if (alive)
                drop(id, holder);
            else  // the holders are gone; not inside the link's last wake-up either
                holder->link.release()->deleteLater();
        }
        emit holder->settled.fired();
    }
    while (!holder->opened && !holder->failure)
        co_await NextWake(holder->settled);
    if (holder->failure)
        throw HolderError(holder->failure->toStdString());
    co_return std::unique_ptr<HolderShare>(new HolderShare(holder));
}

void SessionHolders::endSession(const QString &id)
{
    if (const auto holder = m_holders.value(id).lock())
        drop(id, holder);
}

bool SessionHolders::running(const QString &id) const
{
    const auto holder = m_holders.value(id).lock();
    return holder && holder->link;
}

void SessionHolders::drop(const QString &id, const std::shared_ptr<HolderShare::Holder> &holder)
{
    if (m_holders.value(id).lock() == holder)
        m_holders.remove(id);
    // An opening link is let go when its opening is over (it is bounded): its coroutine waits inside it.
    if (holder->opening)
        holder->endWanted = true;
    else if (holder->link)
        // On the next turn: this may run inside the link's own signal or its last wake-up. The timer's
        // function owns it until then.
        QTimer::singleShot(0, this, [link = std::shared_ptr<SessionHolderLink>(std::move(holder->link))] {});
}

}  // namespace zarvo::wayland
