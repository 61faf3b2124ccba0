#include "controller.h"

#include "deployment_settings.h"

#include <memory>

namespace zarvo {

namespace {
std::unique_ptr<Controller> &instanceHolder()
{
    static std::unique_ptr<Controller> holder;
    return holder;
}
}  // namespace

Controller::Controller(QObject *parent) : QObject(parent) {}

Controller &Controller::instance()
{
    auto &holder = instanceHolder();
    if (!holder)
        holder = std::make_unique<Controller>();
    return *holder;
}

void Controller::resetInstanceForTesting()
{
    instanceHolder() = std::make_unique<Controller>();
}

QVariantMap Controller::defaultTurnServer()
{
    return {{"urls", QString()}, {"username", QString()}, {"credential", QString()}};
}

QVariantMap Controller::defaultCustomTurnServer()
{
    return {{"open", false}, {"urls", QString()}, {"username", QString()}, {"credential", QString()}};
}

QVariantMap Controller::defaultApiServer()
{
    return {{"api", DeploymentSettings::instance().apiBaseUrl()}};
}

QVariantMap Controller::defaultCustomApiServer()
{
    return {{"open", false}, {"api", QString()}};
}

QVariantMap Controller::defaultWssServer()
{
    return {{"wss", DeploymentSettings::instance().signallingUrl()}};
}

QVariantMap Controller::defaultCustomWssServer()
{
    return {{"open", false}, {"wss", QString()}};
}

QVariantMap Controller::defaultPackageInfo()
{
    return {{"appName", QString()},
            {"packageName", QString()},
            {"version", QString()},
            {"buildNumber", QString()},
            {"buildSignature", QString()}};
}

QVariantMap Controller::defaultVersionInfo()
{
    const QVariant absent;  // JSON null
    const QString empty;
    const QVariantMap download{
        {"id", -1},
        {"type", QStringLiteral("corvinVersionConfig")},
        {"force", -1},
        {"version", QStringLiteral("0")},
        {"show_version", empty},
        {"update_content", empty},
        {"update_date", empty},
        {"disable", -1},
        {"disable_msg", empty},
        {"download_macos_arm_dmg", empty},
        {"download_macos_arm64_dmg", empty},
        {"download_macos_x64_dmg", empty},
        {"download_windows_arm_exe", empty},
        {"download_windows_arm64_exe", empty},
        {"download_windows_x64_exe", empty},
        {"download_linux_arm_appimage", absent},
        {"download_linux_arm64_appimage", absent},
        {"download_linux_x64_appimage", absent},
        {"download_linux_arm_deb", empty},
        {"download_linux_arm64_deb", absent},
        {"download_linux_x64_deb", absent},
        {"download_android_apk", empty},
        {"download_ios_ipa", absent},
        {"download_ios_deb", absent},
        {"download_ios_pxl", absent},
        {"remark", empty},
        {"created_at", empty},
        {"updated_at", empty},
        {"deleted_at", absent},
    };
    return {{"version", empty},    {"show_version", empty}, {"checkUpdate", -1},
            {"isUpdate", -1},      {"forceUpdate", -1},     {"updateContent", empty},
            {"updateDate", empty}, {"download", download},  {"disableList", QVariantList()},
            {"remark", empty}};
}

}  // namespace zarvo
