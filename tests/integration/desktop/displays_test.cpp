// The monitor list and virtual displays on Xvfb.
#include "desktop_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace zarvo {
namespace {

using DisplaysTest = test::DesktopTest;
using VirtualDisplaysTest = test::WideDesktopTest;

QVariantMap record(int id, int width, int height, int x, int y)
{
    return {{"id", id},
            {"size", QVariantMap{{"width", width}, {"height", height}}},
            {"origin", QVariantMap{{"x", x}, {"y", y}}},
            {"scale", 1.0}};
}

// The names of the monitors another client sees, the primary one marked with a star.
QStringList monitorsSeenBy(const QString &displayName)
{
    QStringList names;
    Display *display = XOpenDisplay(displayName.toLocal8Bit().constData());
    int count = 0;
    XRRMonitorInfo *monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; ++i) {
        char *name = XGetAtomName(display, monitors[i].name);
        names.append(QString::fromLatin1(name) + (monitors[i].primary ? "*" : ""));
        XFree(name);
    }
    XRRFreeMonitors(monitors);
    XCloseDisplay(display);
    return names;
}

TEST_F(DisplaysTest, TheScreenIsOneMonitorAndHasNoRoomForVirtualOnes)
{
    EXPECT_EQ(test::run(channel().getAllScreenResolutions()), QVariantList{record(0, 1280, 800, 0, 0)});
    EXPECT_FALSE(test::run(channel().initParsecVdd()));
    EXPECT_THROW(test::run(channel().createDisplay()), NativeError);
    EXPECT_FALSE(test::run(channel().removeDisplay(0)));
}

class NarrowOutputTest : public test::DesktopTest {
protected:
    NarrowOutputTest() : DesktopTest(3840, 1080) {}
};

TEST_F(NarrowOutputTest, AreaNoOutputShowsIsNoRoomBecauseThePointerCannotGoThere)
{
    ASSERT_TRUE(
        xrandr({"--newmode", "1920x1080", "0", "1920", "1920", "1920", "1920", "1080", "1080", "1080", "1080"}));
    ASSERT_TRUE(xrandr({"--addmode", "screen", "1920x1080"}));
    ASSERT_TRUE(xrandr({"--fb", "3840x1080", "--output", "screen", "--mode", "1920x1080"}));
    EXPECT_EQ(test::run(channel().getAllScreenResolutions()), QVariantList{record(0, 1920, 1080, 0, 0)});
    EXPECT_FALSE(test::run(channel().initParsecVdd()));
}

TEST_F(VirtualDisplaysTest, CreatedInTheSpareAreaAndRemovedAgain)
{
    EXPECT_TRUE(test::run(channel().initParsecVdd()));
    EXPECT_EQ(test::run(channel().getAllScreenResolutions()), QVariantList{record(0, 1920, 1080, 0, 0)});

    EXPECT_EQ(test::run(channel().createDisplay()), 0);
    test::run(channel().updateMonitors());
    const QVariantList withVirtual{record(0, 1920, 1080, 0, 0), record(1, 1920, 1080, 1920, 0)};
    EXPECT_EQ(test::run(channel().getAllScreenResolutions()), withVirtual);
    EXPECT_EQ(test::run(channel().getAllScreenResolutions()), withVirtual);  // same layout, same ids
    // The real monitor stays the primary one, or toolkits would open windows on the virtual one.
    EXPECT_EQ(monitorsSeenBy(displayName()), (QStringList{"REAL*", "ZARVO-VIRTUAL-0"}));

    EXPECT_FALSE(test::run(channel().initParsecVdd()));
    EXPECT_THROW(test::run(channel().createDisplay()), NativeError);

    EXPECT_TRUE(test::run(channel().removeDisplay(0)));
    EXPECT_FALSE(test::run(channel().removeDisplay(0)));
    EXPECT_FALSE(test::run(channel().removeDisplay(7)));
    EXPECT_FALSE(test::run(channel().removeDisplay(-1)));
    EXPECT_EQ(test::run(channel().getAllScreenResolutions()), QVariantList{record(0, 1920, 1080, 0, 0)});
    EXPECT_TRUE(test::run(channel().initParsecVdd()));
}

TEST_F(VirtualDisplaysTest, AnotherChannelRemovesThemById)
{
    EXPECT_EQ(test::run(channel().createDisplay()), 0);
    LinuxDesktopChannel later;
    EXPECT_TRUE(test::run(later.removeDisplay(0)));
    EXPECT_EQ(test::run(later.getAllScreenResolutions()).size(), 1);
}

}  // namespace
}  // namespace zarvo
