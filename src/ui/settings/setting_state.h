#pragma once

#include "core/cache_key.h"
#include "core/json.h"
#include "core/lifetime_guard.h"
#include "core/observable.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace zarvo {

class Controller;
class DialogLayer;

// The settings screen's logic (`SettingState`): each choice is saved in this process's preferences,
// mirrored in the store and sent to the service process, which applies it. Every change of the bridge
// connection sends all four settings again, so a restarted service gets the saved values. A power-on
// change the service could not apply goes back, with a toast.
class SettingState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString buildTime READ buildTime CONSTANT)
public:
    // The servers with a custom switch; the values are the QML names too.
    enum Server { Api = 0, Wss = 1, Turn = 2 };
    Q_ENUM(Server)

    SettingState(Controller &store, DialogLayer &dialogs, std::function<void(const QString &)> send,
                 QObject *parent = nullptr);
    ~SettingState() override;

    // Runs the init steps now and on every change of `wsClientOk` (UI process only).
    void init();
    // The init steps: the settings read from the preferences into the store and sent to the service.
    void runInitSteps();
    QString buildTime() const;

    Q_INVOKABLE void handlePowerBoot(bool on);
    Q_INVOKABLE void setCustomSwitch(int server, bool on);
    Q_INVOKABLE void openServerDialog(int server);
    // "确定" of the API or wss dialog: answers why the address is refused, or "" when it is being saved
    // (the dialog then closes).
    Q_INVOKABLE QString confirmAddress(int dialogId, int server, const QString &address);
    // "确定" of the relay dialog, the same way.
    Q_INVOKABLE QString confirmRelay(int dialogId, const QString &urls, const QString &username,
                                     const QString &credential);
    // A log line as the log list shows it.
    Q_INVOKABLE QString readableLogLine(const QString &line) const;
    // "清除缓存": removes `todaylock` only.
    Q_INVOKABLE void clearCache();

    QCoro::Task<> powerBootChanged(bool on);
    QCoro::Task<> saveAddress(int dialogId, Server server, QString address);
    QCoro::Task<> saveRelay(int dialogId, QString urls, QString username, QString credential);
    QCoro::Task<> removeTodayLock();

signals:
    void toastRequested(const QString &text, int durationMs);

private:
    void initPowerBoot();
    void initTurnServer();
    void initAddress(Server server);
    void sendTurnServer();
    void sendAddress(Server server);
    void send(const QString &type, const Json &data);
    void closeDialog(int dialogId);
    void onPowerBootResult(const QString &result);

    Controller &m_store;
    DialogLayer &m_dialogs;
    std::function<void(const QString &)> m_send;
    std::vector<Subscription> m_watchers;
    // The user's last power-on change, until the service has answered it.
    struct PowerBootChange {
        QString id;
        bool before;
    };
    std::optional<PowerBootChange> m_powerBootChange;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
