#include "zarvo_simulator_platform.h"

#include "core/log.h"

namespace zarvo {

namespace {

ZarvoSimulatorPlatform *&installedPlatform()
{
    static ZarvoSimulatorPlatform *platform = nullptr;
    return platform;
}

// Answers every call with "not available" until a real backend is installed.
class AbsentPlatform final : public ZarvoSimulatorPlatform {
public:
    QCoro::Task<QVariant> invoke(QString method, QVariantMap) override
    {
        throw NativeError(QStringLiteral("no native desktop component for ") + method);
        co_return QVariant();
    }
};

NativeError wrongResult(const QString &method, const QVariant &result)
{
    return NativeError(method + QStringLiteral(" answered a ") + QString::fromLatin1(result.typeName()) +
                       QStringLiteral(" instead of the expected type"));
}

}  // namespace

QString nativeErrorLine(const QString &operation, const NativeError &error)
{
    return operation + QStringLiteral("-错误: '") + error.message() + QLatin1Char('\'');
}

ZarvoSimulatorPlatform::~ZarvoSimulatorPlatform()
{
    if (installedPlatform() == this)
        installedPlatform() = nullptr;
}

ZarvoSimulatorPlatform &ZarvoSimulatorPlatform::instance()
{
    static AbsentPlatform absent;
    ZarvoSimulatorPlatform *installed = installedPlatform();
    return installed ? *installed : absent;
}

void ZarvoSimulatorPlatform::setInstance(ZarvoSimulatorPlatform *platform)
{
    installedPlatform() = platform;
    setLogFileWriter([](QString line) { return instance().writeLog(std::move(line)); });
}

QCoro::Task<> ZarvoSimulatorPlatform::call(QString method, QVariantMap arguments)
{
    co_await invoke(std::move(method), std::move(arguments));
}

QCoro::Task<bool> ZarvoSimulatorPlatform::callForBool(QString method, QVariantMap arguments)
{
    const QVariant result = co_await invoke(method, std::move(arguments));
    if (result.typeId() != QMetaType::Bool)
        throw wrongResult(method, result);
    co_return result.toBool();
}

QCoro::Task<int> ZarvoSimulatorPlatform::callForInt(QString method, QVariantMap arguments)
{
    const QVariant result = co_await invoke(method, std::move(arguments));
    bool ok = false;
    const int value = result.toInt(&ok);
    if (!ok || result.typeId() == QMetaType::Bool || result.typeId() == QMetaType::QString)
        throw wrongResult(method, result);
    co_return value;
}

QCoro::Task<ZarvoSimulatorPlatform::CommandLine> ZarvoSimulatorPlatform::getWindowsCommandLineArgs()
{
    const QVariant result = co_await invoke(QStringLiteral("getWindowsCommandLineArgs"), {});
    if (result.typeId() != QMetaType::QVariantList && result.typeId() != QMetaType::QStringList)
        throw wrongResult(QStringLiteral("getWindowsCommandLineArgs"), result);
    CommandLine arguments;
    for (const QVariant &item : result.toList())
        arguments.append(item.isNull() ? std::nullopt : std::optional<QString>(item.toString()));
    co_return arguments;
}

QCoro::Task<bool> ZarvoSimulatorPlatform::isUserAdministrator()
{
    return callForBool(QStringLiteral("isUserAdministrator"));
}

QCoro::Task<bool> ZarvoSimulatorPlatform::isRunningAsSystem()
{
    return callForBool(QStringLiteral("isRunningAsSystem"));
}

QCoro::Task<bool> ZarvoSimulatorPlatform::registerService()
{
    return callForBool(QStringLiteral("registerService"));
}

QCoro::Task<bool> ZarvoSimulatorPlatform::launchApp(QString wsPort)
{
    return callForBool(QStringLiteral("launchApp"), {{"wsPort", wsPort}});
}

QCoro::Task<> ZarvoSimulatorPlatform::setServiceStartupType(QString flag)
{
    return call(QStringLiteral("setServiceStartupType"), {{"flag", flag}});
}

QCoro::Task<int> ZarvoSimulatorPlatform::stopService()
{
    return callForInt(QStringLiteral("stopService"));
}

QCoro::Task<> ZarvoSimulatorPlatform::writeLog(QString str)
{
    return call(QStringLiteral("writeLog"), {{"str", str}});
}

QCoro::Task<> ZarvoSimulatorPlatform::openBrowser(QString url)
{
    return call(QStringLiteral("openBrowser"), {{"url", url}});
}

QCoro::Task<std::optional<QByteArray>> ZarvoSimulatorPlatform::captureScreen(int quality, double scale)
{
    // Built outside the co_await: GCC 12 cannot keep a braced list of literals alive across one.
    QVariantMap arguments{{"quality", quality}, {"scale", scale}};
    const QVariant result = co_await invoke(QStringLiteral("captureScreen"), std::move(arguments));
    if (result.isNull())
        co_return std::nullopt;
    if (result.typeId() != QMetaType::QByteArray)
        throw wrongResult(QStringLiteral("captureScreen"), result);
    co_return result.toByteArray();
}

QCoro::Task<> ZarvoSimulatorPlatform::changePrivacyScreen(int mode, QString txt, QString img)
{
    return call(QStringLiteral("changePrivacyScreen"), {{"mode", mode}, {"txt", txt}, {"img", img}});
}

QCoro::Task<int> ZarvoSimulatorPlatform::createDisplay()
{
    return callForInt(QStringLiteral("createDisplay"));
}

QCoro::Task<bool> ZarvoSimulatorPlatform::removeDisplay(int displayId)
{
    return callForBool(QStringLiteral("removeDisplay"), {{"displayId", displayId}});
}

QCoro::Task<bool> ZarvoSimulatorPlatform::initParsecVdd()
{
    return callForBool(QStringLiteral("initParsecVdd"));
}

QCoro::Task<> ZarvoSimulatorPlatform::updateMonitors()
{
    return call(QStringLiteral("updateMonitors"));
}

QCoro::Task<QVariantList> ZarvoSimulatorPlatform::getAllScreenResolutions()
{
    const QVariant result = co_await invoke(QStringLiteral("getAllScreenResolutions"), {});
    if (result.typeId() != QMetaType::QVariantList)
        throw wrongResult(QStringLiteral("getAllScreenResolutions"), result);
    co_return result.toList();
}

QCoro::Task<QList<CompositorStream>> ZarvoSimulatorPlatform::openCompositorStreams()
{
    const QVariant result = co_await invoke(QStringLiteral("openCompositorStreams"), {});
    if (result.metaType() != QMetaType::fromType<QList<CompositorStream>>())
        throw wrongResult(QStringLiteral("openCompositorStreams"), result);
    co_return result.value<QList<CompositorStream>>();
}

QCoro::Task<QVariantMap> ZarvoSimulatorPlatform::getDesktopSession()
{
    const QVariant result = co_await invoke(QStringLiteral("getDesktopSession"), {});
    if (result.typeId() != QMetaType::QVariantMap)
        throw wrongResult(QStringLiteral("getDesktopSession"), result);
    co_return result.toMap();
}

QCoro::Task<QVariantMap> ZarvoSimulatorPlatform::getUserAccount(qint64 uid)
{
    const QVariant result = co_await invoke(QStringLiteral("getUserAccount"), {{"uid", uid}});
    if (result.typeId() != QMetaType::QVariantMap)
        throw wrongResult(QStringLiteral("getUserAccount"), result);
    co_return result.toMap();
}

QCoro::Task<> ZarvoSimulatorPlatform::disableVisualEffects(bool disable)
{
    return call(QStringLiteral("disableVisualEffects"), {{"disable", disable}});
}

QCoro::Task<> ZarvoSimulatorPlatform::mouseMoveAbs(double x, double y, int screenId)
{
    return call(QStringLiteral("mouseMoveAbs"), {{"x", x}, {"y", y}, {"screenId", screenId}});
}

QCoro::Task<> ZarvoSimulatorPlatform::mouseLeftButtonPress()
{
    return call(QStringLiteral("mouseLeftButtonPress"));
}
QCoro::Task<> ZarvoSimulatorPlatform::mouseLeftButtonRelease()
{
    return call(QStringLiteral("mouseLeftButtonRelease"));
}
QCoro::Task<> ZarvoSimulatorPlatform::mouseRightButtonPress()
{
    return call(QStringLiteral("mouseRightButtonPress"));
}
QCoro::Task<> ZarvoSimulatorPlatform::mouseRightButtonRelease()
{
    return call(QStringLiteral("mouseRightButtonRelease"));
}
QCoro::Task<> ZarvoSimulatorPlatform::mouseMiddleButtonPress()
{
    return call(QStringLiteral("mouseMiddleButtonPress"));
}
QCoro::Task<> ZarvoSimulatorPlatform::mouseMiddleButtonRelease()
{
    return call(QStringLiteral("mouseMiddleButtonRelease"));
}

QCoro::Task<> ZarvoSimulatorPlatform::mouseScroll(double dx, double dy)
{
    return call(QStringLiteral("mouseScroll"), {{"dx", dx}, {"dy", dy}});
}

QCoro::Task<> ZarvoSimulatorPlatform::keyboardPressKey(int code)
{
    return call(QStringLiteral("keyboardPressKey"), {{"code", code}});
}

QCoro::Task<> ZarvoSimulatorPlatform::keyboardReleaseKey(int code)
{
    return call(QStringLiteral("keyboardReleaseKey"), {{"code", code}});
}

QCoro::Task<> ZarvoSimulatorPlatform::keyboardPressCombinationKey(int modifierCode, int primaryCode)
{
    return call(QStringLiteral("keyboardPressCombinationKey"),
                {{"modifierCode", modifierCode}, {"primaryCode", primaryCode}});
}

QCoro::Task<> ZarvoSimulatorPlatform::keyboardReleaseCombinationKey(int modifierCode, int primaryCode)
{
    return call(QStringLiteral("keyboardReleaseCombinationKey"),
                {{"modifierCode", modifierCode}, {"primaryCode", primaryCode}});
}

QCoro::Task<> ZarvoSimulatorPlatform::copyToClipboard(QString text)
{
    return call(QStringLiteral("copyToClipboard"), {{"text", text}});
}

QCoro::Task<> ZarvoSimulatorPlatform::simulateCtrlV()
{
    return call(QStringLiteral("simulateCtrlV"));
}

QCoro::Task<int> ZarvoSimulatorPlatform::writeFile(QString filename, QByteArray file)
{
    return callForInt(QStringLiteral("writeFile"), {{"filename", filename}, {"file", file}});
}

QCoro::Task<> ZarvoSimulatorPlatform::phoneMouseDown(double x, double y, int duration)
{
    return call(QStringLiteral("phoneMouseDown"), {{"x", x}, {"y", y}, {"duration", duration}});
}

QCoro::Task<> ZarvoSimulatorPlatform::phoneMouseUp(double x, double y, int duration, bool end)
{
    return call(QStringLiteral("phoneMouseUp"), {{"x", x}, {"y", y}, {"duration", duration}, {"end", end}});
}

QCoro::Task<> ZarvoSimulatorPlatform::phoneMouseMove(QString json)
{
    return call(QStringLiteral("phoneMouseMove"), {{"json", json}});
}

QCoro::Task<> ZarvoSimulatorPlatform::phoneMenuButton()
{
    return call(QStringLiteral("phoneMenuButton"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneHomeButton()
{
    return call(QStringLiteral("phoneHomeButton"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneBackButton()
{
    return call(QStringLiteral("phoneBackButton"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneVolumeShow()
{
    return call(QStringLiteral("phoneVolumeShow"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneVolumeDown()
{
    return call(QStringLiteral("phoneVolumeDown"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneVolumeUp()
{
    return call(QStringLiteral("phoneVolumeUp"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneShowGlobalMask()
{
    return call(QStringLiteral("phoneShowGlobalMask"));
}
QCoro::Task<> ZarvoSimulatorPlatform::phoneRemoveGlobalMask()
{
    return call(QStringLiteral("phoneRemoveGlobalMask"));
}

}  // namespace zarvo
