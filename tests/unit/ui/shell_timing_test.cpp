// The carousel, the back-press rule and the first screen, on the manual clock.
#include "shell/first_screen.h"
#include "test_environment.h"
#include "view/back_press.h"
#include "view/carousel_timer.h"

#include <QSignalSpy>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

using CarouselTimerTest = test::AgentTest;

TEST_F(CarouselTimerTest, MovesEveryFourSecondsAndWraps)
{
    CarouselTimer carousel;
    carousel.setCount(3);
    carousel.setActive(true);
    advance(3999ms);
    EXPECT_EQ(carousel.index(), 0);
    advance(1ms);
    EXPECT_EQ(carousel.index(), 1);
    advance(4s);
    EXPECT_EQ(carousel.index(), 2);
    advance(4s);
    EXPECT_EQ(carousel.index(), 0);
}

TEST_F(CarouselTimerTest, APressHoldsItAndAManualMoveStartsTheIntervalAgain)
{
    CarouselTimer carousel;
    carousel.setCount(3);
    carousel.setActive(true);
    advance(3s);
    carousel.setPressed(true);
    advance(20s);
    EXPECT_EQ(carousel.index(), 0);
    carousel.setPressed(false);
    advance(3999ms);
    EXPECT_EQ(carousel.index(), 0);
    advance(1ms);
    EXPECT_EQ(carousel.index(), 1);

    advance(3s);
    carousel.moveTo(2);
    advance(3999ms);
    EXPECT_EQ(carousel.index(), 2);
    advance(1ms);
    EXPECT_EQ(carousel.index(), 0);
    carousel.moveTo(7);  // no such picture
    EXPECT_EQ(carousel.index(), 0);
}

TEST_F(CarouselTimerTest, NoTimerWhileHiddenOrWithOnePicture)
{
    CarouselTimer carousel;
    carousel.setCount(3);
    EXPECT_FALSE(carousel.running());
    carousel.setActive(true);
    EXPECT_TRUE(carousel.running());
    carousel.setActive(false);
    EXPECT_FALSE(carousel.running());
    EXPECT_EQ(clock().pendingCalls(), 0);
    carousel.setActive(true);
    carousel.setCount(1);
    EXPECT_FALSE(carousel.running());
    carousel.setCount(0);
    EXPECT_EQ(carousel.index(), 0);
}

TEST_F(CarouselTimerTest, FewerPicturesBringTheIndexBack)
{
    CarouselTimer carousel;
    carousel.setCount(3);
    carousel.moveTo(2);
    carousel.setCount(2);
    EXPECT_EQ(carousel.index(), 0);
}

using BackPressTest = test::AgentTest;

TEST_F(BackPressTest, ASecondPressWithinASecondLeavesALaterOneHintsAgain)
{
    BackPress back;
    QSignalSpy toasts(&back, &BackPress::toastRequested);
    QSignalSpy leaves(&back, &BackPress::leaveRequested);

    back.press();
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("再按一次退出ZarvoDesk"));
    EXPECT_EQ(toasts[0][1].toInt(), 1000);
    advance(999ms);
    back.press();
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(toasts.count(), 1);

    back.press();  // the pending press was used up
    advance(1000ms);
    back.press();
    EXPECT_EQ(toasts.count(), 3);
    EXPECT_EQ(leaves.count(), 1);
}

QVariantMap ad(const char *placement, const QVariant &seconds = {})
{
    QVariantMap entry{{"id", 7}, {"field_b", placement}, {"field_c", "https://cdn.example/a.png"}};
    if (seconds.isValid())
        entry.insert("field_h", seconds);
    return entry;
}

TEST(FirstScreenTest, ChosenFromTheRoleAndTheAdvertisements)
{
    struct Case {
        const char *name;
        bool systemRun;
        QVariantList ads;
        FirstScreen::Kind kind;
        int seconds;
    };
    const Case cases[] = {
        {"service process", true, {ad("ad-fullscreen", "5")}, FirstScreen::Home, 0},
        {"no advertisements", false, {}, FirstScreen::Launch, 0},
        {"carousel only", false, {ad("ad-banner")}, FirstScreen::Launch, 0},
        {"full screen, 5 s",
         false,
         {ad("ad-banner"), ad("ad-fullscreen", "5"), ad("ad-fullscreen", "9")},
         FirstScreen::Ad,
         5},
        {"full screen, 0 s", false, {ad("ad-fullscreen", "0")}, FirstScreen::Ad, 3},
        {"full screen, no time", false, {ad("ad-fullscreen")}, FirstScreen::Ad, 3},
        {"full screen, a word", false, {ad("ad-fullscreen", "soon")}, FirstScreen::Ad, 3},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const FirstScreen first = chooseFirstScreen(item.systemRun, item.ads);
        EXPECT_EQ(first.kind, item.kind);
        EXPECT_EQ(first.adSeconds, item.seconds);
    }
    const QVariantList mixed{ad("ad-banner"), ad("ad-fullscreen"), QVariant("not a record"), ad("ad-side")};
    EXPECT_EQ(carouselAds(mixed), QVariantList({ad("ad-banner"), ad("ad-side")}));
}

}  // namespace
}  // namespace zarvo
