#include "account_commands.h"

#include "command_line.h"
#include "core/controller.h"
#include "core/preferences.h"
#include "net/http_request.h"
#include "net/user_api.h"
#include "session/api_answer.h"

namespace zarvo::ctl {

namespace {

constexpr qsizetype kAccountFieldLength = 8;
constexpr int kAccepted = 200;

enum class AccountAction { registration, login };

// The custom API server, when the settings switched it on, as the UI process applies it at start.
void applySavedApiServer()
{
    const Preferences &preferences = Preferences::instance();
    const bool open = preferences.read(CacheKey::useCustomApi) == QStringLiteral("true");
    const QString api = preferences.read(CacheKey::api).value_or(QString());
    Controller &store = Controller::instance();
    store.customApiServer.set({{QStringLiteral("open"), open}, {QStringLiteral("api"), api}});
    store.useCustomApi.set(open);
}

// The dialog's own checks, with its texts; answers an error text, empty when the pair may be sent.
QString accountFieldsError(const QString &code, const QString &password)
{
    if (code.isEmpty() || password.isEmpty())
        return QStringLiteral("设备码和连接密码不能为空 (the device code and the password must not be empty)");
    if (code.size() != kAccountFieldLength || password.size() != kAccountFieldLength)
        return QStringLiteral("设备码和连接密码要求8位！ (the device code and the password have 8 characters each)");
    return {};
}

QCoro::Task<Json> askServer(AccountAction action, QString code, QString password)
{
    if (action == AccountAction::login)
        co_return co_await UserApi::fetchDeskUserLogin(code, password);
    co_return co_await UserApi::fetchDeskUserRegister(code, password);
}

QCoro::Task<int> runAccountAction(AccountAction action, QStringList arguments)
{
    const bool login = action == AccountAction::login;
    const CommandSyntax syntax{
        .words = login ? QStringLiteral("account login") : QStringLiteral("account register"),
        .description =
            login ? QStringLiteral("Checks the device code and connection password with the API and, when the server\n"
                                   "accepts them, stores them for this account's agent. A refusal prints the\n"
                                   "server's message, exits with 1 and stores nothing.")
                  : QStringLiteral("Registers a new device code and connection password with the API and, when the\n"
                                   "server accepts them, stores them for this account's agent. A refusal prints the\n"
                                   "server's message, exits with 1 and stores nothing."),
        .positionals = {{QStringLiteral("CODE"), QStringLiteral("The device code: 8 characters.")},
                        {QStringLiteral("PASSWORD"),
                         QStringLiteral("The connection password: 8 characters; - reads it from standard input.")}},
        .minimum = 2,
        .maximum = 2,
    };
    QCommandLineParser parser;
    if (const auto exit = parseCommand(parser, syntax, arguments))
        co_return *exit;
    const QString code = parser.positionalArguments().at(0);
    const std::optional<QString> password =
        secretArgument(parser.positionalArguments().at(1), QStringLiteral("password"));
    if (!password)
        co_return usageError(QStringLiteral("no password on standard input"), syntax.words);
    if (const QString error = accountFieldsError(code, *password); !error.isEmpty())
        co_return usageError(error, syntax.words);

    applySavedApiServer();
    Json answer;
    try {
        answer = co_await askServer(action, code, *password);
    } catch (const HttpRequestError &error) {
        printError(QStringLiteral("the API server did not answer: ") + error.text());
        co_return kExitFailed;
    }
    int status = 0;
    try {
        status = apiCode(answer);
    } catch (const std::exception &error) {
        printError(QString::fromUtf8(error.what()));
        co_return kExitFailed;
    }
    if (status != kAccepted) {
        const QString message = apiMessage(answer);
        printError(message.isEmpty() ? QStringLiteral("the server refused the account (code %1)").arg(status)
                                     : message);
        co_return kExitFailed;
    }
    try {
        co_await Preferences::instance().write(CacheKey::deskUserUuid, code);
        co_await Preferences::instance().write(CacheKey::deskUserPassword, *password);
    } catch (const std::exception &error) {
        printError(QStringLiteral("the server accepted the account, but it could not be stored: ") +
                   QString::fromUtf8(error.what()));
        co_return kExitFailed;
    }
    printOut((login ? QStringLiteral("登录成功！ device code %1 stored in %2")
                    : QStringLiteral("注册成功！ device code %1 stored in %2"))
                 .arg(code, Preferences::instance().filePath()));
    co_return kExitOk;
}

}  // namespace

QCoro::Task<int> accountRegister(QStringList arguments)
{
    return runAccountAction(AccountAction::registration, std::move(arguments));
}

QCoro::Task<int> accountLogin(QStringList arguments)
{
    return runAccountAction(AccountAction::login, std::move(arguments));
}

QCoro::Task<int> accountShow(QStringList arguments)
{
    const CommandSyntax syntax{
        .words = QStringLiteral("account show"),
        .description = QStringLiteral("Shows the stored device code. The connection password is masked unless\n"
                                      "--show-password is given."),
    };
    QCommandLineParser parser;
    const QCommandLineOption showPassword(QStringLiteral("show-password"), QStringLiteral("Also print the password."));
    parser.addOption(showPassword);
    if (const auto exit = parseCommand(parser, syntax, arguments))
        co_return *exit;

    const Preferences &preferences = Preferences::instance();
    const QString code = preferences.read(CacheKey::deskUserUuid).value_or(QString());
    if (code.isEmpty()) {
        printError(QStringLiteral("no account is stored in ") + preferences.filePath());
        co_return kExitFailed;
    }
    const std::optional<QString> password = preferences.read(CacheKey::deskUserPassword);
    printOut(QStringLiteral("device code: ") + code);
    if (!password)
        printOut(QStringLiteral("password: (none stored)"));
    else if (parser.isSet(showPassword))
        printOut(QStringLiteral("password: ") + *password);
    else
        printOut(QStringLiteral("password: ******** (--show-password shows it)"));
    co_return kExitOk;
}

}  // namespace zarvo::ctl
