#include "core/deployment_settings.h"
#include "test_environment.h"

#include <QFile>

namespace zarvo {
namespace {

class DeploymentSettingsTest : public test::AgentTest {};

TEST_F(DeploymentSettingsTest, FileThenEnvironmentOverrideTheBuildDefaults)
{
    const QString path = home() + "/deployment.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"apiHost":"api.example.test","signSecret":"from-file","payloadKey":"k","website":1})");
    file.close();
    test::ScopedEnv source("ZARVODESK_DEPLOYMENT_FILE", path);
    test::ScopedEnv secret("ZARVODESK_SIGN_SECRET", "from-env");

    const DeploymentSettings settings = DeploymentSettings::load();
    EXPECT_EQ(settings.apiBaseUrl(), "https://api.example.test");
    EXPECT_EQ(settings.signallingUrl(), "wss://api.example.test");
    EXPECT_EQ(settings.signSecret(), "from-env");
    EXPECT_EQ(settings.payloadKey(), "k");
    EXPECT_FALSE(settings.website().isEmpty());  // a non-text member is ignored
}

TEST_F(DeploymentSettingsTest, SecretsHaveNoBuiltInValue)
{
    test::ScopedEnv source("ZARVODESK_DEPLOYMENT_FILE", home() + "/missing.json");
    qunsetenv("ZARVODESK_SIGN_SECRET");
    qunsetenv("ZARVODESK_PAYLOAD_KEY");
    const DeploymentSettings settings = DeploymentSettings::load();
    EXPECT_TRUE(settings.signSecret().isEmpty());
    EXPECT_TRUE(settings.payloadKey().isEmpty());
    EXPECT_TRUE(settings.apiBaseUrl().startsWith("https://"));
}

TEST_F(DeploymentSettingsTest, ExplicitUrlsWinOverTheHost)
{
    test::ScopedEnv source("ZARVODESK_DEPLOYMENT_FILE", home() + "/missing.json");
    test::ScopedEnv api("ZARVODESK_API_BASE_URL", "http://127.0.0.1:8080");
    test::ScopedEnv wss("ZARVODESK_SIGNALLING_URL", "ws://127.0.0.1:8081");
    const DeploymentSettings settings = DeploymentSettings::load();
    EXPECT_EQ(settings.apiBaseUrl(), "http://127.0.0.1:8080");
    EXPECT_EQ(settings.signallingUrl(), "ws://127.0.0.1:8081");
}

TEST_F(DeploymentSettingsTest, TheUdpPortIs4300UnlessAnotherValidPortIsSet)
{
    const std::pair<const char *, quint16> cases[] = {{"", 4300},      {"40123", 40123}, {"0", 4300},
                                                      {"70000", 4300}, {"43oo", 4300},   {"-1", 4300}};
    for (const auto &[value, port] : cases) {
        test::ScopedEnv udp("ZARVODESK_UDP_PORT", value);
        EXPECT_EQ(DeploymentSettings::load().udpPort(), port) << value;
    }
}

TEST_F(DeploymentSettingsTest, TheSessionTimeoutIs30SecondsUnlessSetWithinItsBounds)
{
    const std::pair<const char *, int> cases[] = {{"", 30},    {"10", 10},         {"5", 5},    {"300", 300},
                                                  {"4", 30},   {"301", 30},        {"-10", 30}, {"7.5", 30},
                                                  {"1e2", 30}, {"99999999999", 30}};
    for (const auto &[value, seconds] : cases) {
        test::ScopedEnv timeout("ZARVODESK_SESSION_TIMEOUT", value);
        EXPECT_EQ(DeploymentSettings::load().sessionTimeout().count(), seconds) << value;
    }
}

TEST_F(DeploymentSettingsTest, TheFreeSpaceFloorIsTheSmallerOfOneGibibyteAndFivePercentUnlessSet)
{
    constexpr qint64 kMiB = qint64{1} << 20;
    constexpr qint64 kGiB = kMiB * 1024;
    constexpr qint64 kSmallDisk = 100 * kMiB;
    constexpr qint64 kLargeDisk = 1000 * kGiB;
    // A disk's floor under each setting: for a small disk and a large one.
    const std::tuple<const char *, qint64, qint64> cases[] = {{"", 5 * kMiB, kGiB},
                                                              {"2048", kSmallDisk, 2 * kGiB},
                                                              {"10%", 10 * kMiB, 100 * kGiB},
                                                              {"0", 0, 0},
                                                              {"0%", 0, 0},
                                                              {"100%", kSmallDisk, kLargeDisk},
                                                              {"101%", 5 * kMiB, kGiB},
                                                              {"-1", 5 * kMiB, kGiB},
                                                              {"1.5", 5 * kMiB, kGiB},
                                                              {"five%", 5 * kMiB, kGiB},
                                                              {"GiB", 5 * kMiB, kGiB},
                                                              {"99999999999999", 5 * kMiB, kGiB}};
    for (const auto &[value, small, large] : cases) {
        test::ScopedEnv floor("ZARVODESK_FILE_FREE_SPACE_FLOOR", value);
        const FreeSpaceFloor set = DeploymentSettings::load().fileFreeSpaceFloor();
        EXPECT_EQ(set.of(kSmallDisk), small) << value;
        EXPECT_EQ(set.of(kLargeDisk), large) << value;
    }
}

// A file only root can read still reaches the UI process of another user: as its environment.
TEST_F(DeploymentSettingsTest, TheSettingsThatHaveAValueBecomeTheirEnvironment)
{
    const QString path = home() + "/deployment.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"apiHost":"api.example.test","signSecret":"s3","payloadKey":""})");
    file.close();
    test::ScopedEnv source("ZARVODESK_DEPLOYMENT_FILE", path);
    qunsetenv("ZARVODESK_PAYLOAD_KEY");
    qunsetenv("ZARVODESK_SIGN_SECRET");
    qunsetenv("ZARVODESK_API_HOST");
    const QProcessEnvironment environment = DeploymentSettings::load().environment();
    EXPECT_EQ(environment.value("ZARVODESK_API_HOST"), "api.example.test");
    EXPECT_EQ(environment.value("ZARVODESK_SIGN_SECRET"), "s3");
    EXPECT_FALSE(environment.contains("ZARVODESK_PAYLOAD_KEY"));
    EXPECT_FALSE(environment.contains("HOME"));  // nothing but the settings
    for (const QString &name : environment.keys())
        EXPECT_TRUE(name.startsWith("ZARVODESK_")) << name.toStdString();
}

}  // namespace
}  // namespace zarvo
