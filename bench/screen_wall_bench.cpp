// The screen wall's cost on a 1920x1080 Xvfb covered with noise (the worst case for the encoder):
// - one picture as the native side takes it (MIT-SHM grab, box scaling to 10 %, WebP at quality 10),
//   with the grabber's connection and shared memory kept and made afresh, and the scaling and encoding
//   alone;
// - the CPU of this process with the whole wall running at a 1 s period ("http" transport to the
//   local service), against the same process with the wall off.
// Reports only; exits non-zero only when the measurement cannot run.
#include "bench_main.h"
#include "core/controller.h"
#include "deployment_override.h"
#include "devserver_process.h"
#include "figures.h"
#include "platform/linux/linux_desktop_channel.h"
#include "platform/linux/screen_grab.h"
#include "session/connect_state.h"
#include "test_environment.h"
#include "wait.h"
#include "xvfb_display.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace zarvo;

const QString kSecret = QStringLiteral("c2NyZWVuLXdhbGwtYmVuY2htYXJrLXNpZ25pbmctISE=");
const QString kDevice = QStringLiteral("AB12CD34");
const QString kPassword = QStringLiteral("pass1234");

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[std::min(values.size() - 1, std::size_t(double(values.size()) * share))];
}

// Paints random pixels over the whole root window; they stay, as nothing else draws there.
bool paintNoise(const QString &name)
{
    Display *display = XOpenDisplay(name.toLocal8Bit().constData());
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XImage *image = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                 ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0);
    image->data = static_cast<char *>(malloc(std::size_t(image->bytes_per_line) * std::size_t(height)));
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(image->data), qsizetype(image->bytes_per_line / 4) * height);
    XPutImage(display, DefaultRootWindow(display), DefaultGC(display, screen), image, 0, 0, 0, 0, unsigned(width),
              unsigned(height));
    XSync(display, False);
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

void measureOnePicture(const QString &displayName)
{
    const SessionDisplayAddress address{displayName.toLocal8Bit(), std::nullopt};
    // A fresh grabber for each picture: connection, shared memory and its first filling every time.
    std::vector<double> cold;
    for (int i = 0; i < 20; ++i) {
        ScreenGrabber grabber;
        QElapsedTimer timer;
        timer.start();
        grabber.grabAsWebp(address, 10, 0.1);
        cold.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // One grabber for every picture, as the wall runs.
    ScreenGrabber grabber;
    std::vector<double> warm;
    qsizetype bytes = 0;
    for (int i = 0; i < 61; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ScreenPicture picture = grabber.grabAsWebp(address, 10, 0.1);
        if (i > 0)
            warm.push_back(double(timer.nsecsElapsed()) / 1e6);
        bytes = picture.webp.size();
    }
    // The scaling and encoding alone, of a grabbed screen's worth of noise.
    std::vector<std::uint8_t> frame(std::size_t(1920) * 1080 * 4);
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32 *>(frame.data()), qsizetype(frame.size() / 4));
    std::vector<double> encoding;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        encodeScreenPicture({frame.data(), 1920, 1080, 1920 * 4}, 10, 0.1);
        encoding.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("one picture, 1920x1080 -> 10 %% (192x108), WebP quality 10, %lld bytes:\n"
                "  grab + scale + encode, connection and shared memory kept: median %.2f ms, p90 %.2f ms\n"
                "  the same with a fresh connection and shared memory each time: median %.2f ms, p90 %.2f ms\n"
                "  scale + encode alone: median %.2f ms, p90 %.2f ms\n",
                static_cast<long long>(bytes), percentile(warm, 0.5), percentile(warm, 0.9), percentile(cold, 0.5),
                percentile(cold, 0.9), percentile(encoding, 0.5), percentile(encoding, 0.9));
}

// CPU share of one core used by this process over `duration`, `step` run every 5 s.
double cpuPercentOver(std::chrono::seconds duration, const std::function<void()> &step)
{
    const double cpuBefore = bench::processCpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < duration.count() * 1000) {
        step();
        test::pumpEvents(5s);
    }
    return 100 * (bench::processCpuSeconds() - cpuBefore) / (double(elapsed.elapsed()) / 1000);
}

bool measureTheWall(const QString &displayName)
{
    test::DevserverProcess devserver;
    {
        test::ScopedEnv secret("ZARVO_SIGNING_SECRET", kSecret);
        devserver.start();
    }
    if (!devserver.running())
        return false;
    devserver.createAccount(kDevice, kPassword);
    test::DeploymentOverride deployment{{.signSecret = kSecret}};
    test::ScopedEnv display("DISPLAY", displayName);
    LinuxDesktopChannel channel;
    ZarvoSimulatorPlatform::setInstance(&channel);
    Controller &store = Controller::instance();
    store.apiServer.set({{"api", devserver.apiUrl()}});
    store.isSystemRun.set(true);
    store.deskUserUuid.set(kDevice);
    store.deskUserPassword.set(kPassword);
    bool measured = false;
    {
        ConnectState state(store, [](int) {});
        // As this user's UI process hands it over: the wall shows only a desktop of the account's user.
        state.context().onlineAccount.start(kDevice, kPassword, ::geteuid());
        test::run(state.init());
        test::pumpEvents(2s);
        const double idle = cpuPercentOver(20s, [] {});
        const Json wall{{"setimg", "http"}, {"delay", 1000}, {"scale", 10}, {"quality", 10}, {"maxkb", 100}};
        devserver.adminPost("settings", {{"screenWall", wall}});
        const int before = devserver.adminView().at("pictures").value("total", 0);
        const double running = cpuPercentOver(30s, [&state] {
            test::run(
                state.commands().handleMsg(R"({"msgType":"startHandleScreenWallConfig"})", CommandSource::Signalling));
        });
        const int published = devserver.adminView().at("pictures").value("total", 0) - before;
        state.commands().screenWall().stopHandleScreenWallConfig();
        std::printf("the wall at a 1 s period (http): %.2f %% of a core, idle service %.2f %% (%d pictures in 30 s)\n",
                    running, idle, published);
        measured = published > 0;
    }
    ZarvoSimulatorPlatform::setInstance(nullptr);
    return measured;
}

int run(int &, char **)
{
    // The log file and preferences of this run stay in a folder of its own.
    QTemporaryDir home;
    test::ScopedEnv state("XDG_STATE_HOME", home.path());
    test::ScopedEnv config("XDG_CONFIG_HOME", home.path());
    test::XvfbDisplay xvfb(1920, 1080);
    if (!xvfb.running() || !paintNoise(xvfb.name())) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    std::printf("screen wall benchmark (Xvfb 1920x1080 of noise)\n");
    measureOnePicture(xvfb.name());
    std::fflush(stdout);
    if (!measureTheWall(xvfb.name())) {
        std::fprintf(stderr, "the wall published nothing\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return zarvo::bench::runBenchmark("screen wall", argc, argv, run);
}
