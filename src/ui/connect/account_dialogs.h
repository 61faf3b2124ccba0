#pragma once

#include "core/json.h"
#include "core/lifetime_guard.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace zarvo {

class Controller;
class DialogLayer;

// The account calls the dialogs make; the server's by default.
struct AccountApi {
    std::function<QCoro::Task<Json>(QString uuid, QString password)> login;
    std::function<QCoro::Task<Json>(QString uuid, QString password)> registerDevice;
    std::function<QCoro::Task<Json>(QString uuid, QString password, QString newPassword)> updatePassword;

    static AccountApi server();
};

// The toast a login or registration gives before any request, or nothing when the pair may be sent.
std::optional<QString> accountInputProblem(const QString &deviceCode, const QString &password);

// The work behind the account dialog (`AccountModal`) and the password dialog (`EditPwdModal`). It
// outlives the dialogs: an answer that comes after a dialog closed still updates the store, the
// preferences and the service process, only its toast and close are skipped.
class AccountDialogs : public QObject {
    Q_OBJECT
public:
    enum Mode { Login = 0, Register = 1 };
    Q_ENUM(Mode)

    AccountDialogs(Controller &store, DialogLayer &dialogs, std::function<void(const QString &)> send,
                   AccountApi api = AccountApi::server(), QObject *parent = nullptr);
    ~AccountDialogs() override;

    // "确定" of the account dialog `dialogId`.
    Q_INVOKABLE void submitAccount(int dialogId, int mode, const QString &deviceCode, const QString &password);
    // The account dialog's tabs and its close, printed as they happen.
    Q_INVOKABLE void tabChosen(const QString &label);
    Q_INVOKABLE void accountClosed();
    // "确定" of the password dialog `dialogId`.
    Q_INVOKABLE void submitPassword(int dialogId, const QString &newPassword);

    QCoro::Task<> runAccount(int dialogId, Mode mode, QString deviceCode, QString password);
    QCoro::Task<> runPassword(int dialogId, QString newPassword);

signals:
    void toastRequested(const QString &text, int durationMs);
    // The dialog's onEvent("refresh"): the opener records the login.
    void refreshRequested();

private:
    void close(int dialogId);
    void toastWhileOpen(int dialogId, const QString &text, int durationMs);

    Controller &m_store;
    DialogLayer &m_dialogs;
    std::function<void(const QString &)> m_send;
    AccountApi m_api;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
