#include "core/async.h"
#include "core/controller.h"
#include "session/display_control.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo {
namespace {

class DisplayControlTest : public test::AgentTest {
protected:
    DisplayControl display{Controller::instance()};
    QString memoryLog() const { return Controller::instance().logList.get().join('\n'); }
};

TEST_F(DisplayControlTest, MonitorsAreKeptByIdAndKeptOnError)
{
    const QVariantMap first{{"id", 3}, {"size", QVariantMap{{"width", 800}, {"height", 600}}}};
    const QVariantMap second{{"id", 1}, {"size", QVariantMap{{"width", 1920}, {"height", 1080}}}};
    const QVariantMap replacement{{"id", 3}, {"size", QVariantMap{{"width", 1024}, {"height", 768}}}};
    native().answer("getAllScreenResolutions", QVariant(QVariantList{first, QVariant(), second, replacement}));
    test::run(display.getAllScreenResolutions());
    ASSERT_EQ(display.screenResolutions().size(), 2u);
    EXPECT_EQ(display.screenResolutions().at(3), replacement);
    EXPECT_EQ(display.screenResolutions().at(1), second);

    native().answer("getAllScreenResolutions", FakePlatform::Failure{"no X"});
    test::run(display.getAllScreenResolutions());
    EXPECT_EQ(display.screenResolutions().size(), 2u);
    EXPECT_TRUE(consoleHas("getAllScreenResolutions-错误: 'no X'"));
}

TEST_F(DisplayControlTest, NativeErrorsArePrintedAndSwallowed)
{
    native().answer("createDisplay", FakePlatform::Failure{"driver missing"});
    EXPECT_EQ(test::run(display.createDisplay()), -1);
    for (const char *method : {"removeDisplay", "updateMonitors", "changePrivacyScreen", "initParsecVdd"})
        native().answer(method, FakePlatform::Failure{"nope"});
    test::run(display.removeDisplay(2));
    test::run(display.updateMonitors());
    test::run(display.changePrivacyScreen(1, "", ""));
    test::run(display.handleInitParsecVdd());
    for (const char *line :
         {"createDisplay-错误: 'driver missing'", "removeDisplay-错误: 'nope'", "updateMonitors-错误: 'nope'",
          "changePrivacyScreen-错误: 'nope'", "handleInitParsecVdd-错误: 'nope'"})
        EXPECT_TRUE(consoleHas(line)) << line;
    EXPECT_FALSE(display.parsecVddReady());
}

TEST_F(DisplayControlTest, TimeLimitReachesTheCaller)
{
    native().hang("removeDisplay");
    bool timedOut = false;
    auto remove = [&]() -> QCoro::Task<> {
        try {
            co_await display.removeDisplay(0);
        } catch (const TimeLimitExceeded &) {
            timedOut = true;
        }
    };
    auto task = remove();
    advance(std::chrono::seconds(5));
    EXPECT_TRUE(timedOut);
}

TEST_F(DisplayControlTest, VisualEffectsGuardAndProcessRule)
{
    Controller::instance().isSystemRun.set(true);
    test::run(display.disableVisualEffects(false));
    test::run(display.disableVisualEffects(false));                       // within 500 ms: skipped
    test::run(display.disableVisualEffects(true, /*immediately=*/true));  // never guarded
    advance(std::chrono::milliseconds(500));
    test::run(display.disableVisualEffects(false));
    const auto calls = native().callsOf("disableVisualEffects");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[1].arguments.value("disable"), true);
    EXPECT_TRUE(memoryLog().contains("间隔小于500毫秒，不执行disableVisualEffects"));

    Controller::instance().isSystemRun.set(false);
    advance(std::chrono::seconds(1));
    test::run(display.disableVisualEffects(true));
    EXPECT_EQ(native().callsOf("disableVisualEffects").size(), 3);  // the UI process never calls
}

TEST_F(DisplayControlTest, ParsecVddReadiness)
{
    native().answer("initParsecVdd", QVariant(true));
    test::run(display.handleInitParsecVdd());
    EXPECT_TRUE(display.parsecVddReady());
    EXPECT_TRUE(consoleHas("initParsecVdd:true"));
}

}  // namespace
}  // namespace zarvo
