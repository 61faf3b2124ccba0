#include "tray.h"

#include "texts.h"

#include "core/log.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace zarvo {

namespace {

int &budget()
{
    static int value = Tray::kRetryBudget;
    return value;
}

}  // namespace

Tray::Tray(std::function<bool()> hostAvailable, QObject *parent)
    : QObject(parent), m_hostAvailable(hostAvailable ? std::move(hostAvailable)
                                                     : std::function<bool()>(&QSystemTrayIcon::isSystemTrayAvailable))
{
}

Tray::~Tray() = default;

int Tray::retryBudget()
{
    return budget();
}

void Tray::setRetryBudget(int value)
{
    budget() = value;
}

void Tray::initialize()
{
    attempt();
}

void Tray::attempt()
{
    insertLog(QStringLiteral("[tray] path:") + QLatin1String(kIconPath));
    tryReconnect();
    try {
        createIcon();
        setReady(true);
    } catch (const std::exception &error) {
        setReady(false);
        m_menu.reset();
        m_icon.reset();
        zarvoPrint(QString::fromUtf8(error.what()));
        insertLog(QStringLiteral("[tray] catch"));
        insertLog(QString::fromUtf8(error.what()));
    }
}

void Tray::setReady(bool ready)
{
    if (std::exchange(m_trayReady, ready) != ready)
        emit readyChanged();
}

void Tray::createIcon()
{
    if (!m_hostAvailable())
        throw std::runtime_error("no system tray host on this desktop");
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QLatin1String(kIconPath)));
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](auto reason) { onActivated(int(reason)); });
    m_icon->show();
    insertLog(QStringLiteral("[tray] initSystemTray OK"));

    m_menu = std::make_unique<QMenu>();
    connect(m_menu->addAction(texts::text(texts::kTrayOpen)), &QAction::triggered, this, &Tray::showWindowRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(texts::text(texts::kTrayExit)), &QAction::triggered, this, &Tray::exitRequested);
    insertLog(QStringLiteral("[tray] buildFrom OK"));

    m_icon->setContextMenu(m_menu.get());
    insertLog(QStringLiteral("[tray] setContextMenu OK"));
}

void Tray::tryReconnect()
{
    if (budget() < 1) {
        insertLog(QStringLiteral("[tray] tryReconnect 重连次数已用完"));
        m_retryTimer.reset();
        return;
    }
    --budget();
    insertLog(QStringLiteral("[tray] tryReconnect 剩余次数: ") + QString::number(budget()));
    // One chain: a try made by a tick goes on with the running timer instead of starting another, which
    // would double the tries every period and spend the budget in seconds.
    if (m_retryTimer)
        return;
    m_retryTimer = Clock::instance().callEvery(kRetryPeriod, [this] {
        if (m_trayReady)
            m_retryTimer.reset();
        else
            attempt();
    });
}

void Tray::destroy()
{
    m_retryTimer.reset();
    setReady(false);
    if (m_icon)
        m_icon->hide();
    // The menu's own "退出" lands here while the menu is still delivering it: both go once it returns.
    if (m_menu)
        m_menu.release()->deleteLater();
    if (m_icon)
        m_icon.release()->deleteLater();
}

void Tray::onActivated(int reason)
{
    // Qt opens the context menu on a right click by itself.
    switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::Trigger:
        zarvoPrint(QStringLiteral("eventName: click"));
        emit showWindowRequested();
        break;
    case QSystemTrayIcon::Context: zarvoPrint(QStringLiteral("eventName: right-click")); break;
    default: zarvoPrint(QStringLiteral("eventName: other")); break;
    }
}

}  // namespace zarvo
