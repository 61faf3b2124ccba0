#include "core/controller.h"
#include "core/deployment_settings.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(Controller, EveryFieldStartsAtItsDefault)
{
    Controller store;
    const QString api = DeploymentSettings::instance().apiBaseUrl();
    const QString wss = DeploymentSettings::instance().signallingUrl();
    const QList<std::pair<const char *, QVariant>> defaults = {
        {"breakRemoteRequest", ""},
        {"loginTrigger", ""},
        {"initWsTrigger", ""},
        {"exitTrigger", ""},
        {"toastText", ""},
        {"socketId", ""},
        {"socketStatus", ""},
        {"deskUserUuid", ""},
        {"deskUserPassword", ""},
        {"accountHolderUid", qint64(-1)},
        {"udpIp", ""},
        {"turnServer", QVariantMap{{"urls", ""}, {"username", ""}, {"credential", ""}}},
        {"customTurnServer", QVariantMap{{"open", false}, {"urls", ""}, {"username", ""}, {"credential", ""}}},
        {"apiServer", QVariantMap{{"api", api}}},
        {"customApiServer", QVariantMap{{"open", false}, {"api", ""}}},
        {"wssServer", QVariantMap{{"wss", wss}}},
        {"customWssServer", QVariantMap{{"open", false}, {"wss", ""}}},
        {"adList", QVariantList()},
        {"globalMsgList", QVariantList()},
        {"notificationList", QVariantList()},
        {"isSystemRun", false},
        {"verifyAccountErr", false},
        {"powerBoot", true},
        {"useCustomTurn", false},
        {"useCustomApi", false},
        {"useCustomWss", false},
        {"packageInfo",
         QVariantMap{
             {"appName", ""}, {"packageName", ""}, {"version", ""}, {"buildNumber", ""}, {"buildSignature", ""}}},
        {"showRtcMap", QVariantMap()},
        {"logList", QStringList()},
        {"args", QVariantMap()},
        {"wsClientOk", false},
        {"screenWallQuality", 10},
        {"screenWallScale", 10},
        {"screenWallMaxkb", 100},
        {"screenWallDelay", 1000},
        {"screenWallSetimg", "none"},
    };
    for (const auto &[name, expected] : defaults)
        EXPECT_EQ(store.property(name), expected) << name;
    EXPECT_TRUE(api.startsWith("https://"));
    EXPECT_TRUE(wss.startsWith("wss://"));
}

TEST(Controller, VersionRecordDefaults)
{
    const QVariantMap version = Controller::defaultVersionInfo();
    EXPECT_EQ(version.value("checkUpdate"), -1);
    EXPECT_EQ(version.value("disableList"), QVariantList());
    const QVariantMap download = version.value("download").toMap();
    EXPECT_EQ(download.value("type"), "corvinVersionConfig");
    EXPECT_EQ(download.value("version"), "0");
    EXPECT_TRUE(download.contains("download_ios_ipa"));
    EXPECT_TRUE(download.value("download_ios_ipa").isNull());
    EXPECT_EQ(download.value("download_linux_arm_deb"), "");
    EXPECT_EQ(download.size(), 29);
}

TEST(Controller, AllThirtyEightFieldsAreBindableProperties)
{
    Controller store;
    const QMetaObject *meta = store.metaObject();
    int fields = 0;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        EXPECT_TRUE(meta->property(i).hasNotifySignal()) << meta->property(i).name();
        ++fields;
    }
    EXPECT_EQ(fields, 38);
}

TEST(Controller, ChangesReachQtSignalsAndWatchers)
{
    Controller store;
    int signals_ = 0;
    int watcherRuns = 0;
    QObject::connect(&store, &Controller::exitTriggerChanged, [&] { ++signals_; });
    auto watch = store.exitTrigger.watch([&](const QString &) { ++watcherRuns; });
    store.exitTrigger.set("1");
    store.exitTrigger.set("1");
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(watcherRuns, 1);
}

TEST(Controller, InstanceIsOnePerProcess)
{
    EXPECT_EQ(&Controller::instance(), &Controller::instance());
}

}  // namespace
}  // namespace zarvo
