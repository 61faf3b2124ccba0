#include "media_stage.h"

#include "wait.h"

#include <QFile>
#include <QUrl>

#include <cstdlib>

namespace zarvo::rtc::test {

MediaStage::MediaStage(int width, int height, bool twoMonitors, DeviceSide deviceSide)
{
    if (!openDesktop(width, height, deviceSide))
        return;
    iceEnv = std::make_unique<zarvo::test::ScopedEnv>("ZARVODESK_ICE_ADDRESSES", QStringLiteral("127.0.0.1"));
    scene = std::make_unique<DesktopScene>(displayName());
    const int half = twoMonitors ? width / 2 : width;
    const QList<QRect> monitors = twoMonitors
                                      ? QList<QRect>{QRect(0, 0, half, height), QRect(half, 0, width - half, height)}
                                      : QList<QRect>{QRect(0, 0, width, height)};
    if (!scene->ok() || !scene->splitIntoMonitors(monitors)) {
        m_problem = QStringLiteral("cannot split the display into monitors");
        return;
    }
    scene->addArea(monitors[0], kLeftColour);
    if (twoMonitors)
        scene->addArea(monitors[1], kRightColour);
    tone = std::make_unique<TonePlayer>();

    // The service hands out these TURN credentials; characters that URLs reserve test the encoding.
    QFile secrets(devserver.dataDir() + QStringLiteral("/secrets.json"));
    secrets.open(QIODevice::WriteOnly);
    secrets.write(QByteArray::fromStdString(Json{
        {"signingSecret", kSigningSecret},
        {"payloadKey", kPayloadKey},
        {"turnUsername", kTurnUser},
        {"turnPassword", kTurnPassword}}.dump()));
    secrets.close();
    secrets.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        devserver.start(0, {QStringLiteral("--turn")});
        devserver.createAccount(kDeviceCode, kPassword);
    } catch (const std::exception &error) {
        m_problem = QString::fromUtf8(error.what());
        return;
    }
    if (deviceSide == DeviceSide::Harness) {
        device = std::make_unique<DeviceHarness>(
            DeviceHarness::Settings{devserver.signallingUrl(), kDeviceCode, scene->monitorList(), displayName()});
        if (!zarvo::test::waitUntil([&] { return device->joined(); }, std::chrono::seconds(10))) {
            m_problem = QStringLiteral("the device did not join");
            return;
        }
    }
    browser = std::make_unique<BrowserDriver>();
    if (!browser->running())
        m_problem = QStringLiteral("Chromium did not start: ") + browser->log();
}

bool MediaStage::openDesktop(int width, int height, DeviceSide deviceSide)
{
    if (deviceSide == DeviceSide::Caller) {
        try {
            userDesktop = std::make_unique<zarvo::test::UserDesktop>(width, height);
        } catch (const std::exception &error) {
            m_problem = QStringLiteral("the user's desktop did not start: ") + QString::fromUtf8(error.what());
            return false;
        }
        pulseEnv = std::make_unique<zarvo::test::ScopedEnv>("PULSE_SERVER", userDesktop->sound().server());
        cookieEnv = std::make_unique<zarvo::test::ScopedEnv>("PULSE_COOKIE", userDesktop->sound().cookieFile());
        return true;
    }
    xvfb = std::make_unique<zarvo::test::XvfbDisplay>(width, height);
    pulse = std::make_unique<zarvo::test::PulseServer>();
    if (!xvfb->running() || !pulse->running()) {
        m_problem = QStringLiteral("Xvfb or PulseAudio did not start");
        return false;
    }
    pulseEnv = std::make_unique<zarvo::test::ScopedEnv>("PULSE_SERVER", pulse->server());
    return true;
}

QString MediaStage::displayName() const
{
    return userDesktop ? userDesktop->display() : xvfb->name();
}

MediaStage::~MediaStage()
{
    browser.reset();
    device.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString MediaStage::pageUrl(const QString &extraQuery) const
{
    return pageUrlFor(QString::fromLatin1(kDeviceCode), QString::fromLatin1(kPassword), extraQuery);
}

QString MediaStage::pageUrlFor(const QString &code, const QString &password, const QString &extraQuery) const
{
    return devserver.apiUrl() + QStringLiteral("/viewer/?code=%1&password=%2&autoconnect=1&").arg(code, password) +
           extraQuery;
}

QString MediaStage::turnQuery() const
{
    // Every reserved character encoded: the page reads "+" in a query as a space.
    auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const Json &ready = const_cast<zarvo::test::DevserverProcess &>(devserver).process().ready();
    return QStringLiteral("turn=%1&turnUser=%2&turnCredential=%3")
        .arg(encoded(toQString(ready.at("turn").at("urls"))), encoded(QString::fromUtf8(kTurnUser)),
             encoded(QString::fromUtf8(kTurnPassword)));
}

unsigned colourOf(const QString &hex)
{
    return hex.toUInt(nullptr, 16);
}

int colourDistance(unsigned a, unsigned b)
{
    auto channel = [](unsigned colour, int shift) { return int((colour >> shift) & 0xff); };
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}

unsigned distinctColour(int index)
{
    const auto level = [](int step) { return unsigned(step % 4) * 85; };
    const int cube = index % kDistinctColours;
    return level(cube / 16) << 16 | level(cube / 4) << 8 | level(cube);
}

}  // namespace zarvo::rtc::test
