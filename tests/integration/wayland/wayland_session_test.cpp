// The service's side of a GNOME Wayland session, as root against a throw-away user's headless mutter:
// the session holder (the agent in its holder role, run as the user) opens the remote-desktop session,
// the service captures the monitor on the PipeWire connection the holder hands over, and input it sends
// arrives in a window of the session.
#include "platform/linux/virtual_key_table.h"
#include "platform/linux/wayland/evdev_key_table.h"
#include "platform/linux/wayland/session_holder_link.h"
#include "rtc/gst_elements.h"
#include "rtc/pipewire_screen.h"
#include "served_session.h"
#include "user_daemon.h"
#include "user_process.h"
#include "user_wayland_desktop.h"
#include "wait.h"
#include "wayland_test_window.h"

#include <QFileInfo>

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace zarvo {
namespace {

constexpr int kButtonLeft = 0x110;
constexpr int kKeyA = 30;
constexpr int kKeyF5 = 63;

struct Frame {
    int width = 0;
    int height = 0;
    std::array<int, 3> pixel{};  // RGB at (100, 100)
};

bool isRed(const Frame &frame)
{
    return frame.pixel[0] > 200 && frame.pixel[1] < 50 && frame.pixel[2] < 50;
}

bool isBlue(const Frame &frame)
{
    return frame.pixel[2] > 200 && frame.pixel[0] < 50 && frame.pixel[1] < 50;
}

// The capture elements of a monitor, then RGB into an appsink the test reads.
class FrameProbe {
public:
    FrameProbe(UniqueFd pipewire, quint32 node)
    {
        rtc::ensureGstInitialized();
        m_pipeline = gst_pipeline_new("probe");
        std::vector<GstElement *> chain = rtc::pipewireScreenElements(std::move(pipewire), node);
        GstElement *convert = rtc::makeElement("videoconvert");
        GstElement *rgb = rtc::makeElement("capsfilter");
        rtc::setCaps(rgb, "video/x-raw,format=RGB");
        m_sink = rtc::makeElement("appsink");
        g_object_set(m_sink, "sync", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
        chain.insert(chain.end(), {convert, rgb, m_sink});
        rtc::addAndLink(GST_BIN(m_pipeline), chain);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    ~FrameProbe()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    FrameProbe(const FrameProbe &) = delete;
    FrameProbe &operator=(const FrameProbe &) = delete;

    // Reads frames until one satisfies `wanted`, pumping the event loop in between.
    std::optional<Frame> waitFor(const std::function<bool(const Frame &)> &wanted,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::optional<Frame> found;
        test::waitUntil(
            [&] {
                GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 20 * GST_MSECOND);
                if (!sample)
                    return false;
                const Frame frame = read(sample);
                gst_sample_unref(sample);
                if (wanted(frame))
                    found = frame;
                return found.has_value();
            },
            timeout);
        return found;
    }

private:
    static Frame read(GstSample *sample)
    {
        Frame frame;
        const GstStructure *format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(format, "width", &frame.width);
        gst_structure_get_int(format, "height", &frame.height);
        GstMapInfo map{};
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        if (frame.width > 100 && frame.height > 100 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const ptrdiff_t stride = (frame.width * 3 + 3) & ~3;
            const guint8 *pixel = map.data + stride * 100 + ptrdiff_t(100 * 3);
            frame.pixel = {pixel[0], pixel[1], pixel[2]};
            gst_buffer_unmap(buffer, &map);
        }
        return frame;
    }

    GstElement *m_pipeline = nullptr;
    GstElement *m_sink = nullptr;
};

class WaylandSessionTest : public testing::Test {
protected:
    test::UserWaylandDesktop desktop;
    std::optional<wayland::SessionHolderLink> holder{
        std::in_place, servedSession(desktop.loginSession("c7"), desktop.user().home()), ZARVO_AGENT_EXECUTABLE};
    wayland::SessionHolderLink &link = *holder;
};

TEST_F(WaylandSessionTest, TheServiceCapturesTheMonitorAndItsInputReachesAWindow)
{
    test::WaylandTestWindow window(desktop);
    ASSERT_TRUE(window.waitForLine("READY", 1, std::chrono::seconds(15))) << window.lines().toStdString();

    const wayland::SessionDescription session = test::run(link.open());
    EXPECT_GE(session.remoteDesktopVersion, 1);
    EXPECT_GE(session.screenCastVersion, 1);
    ASSERT_EQ(session.streams.size(), 1);
    EXPECT_EQ(session.streams[0].connector, "Meta-0");
    EXPECT_EQ(session.streams[0].geometry, QRect(0, 0, 1280, 720));
    EXPECT_GT(session.streams[0].node, 0U);

    // The first motion and the first key right after the start arrive too: the holder readied both.
    ASSERT_TRUE(link.send(wayland::PointerMotion{"Meta-0", 200, 150}));
    link.send(wayland::KeyboardKey{kKeyA, true});
    link.send(wayland::KeyboardKey{kKeyA, false});
    EXPECT_TRUE(window.waitForLine("MOTION 200.0 150.0")) << window.lines().toStdString();
    EXPECT_TRUE(window.waitForLine("KEY release 97 a")) << window.lines().toStdString();
    EXPECT_TRUE(window.lines().contains("KEY press 97 a")) << window.lines().toStdString();

    UniqueFd pipewire = test::run(link.openPipeWireRemote());
    ASSERT_TRUE(pipewire.valid());
    FrameProbe probe(std::move(pipewire), session.streams[0].node);
    // A still screen still gives its first frame: the window as it is.
    const std::optional<Frame> first = probe.waitFor(isRed);
    ASSERT_TRUE(first) << "no red frame of the window";
    EXPECT_EQ(first->width, 1280);
    EXPECT_EQ(first->height, 720);

    window.clear();
    link.send(wayland::PointerButton{kButtonLeft, true});
    link.send(wayland::PointerButton{kButtonLeft, false});
    EXPECT_TRUE(window.waitForLine("BUTTON release 1 200.0 150.0")) << window.lines().toStdString();
    EXPECT_TRUE(window.lines().contains("COLOR blue"));
    EXPECT_TRUE(probe.waitFor(isBlue)) << "the click's new colour never reached the picture";

    window.clear();
    // GTK reports a wheel click as a smooth scroll of one step.
    link.send(wayland::PointerScrollSteps{.horizontal = false, .steps = 1});
    EXPECT_TRUE(window.waitForLine("SCROLL smooth 0.00 1.00")) << window.lines().toStdString();
    window.clear();
    link.send(wayland::PointerScrollSteps{.horizontal = true, .steps = -2});
    EXPECT_TRUE(window.waitForLine("SCROLL smooth -1.00 0.00", 2)) << window.lines().toStdString();
    window.clear();
    link.send(wayland::PointerScroll{.dx = 0, .dy = 20, .finish = false});
    link.send(wayland::PointerScroll{.dx = 0, .dy = 0, .finish = true});
    EXPECT_TRUE(window.waitForLine("SCROLL smooth 0.00 2.00")) << window.lines().toStdString();

    // A point beyond the monitor stops at its edge.
    window.clear();
    link.send(wayland::PointerMotion{"Meta-0", 5000, 5000});
    EXPECT_TRUE(window.waitForLine("MOTION 1279.0 719.0")) << window.lines().toStdString();
}

TEST_F(WaylandSessionTest, EveryKeyOfTheKeyMapTypesTheKeysymItTypesOnX)
{
    constexpr int kNumLock = 69;
    test::WaylandTestWindow window(desktop);
    ASSERT_TRUE(window.waitForLine("READY", 1, std::chrono::seconds(15))) << window.lines().toStdString();
    test::run(link.open());
    // The keypad's digits are digits with Num Lock on, as the X key map names them.
    link.send(wayland::KeyboardKey{kNumLock, true});
    link.send(wayland::KeyboardKey{kNumLock, false});
    ASSERT_TRUE(window.waitForLine("KEY release")) << window.lines().toStdString();
    for (int virtualKey = 1; virtualKey < 256; ++virtualKey) {
        const unsigned long keysym = keysymForVirtualKey(virtualKey);
        const int key = wayland::evdevKeyForVirtualKey(virtualKey);
        constexpr int kClear = 12;  // no key of a PC keyboard types it
        ASSERT_EQ(keysym != 0 && virtualKey != kClear, key != 0) << "virtual key " << virtualKey;
        // The compositor keeps the left Super key for itself (its overlay key), and a PC layout gives F13
        // to F24 launcher keysyms or none: what those keys type is the session's, as on a real keyboard.
        constexpr int kSuperLeft = 91;
        constexpr int kF13 = 124;
        constexpr int kF24 = 135;
        if (key == 0 || virtualKey == kSuperLeft || (virtualKey >= kF13 && virtualKey <= kF24))
            continue;
        window.clear();
        link.send(wayland::KeyboardKey{key, true});
        link.send(wayland::KeyboardKey{key, false});
        EXPECT_TRUE(window.waitForLine("KEY release", 1, std::chrono::seconds(1)))
            << virtualKey << ": " << window.lines().toStdString();
        EXPECT_TRUE(window.lines().contains(QStringLiteral("KEY press %1 ").arg(keysym)))
            << "virtual key " << virtualKey << " typed " << window.lines().toStdString();
        if (virtualKey == 20) {  // Caps Lock: off again
            link.send(wayland::KeyboardKey{key, true});
            link.send(wayland::KeyboardKey{key, false});
            ASSERT_TRUE(window.waitForLine("KEY release", 2)) << window.lines().toStdString();
        }
    }
}

TEST_F(WaylandSessionTest, TextOfferedToTheClipboardIsWhatAnApplicationPastes)
{
    test::WaylandTestWindow window(desktop);
    ASSERT_TRUE(window.waitForLine("READY", 1, std::chrono::seconds(15))) << window.lines().toStdString();
    test::run(link.open());
    // The window's answer to F5, or everything it printed when none came.
    const auto paste = [&](const QString &text) {
        window.clear();
        EXPECT_TRUE(link.offerClipboardText(text));
        link.send(wayland::KeyboardKey{kKeyF5, true});
        link.send(wayland::KeyboardKey{kKeyF5, false});
        return window.waitForLine("CLIPBOARD", 1, std::chrono::seconds(10))
                   ? window.lines().section("CLIPBOARD ", 1).section('\n', 0, 0)
                   : "no answer; the window printed: " + window.lines();
    };
    // What the window prints: the length (in characters of the basic plane here) and the start.
    const auto pasted = [](const QString &text) { return QString::number(text.size()) + " " + text.left(60); };
    const QString shortText = "pasted from the viewer: Grüße, 你好 ✓";
    EXPECT_EQ(paste(shortText).toStdString(), pasted(shortText).toStdString());
    // A later offer replaces the first; a text far longer than a pipe holds arrives whole.
    const QString longText = QString("0123456789").repeated(50'000);
    EXPECT_EQ(paste(longText).left(200).toStdString(), pasted(longText).left(200).toStdString());
    EXPECT_THROW(link.offerClipboardText(QString(int(wayland::kMaxClipboardBytes) + 1, 'x')), wayland::HolderError);
}

TEST_F(WaylandSessionTest, TheCompositorsSessionEndsWithTheLink)
{
    const wayland::SessionDescription session = test::run(link.open());
    ASSERT_EQ(session.streams.size(), 1);
    EXPECT_EQ(desktop.screenCastNodes(), 1) << desktop.outputAsUser("pw-cli", {"ls", "Node"}).toStdString();
    holder.reset();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.screenCastNodes() == 0; })) << "the screen cast stayed";
}

TEST_F(WaylandSessionTest, ACompositorThatCrashesEndsTheSessionWithItsReason)
{
    test::run(link.open());
    QString reason;
    QObject::connect(&link, &wayland::SessionHolderLink::ended, [&](const QString &why) { reason = why; });
    desktop.killCompositor();
    ASSERT_TRUE(test::waitUntil([&] { return !reason.isEmpty(); })) << "the link did not notice";
    EXPECT_EQ(reason, "the compositor ended the remote-desktop session");
    EXPECT_FALSE(link.send(wayland::PointerButton{kButtonLeft, true}));
}

TEST(WaylandMonitorsTest, EveryMonitorOfTheLayoutHasAStreamOfItsSizeAndPlace)
{
    test::UserWaylandDesktop desktop({{1280, 720}, {800, 600}});
    wayland::SessionHolderLink link(servedSession(desktop.loginSession("c9"), desktop.user().home()),
                                    ZARVO_AGENT_EXECUTABLE);
    const wayland::SessionDescription session = test::run(link.open());
    ASSERT_EQ(session.streams.size(), 2);
    EXPECT_NE(session.streams[0].node, session.streams[1].node);
    QList<QRect> layout;
    for (const wayland::MonitorStream &stream : session.streams) {
        layout.append(stream.geometry);
        FrameProbe probe(test::run(link.openPipeWireRemote()), stream.node);
        const std::optional<Frame> frame = probe.waitFor([](const Frame &) { return true; });
        ASSERT_TRUE(frame) << stream.connector.toStdString();
        EXPECT_EQ(QSize(frame->width, frame->height), stream.geometry.size()) << stream.connector.toStdString();
    }
    std::sort(layout.begin(), layout.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    EXPECT_EQ(layout, (QList<QRect>{QRect(0, 0, 1280, 720), QRect(1280, 0, 800, 600)}));
}

TEST(WaylandSessionRefusalTest, ASessionBusWithoutGnomesCompositorIsRefusedWithItsReason)
{
    // A Wayland login of another desktop: the user's session bus, no mutter on it.
    const test::ThrowawayUser user;
    const QString address = "unix:path=" + user.runtimeDir() + "/bus";
    test::UserDaemon bus(user, test::loginEnvironment(user), "dbus-daemon",
                         {"--session", "--nofork", "--nopidfile", "--address=" + address});
    ASSERT_TRUE(bus.waitReady([&] { return QFileInfo::exists(user.runtimeDir() + "/bus"); }))
        << bus.log().toStdString();

    wayland::SessionHolderLink link({.id = "c8",
                                     .user = user.name(),
                                     .uid = user.uid(),
                                     .home = user.home(),
                                     .display = {},
                                     .type = "wayland",
                                     .runtimePath = user.runtimeDir(),
                                     .remote = false},
                                    ZARVO_AGENT_EXECUTABLE);
    try {
        test::run(link.open());
        FAIL() << "the session opened";
    } catch (const wayland::HolderError &error) {
        EXPECT_STREQ(error.what(), "the compositor does not offer org.gnome.Mutter.RemoteDesktop (only GNOME's "
                                   "mutter does)");
    }
}

}  // namespace
}  // namespace zarvo
