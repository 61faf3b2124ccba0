#include "startup.h"

#include "args_parser.h"
#include "core/controller.h"
#include "core/json.h"
#include "core/log.h"
#include "core/package_info.h"
#include "core/preferences.h"
#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

namespace {

constexpr LogOptions kToFile{.file = true};
constexpr LogOptions kErrorToFile{.err = true, .file = true};

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

int integerArgument(const QVariantMap &args, const QString &name)
{
    return parseArgumentInteger(name, args.value(name, QStringLiteral("-1")).toString());
}

}  // namespace

QCoro::Task<> Startup::run()
{
    insertLog(QStringLiteral("====main====="), kToFile);
    Controller &store = Controller::instance();
    store.packageInfo.set(readPackageInfo());
    co_await readCommandLine();
    co_await takeRole();
    if (m_role == ProcessRole::Registration)
        co_return;
    co_await m_hooks.buildUserInterface(m_role);
}

QCoro::Task<> Startup::readCommandLine()
{
    try {
        const auto raw = co_await ZarvoSimulatorPlatform::instance().getWindowsCommandLineArgs();
        QStringList texts;
        for (qsizetype index = 0; index < raw.size(); ++index) {
            const QString shown = raw[index].value_or(QStringLiteral("null"));
            writeLog(QStringLiteral("args[%1]: %2").arg(index).arg(shown));
            texts.append(raw[index].value_or(QString()));
        }
        QStringList shownList;
        for (const auto &item : raw)
            shownList.append(item.value_or(QStringLiteral("null")));
        writeLog(QStringLiteral("所有参数: [") + shownList.join(QStringLiteral(", ")) + QLatin1Char(']'));

        QVariantMap args;
        const auto parsed = parseArgsToMap(texts);
        for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
            args.insert(it.key(), it.value());
        Controller::instance().args.set(args);
        insertLog(QStringLiteral("获取命令行参数成功"), kToFile);
        Json list = Json::array();
        for (const QString &text : texts)
            list.push_back(text.toStdString());
        insertLog(dumpCompact(list), kToFile);
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("获取命令行参数错误: ") + QString::fromUtf8(error.what()), kErrorToFile);
    }
}

QCoro::Task<> Startup::takeRole()
{
    Controller &store = Controller::instance();
    ZarvoSimulatorPlatform &native = ZarvoSimulatorPlatform::instance();
    try {
        const int hide = integerArgument(store.args.get(), QStringLiteral("hide"));
        const int port = integerArgument(store.args.get(), QStringLiteral("wsPort"));
        const bool administrator = co_await native.isUserAdministrator();
        const bool system = co_await native.isRunningAsSystem();
        co_await Preferences::instance().write(CacheKey::isSystemRun, boolText(system));
        store.isSystemRun.set(system);
        insertLog(QStringLiteral("isAdministrator: ") + boolText(administrator), kToFile);
        insertLog(QStringLiteral("isSystemRun: ") + boolText(system), kToFile);

        m_role = decideRole(system, hide);
        switch (*m_role) {
        case ProcessRole::Service:
            // A UI launched while something else holds the port would hand that program its secret's
            // handshake and the user's actions: no bridge, no UI.
            if (!m_hooks.startBridgeServer(port)) {
                insertLog(QStringLiteral("the bridge is not listening: the UI process is not launched"), kErrorToFile);
                break;
            }
            m_launchLoop = std::make_unique<LaunchLoop>(port);
            co_await m_launchLoop->start();
            break;
        case ProcessRole::Ui:
            m_hooks.startBridgeClient(port);
            insertLog(QStringLiteral("webSocketClientConnect OKK"), kToFile);
            break;
        case ProcessRole::Registration:
            if (m_hooks.bringRunningWindowForward)
                co_await m_hooks.bringRunningWindowForward();
            insertLog(QStringLiteral("registerService START"), kToFile);
            co_await native.registerService();
            insertLog(QStringLiteral("registerService OKK"), kToFile);
            insertLog(QStringLiteral("kReleaseMode exit"), kToFile);
            m_hooks.exitProcess(0);
            break;
        }
    } catch (const std::exception &error) {
        m_role.reset();
        insertLog(QStringLiteral("isUserAdministrator catch ") + QString::fromUtf8(error.what()), kErrorToFile);
        zarvoPrint(QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
