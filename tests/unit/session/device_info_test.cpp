#include "session/device_info.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(DeviceInfo, VersionNameByBuildNumber)
{
    const std::pair<qint64, const char *> cases[] = {
        {22000, "11"}, {30000, "11"}, {21999, "10"}, {10240, "10"},   {10239, "8.1"},  {9600, "8.1"}, {9599, "8"},
        {9200, "8"},   {9199, "7"},   {7601, "7"},   {7600, "vista"}, {6002, "vista"}, {6001, ""},    {0, ""},
    };
    for (const auto &[build, name] : cases)
        EXPECT_EQ(windowsVersionName(build), QString::fromLatin1(name)) << build;
}

TEST(DeviceInfo, ShapeAndOrder)
{
    Json facts = readDeviceFacts();
    const std::vector<std::string> order = {"computerName",     "numberOfCores",    "systemMemoryInMegabytes",
                                            "userName",         "majorVersion",     "minorVersion",
                                            "buildNumber",      "platformId",       "csdVersion",
                                            "servicePackMajor", "servicePackMinor", "suitMask",
                                            "productType",      "reserved",         "buildLab",
                                            "buildLabEx",       "displayVersion",   "editionId",
                                            "productId",        "productName",      "registeredOwner",
                                            "releaseId",        "deviceId"};
    std::vector<std::string> keys;
    for (auto it = facts.begin(); it != facts.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, order);
    EXPECT_TRUE(facts["numberOfCores"].is_number_integer());
    EXPECT_TRUE(facts["productName"].is_string());

    facts["buildNumber"] = 22000;
    facts["displayVersion"] = "23H2";
    facts["productName"] = "Windows 11 Pro";
    const Json info = getDeviceInfo(facts);
    EXPECT_EQ(info["system"], "windows_11");
    EXPECT_EQ(info["brand"], "windows-pc");
    EXPECT_EQ(info["name"], "23H2");
    EXPECT_EQ(info["model"], "23H2");
    EXPECT_EQ(info["version"], "Windows 11 Pro");
    EXPECT_EQ(info["json"], facts);
    EXPECT_EQ(getDeviceInfo()["system"], "windows_");
}

}  // namespace
}  // namespace zarvo
