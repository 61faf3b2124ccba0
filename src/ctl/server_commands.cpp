#include "server_commands.h"

#include "command_line.h"
#include "core/deployment_settings.h"
#include "core/preferences.h"
#include "net/custom_server_urls.h"

namespace zarvo::ctl {

namespace {

const QString kOn = QStringLiteral("true");
const QString kOff = QStringLiteral("false");

// A custom server of one address: the API or the signalling server.
struct AddressSetting {
    QString words;
    CustomServerKind kind;
    CacheKey address;
    CacheKey enabled;
};

const AddressSetting &apiSetting()
{
    static const AddressSetting setting{QStringLiteral("server api"), customApiServerKind(), CacheKey::api,
                                        CacheKey::useCustomApi};
    return setting;
}

const AddressSetting &wssSetting()
{
    static const AddressSetting setting{QStringLiteral("server wss"), customWssServerKind(), CacheKey::wss,
                                        CacheKey::useCustomWss};
    return setting;
}

// Writes the preferences in order, each waited for; answers kExitFailed after printing a failure.
QCoro::Task<int> store(QList<std::pair<CacheKey, QString>> values)
{
    try {
        for (const auto &[key, value] : values)
            co_await Preferences::instance().write(key, value);
    } catch (const std::exception &error) {
        printError(QStringLiteral("cannot store the setting: ") + QString::fromUtf8(error.what()));
        co_return kExitFailed;
    }
    co_return kExitOk;
}

const QCommandLineOption &offOption()
{
    static const QCommandLineOption option(QStringLiteral("off"),
                                           QStringLiteral("Switch the custom server off (its address is kept)."));
    return option;
}

QCoro::Task<int> switchOff(CacheKey enabled, QString title)
{
    const int exit = co_await store({{enabled, kOff}});
    if (exit == kExitOk)
        printOut(QStringLiteral("custom %1 switched off").arg(title));
    co_return exit;
}

QCoro::Task<int> setAddress(AddressSetting setting, QStringList arguments)
{
    const CommandSyntax syntax{
        .words = setting.words,
        .description = QStringLiteral("Stores a custom %1 and switches it on, or with --off switches it off.\n"
                                      "The agent's UI process reads it at its next start and hands it to the service.")
                           .arg(setting.kind.title),
        .positionals = {{QStringLiteral("URL"), QStringLiteral("The server's address (%1).")
                                                    .arg(setting.kind.schemes.join(QStringLiteral(", ")))}},
        .minimum = 0,
        .maximum = 1,
    };
    QCommandLineParser parser;
    parser.addOption(offOption());
    if (const auto exit = parseCommand(parser, syntax, arguments))
        co_return *exit;
    const QStringList values = parser.positionalArguments();
    if (parser.isSet(offOption()) == !values.isEmpty())
        co_return usageError(QStringLiteral("%1: give either a URL or --off").arg(setting.words), setting.words);
    if (parser.isSet(offOption()))
        co_return co_await switchOff(setting.enabled, setting.kind.title);

    const QString &url = values.first();
    if (const auto problem = customServerUrlProblem(url, setting.kind))
        co_return usageError(*problem, setting.words);
    const int exit = co_await store({{setting.address, url}, {setting.enabled, kOn}});
    if (exit == kExitOk)
        printOut(QStringLiteral("custom %1 set to %2 and switched on").arg(setting.kind.title, url));
    co_return exit;
}

QString addressState(const Preferences &preferences, CacheKey enabled, CacheKey address, const QString &fallback)
{
    const QString saved = preferences.read(address).value_or(QString());
    if (preferences.read(enabled) == kOn)
        return QStringLiteral("custom ") + saved;
    const QString kept = saved.isEmpty() ? QString() : QStringLiteral(" (custom %1 saved, switched off)").arg(saved);
    return fallback + kept;
}

}  // namespace

QCoro::Task<int> serverApi(QStringList arguments)
{
    return setAddress(apiSetting(), std::move(arguments));
}

QCoro::Task<int> serverWss(QStringList arguments)
{
    return setAddress(wssSetting(), std::move(arguments));
}

QCoro::Task<int> serverTurn(QStringList arguments)
{
    const CommandSyntax syntax{
        .words = QStringLiteral("server turn"),
        .description =
            QStringLiteral("Stores a custom relay (TURN) server and switches it on, or with --off switches it\n"
                           "off (the server's relay is used again). The credential is never printed."),
        .positionals = {{QStringLiteral("URLS"),
                         QStringLiteral("One or more turn:, turns: or stun: URLs, separated by commas.")},
                        {QStringLiteral("USER"), QStringLiteral("The relay user name.")},
                        {QStringLiteral("CREDENTIAL"),
                         QStringLiteral("The relay credential; - reads it from standard input.")}},
        .minimum = 0,
        .maximum = 3,
    };
    QCommandLineParser parser;
    parser.addOption(offOption());
    if (const auto exit = parseCommand(parser, syntax, arguments))
        co_return *exit;
    const QStringList values = parser.positionalArguments();
    if (parser.isSet(offOption())) {
        if (!values.isEmpty())
            co_return usageError(QStringLiteral("server turn: --off takes no arguments"), syntax.words);
        co_return co_await switchOff(CacheKey::useCustomTurn, QStringLiteral("relay server"));
    }
    if (values.size() != 3)
        co_return usageError(QStringLiteral("server turn: give URLS USER CREDENTIAL, or --off"), syntax.words);

    if (const auto problem = customRelayUrlsProblem(values.at(0)))
        co_return usageError(QStringLiteral("server turn: ") + *problem, syntax.words);
    const std::optional<QString> credential = secretArgument(values.at(2), QStringLiteral("credential"));
    if (!credential)
        co_return usageError(QStringLiteral("no credential on standard input"), syntax.words);
    const int exit = co_await store({{CacheKey::turnUrls, values.at(0)},
                                     {CacheKey::turnUsername, values.at(1)},
                                     {CacheKey::turnCredential, *credential},
                                     {CacheKey::useCustomTurn, kOn}});
    if (exit == kExitOk)
        printOut(
            QStringLiteral("custom relay server set to %1 (user %2) and switched on").arg(values.at(0), values.at(1)));
    co_return exit;
}

QCoro::Task<int> serverShow(QStringList arguments)
{
    const CommandSyntax syntax{
        .words = QStringLiteral("server show"),
        .description =
            QStringLiteral("Shows which servers this account's agent uses. The relay credential is never shown."),
    };
    QCommandLineParser parser;
    if (const auto exit = parseCommand(parser, syntax, arguments))
        co_return *exit;
    const Preferences &preferences = Preferences::instance();
    const DeploymentSettings &deployment = DeploymentSettings::instance();
    printOut(QStringLiteral("api: ") + addressState(preferences, CacheKey::useCustomApi, CacheKey::api,
                                                    QStringLiteral("default ") + deployment.apiBaseUrl()));
    printOut(QStringLiteral("wss: ") + addressState(preferences, CacheKey::useCustomWss, CacheKey::wss,
                                                    QStringLiteral("default ") + deployment.signallingUrl()));
    QString turn =
        addressState(preferences, CacheKey::useCustomTurn, CacheKey::turnUrls, QStringLiteral("the server's"));
    if (preferences.read(CacheKey::useCustomTurn) == kOn) {
        const bool hasCredential = !preferences.read(CacheKey::turnCredential).value_or(QString()).isEmpty();
        turn += QStringLiteral(" (user %1, %2)")
                    .arg(preferences.read(CacheKey::turnUsername).value_or(QString()),
                         hasCredential ? QStringLiteral("credential stored") : QStringLiteral("no credential"));
    }
    printOut(QStringLiteral("turn: ") + turn);
    co_return kExitOk;
}

}  // namespace zarvo::ctl
