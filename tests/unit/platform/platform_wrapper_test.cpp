#include "test_environment.h"
#include "wait.h"

namespace zarvo {
namespace {

class PlatformWrapperTest : public test::AgentTest {};

TEST_F(PlatformWrapperTest, EachOperationIsOneNamedCallWithItsArguments)
{
    ZarvoSimulatorPlatform &platform = native();
    test::run(platform.mouseMoveAbs(0.25, 0.5, 1));
    test::run(platform.keyboardPressCombinationKey(160, 81));
    test::run(platform.changePrivacyScreen(1, "", ""));
    test::run(platform.writeFile("a.txt", "bytes"));
    test::run(platform.setServiceStartupType("true"));
    test::run(platform.phoneMouseUp(1.5, 2.5, 30, true));

    const QList<std::pair<QString, QVariantMap>> expected = {
        {"mouseMoveAbs", {{"x", 0.25}, {"y", 0.5}, {"screenId", 1}}},
        {"keyboardPressCombinationKey", {{"modifierCode", 160}, {"primaryCode", 81}}},
        {"changePrivacyScreen", {{"mode", 1}, {"txt", ""}, {"img", ""}}},
        {"writeFile", {{"filename", "a.txt"}, {"file", QByteArray("bytes")}}},
        {"setServiceStartupType", {{"flag", "true"}}},
        {"phoneMouseUp", {{"x", 1.5}, {"y", 2.5}, {"duration", 30}, {"end", true}}},
    };
    ASSERT_EQ(native().calls().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(native().calls()[i].method, expected[i].first);
        EXPECT_EQ(native().calls()[i].arguments, expected[i].second) << expected[i].first.toStdString();
    }
}

TEST_F(PlatformWrapperTest, ResultsOfTheWrongTypeAreNativeErrors)
{
    native().answer("launchApp", QVariant("yes"));
    EXPECT_THROW(test::run(native().launchApp("1")), NativeError);
    native().answer("createDisplay", QVariant(true));
    EXPECT_THROW(test::run(native().createDisplay()), NativeError);
    native().answer("getAllScreenResolutions", QVariant(3));
    EXPECT_THROW(test::run(native().getAllScreenResolutions()), NativeError);
}

TEST_F(PlatformWrapperTest, CommandLineKeepsAbsentElements)
{
    native().answer("getWindowsCommandLineArgs", QVariant(QVariantList{"exe", QVariant(), "--hide=1"}));
    const auto arguments = test::run(native().getWindowsCommandLineArgs());
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[1], std::nullopt);
    EXPECT_EQ(arguments[2], "--hide=1");
}

TEST_F(PlatformWrapperTest, ScriptedAnswersInTurnThenTheStandingOne)
{
    native().answer("launchApp", QVariant(true));
    native().answerInTurn("launchApp", {QVariant(false), FakePlatform::Failure{"busy"}});
    EXPECT_FALSE(test::run(native().launchApp("1")));
    EXPECT_THROW(test::run(native().launchApp("1")), NativeError);
    EXPECT_TRUE(test::run(native().launchApp("1")));
}

TEST(AbsentPlatform, EveryCallIsANativeError)
{
    ZarvoSimulatorPlatform::setInstance(nullptr);
    EXPECT_THROW(test::run(ZarvoSimulatorPlatform::instance().updateMonitors()), NativeError);
}

TEST(NativeErrorLine, NameThenQuotedMessage)
{
    EXPECT_EQ(nativeErrorLine("removeDisplay", NativeError("gone")), "removeDisplay-错误: 'gone'");
}

}  // namespace
}  // namespace zarvo
