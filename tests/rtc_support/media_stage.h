#pragma once

#include "browser_driver.h"
#include "desktop_scene.h"
#include "device_harness.h"
#include "devserver_process.h"
#include "pulse_server.h"
#include "test_environment.h"
#include "tone_player.h"
#include "user_desktop.h"
#include "xvfb_display.h"

#include <memory>

namespace zarvo::rtc::test {

// Everything a media end-to-end run needs, on this machine only: an X display split into two
// monitors side by side with a known colour on each, a sound server playing a tone, the local
// service with coturn (its TURN user and password need percent-encoding), the device side joined
// to it, and headless Chromium. ICE uses loopback. The harness plays on an Xvfb and a PulseAudio of
// this process; the real agent's desktop is a user's login (userDesktop), since its service process
// has no display or sound of its own and finds that user's through logind.
class MediaStage {
public:
    // Who plays the device: the in-process harness, or the caller (the real agent).
    enum class DeviceSide { Harness, Caller };

    static constexpr const char *kDeviceCode = "AB12CD34";
    static constexpr const char *kPassword = "pass1234";
    static constexpr const char *kTurnUser = "zarvo@desk/1";
    static constexpr const char *kTurnPassword = "p@ss:w/rd%+ ?&";
    static constexpr const char *kSigningSecret = "emFydm8tbWVkaWEtdGVzdHMtc2lnbmluZy1zZWNyZXQ=";
    static constexpr const char *kPayloadKey = "0123456789abcdefghijklmnopqrstuv";
    static constexpr unsigned kLeftColour = 0xff0000;
    static constexpr unsigned kRightColour = 0x0000ff;

    // width x height split into two monitors of half the width (or one monitor, kLeftColour).
    explicit MediaStage(int width = 1920, int height = 1080, bool twoMonitors = true,
                        DeviceSide deviceSide = DeviceSide::Harness);
    ~MediaStage();

    // What went wrong while setting up (empty when everything runs).
    QString problem() const { return m_problem; }

    // The viewer page for this device with extra query items ("screens=0,1&policy=relay").
    QString pageUrl(const QString &extraQuery = {}) const;
    // The same for the device account `code` with `password`.
    QString pageUrlFor(const QString &code, const QString &password, const QString &extraQuery = {}) const;
    // Query items that give the page the TURN server with its credentials.
    QString turnQuery() const;
    // The display the scene is on.
    QString displayName() const;

    std::unique_ptr<zarvo::test::XvfbDisplay> xvfb;
    std::unique_ptr<zarvo::test::PulseServer> pulse;
    std::unique_ptr<zarvo::test::UserDesktop> userDesktop;
    // The sound server the tone plays into: PULSE_SERVER, and PULSE_COOKIE for a user's server.
    std::unique_ptr<zarvo::test::ScopedEnv> pulseEnv;
    std::unique_ptr<zarvo::test::ScopedEnv> cookieEnv;
    std::unique_ptr<zarvo::test::ScopedEnv> iceEnv;
    std::unique_ptr<DesktopScene> scene;
    std::unique_ptr<TonePlayer> tone;
    zarvo::test::DevserverProcess devserver;
    std::unique_ptr<DeviceHarness> device;
    std::unique_ptr<BrowserDriver> browser;

private:
    bool openDesktop(int width, int height, DeviceSide deviceSide);

    QString m_problem;
};

// The colour as 0xRRGGBB from the page's six hex digits; how far apart two colours are.
unsigned colourOf(const QString &hex);
int colourDistance(unsigned a, unsigned b);

// Colours that stay apart through encoding: each channel one of four levels 85 apart, so any two
// differ by at least 85 (colourDistance). The index runs on; the colours come back after 64.
inline constexpr int kDistinctColours = 64;
unsigned distinctColour(int index);
// Colours nearer than this are one colour after encoding.
inline constexpr int kSameColour = 42;

}  // namespace zarvo::rtc::test
