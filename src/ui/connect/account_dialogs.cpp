#include "account_dialogs.h"

#include "texts.h"
#include "view/dialog_layer.h"

#include "bridge/bridge_message.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "core/preferences.h"
#include "net/user_api.h"
#include "session/api_answer.h"

namespace zarvo {

namespace {

constexpr int kToastMs = 1000;
constexpr int kDefaultToastMs = 3000;
constexpr qsizetype kFieldLength = 8;

QString accountFrame(const QString &type, const QString &deviceCode, const QString &password)
{
    const Json data = {{"deskUserUuid", deviceCode.toStdString()}, {"deskUserPassword", password.toStdString()}};
    return makeBridgeFrame(type, dumpCompact(data));
}

QString errorText(const std::exception &error)
{
    return maskCredentials(QString::fromUtf8(error.what()));
}

}  // namespace

AccountApi AccountApi::server()
{
    return {
        .login = &UserApi::fetchDeskUserLogin,
        .registerDevice = &UserApi::fetchDeskUserRegister,
        .updatePassword = &UserApi::fetchDeskUserUpdateByUuid,
    };
}

std::optional<QString> accountInputProblem(const QString &deviceCode, const QString &password)
{
    if (deviceCode.isEmpty() || password.isEmpty())
        return texts::text(texts::kAccountEmpty);
    if (deviceCode.size() != kFieldLength || password.size() != kFieldLength)
        return texts::text(texts::kAccountLength);
    return std::nullopt;
}

AccountDialogs::AccountDialogs(Controller &store, DialogLayer &dialogs, std::function<void(const QString &)> send,
                               AccountApi api, QObject *parent)
    : QObject(parent), m_store(store), m_dialogs(dialogs), m_send(std::move(send)), m_api(std::move(api))
{
}

AccountDialogs::~AccountDialogs() = default;

void AccountDialogs::submitAccount(int dialogId, int mode, const QString &deviceCode, const QString &password)
{
    detach(runAccount(dialogId, mode == Register ? Register : Login, deviceCode, password));
}

void AccountDialogs::submitPassword(int dialogId, const QString &newPassword)
{
    detach(runPassword(dialogId, newPassword));
}

void AccountDialogs::tabChosen(const QString &label)
{
    zarvoPrint(label);
}

void AccountDialogs::accountClosed()
{
    zarvoPrint(QStringLiteral("onClose-AccountModal"));
}

void AccountDialogs::close(int dialogId)
{
    if (m_dialogs.isOpen(dialogId))
        m_dialogs.remove(dialogId);
}

void AccountDialogs::toastWhileOpen(int dialogId, const QString &text, int durationMs)
{
    if (m_dialogs.isOpen(dialogId))
        emit toastRequested(text, durationMs);
}

QCoro::Task<> AccountDialogs::runAccount(int dialogId, Mode mode, QString deviceCode, QString password)
{
    if (const auto problem = accountInputProblem(deviceCode, password)) {
        toastWhileOpen(dialogId, *problem, kToastMs);
        co_return;
    }
    const auto alive = m_lifetime.token();
    try {
        Json answer;
        if (mode == Login) {
            answer = co_await m_api.login(deviceCode, password);
            zarvoPrint(QStringLiteral("fetchDeskUserLoginfetchDeskUserLogin"), maskCredentials(dumpCompact(answer)));
        } else {
            answer = co_await m_api.registerDevice(deviceCode, password);
        }
        if (!alive)
            co_return;
        if (apiCode(answer) != 200) {
            m_store.verifyAccountErr.set(true);
            toastWhileOpen(dialogId, apiMessage(answer), kToastMs);
            co_return;
        }
        m_store.verifyAccountErr.set(false);
        m_store.deskUserUuid.set(deviceCode);
        m_store.deskUserPassword.set(password);
        co_await Preferences::instance().write(CacheKey::deskUserUuid, deviceCode);
        co_await Preferences::instance().write(CacheKey::deskUserPassword, password);
        if (!alive)
            co_return;
        toastWhileOpen(dialogId, texts::text(mode == Login ? texts::kLoggedIn : texts::kRegistered), kDefaultToastMs);
        m_send(accountFrame(QStringLiteral("handleLogin"), deviceCode, password));
        emit refreshRequested();
        if (m_dialogs.isOpen(dialogId))
            accountClosed();
        close(dialogId);
    } catch (const std::exception &error) {
        // A failed registration is reported like a failed login rather than left to end the process.
        if (alive)
            toastWhileOpen(dialogId, errorText(error), kToastMs);
    }
}

QCoro::Task<> AccountDialogs::runPassword(int dialogId, QString newPassword)
{
    const QString current = m_store.deskUserPassword.get();
    if (newPassword == current) {
        toastWhileOpen(dialogId, texts::text(texts::kSamePassword), kToastMs);
        co_return;
    }
    const auto alive = m_lifetime.token();
    try {
        const Json answer = co_await m_api.updatePassword(m_store.deskUserUuid.get(), current, newPassword);
        if (!alive)
            co_return;
        if (apiCode(answer) == 200) {
            m_store.verifyAccountErr.set(false);
            m_store.deskUserPassword.set(newPassword);
            co_await Preferences::instance().write(CacheKey::deskUserPassword, newPassword);
            if (!alive)
                co_return;
            toastWhileOpen(dialogId, texts::text(texts::kPasswordChanged), kToastMs);
            m_send(accountFrame(QStringLiteral("handleUpdatePassword"), m_store.deskUserUuid.get(),
                                m_store.deskUserPassword.get()));
        } else {
            m_store.verifyAccountErr.set(true);
            toastWhileOpen(dialogId, apiMessage(answer), kToastMs);
        }
        emit refreshRequested();
        close(dialogId);
    } catch (const std::exception &error) {
        const QString text = errorText(error);
        zarvoPrint(text);
        if (alive)
            toastWhileOpen(dialogId, text, kToastMs);
    }
}

}  // namespace zarvo
