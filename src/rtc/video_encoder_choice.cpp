#include "video_encoder_choice.h"

#include "core/deployment_settings.h"
#include "core/log.h"
#include "gst_elements.h"
#include "hardware_encoder.h"

#include <QStringList>

#include <mutex>
#include <optional>
#include <utility>

namespace zarvo::rtc {

namespace {

QString whyNot(VideoEncoder encoder, HardwareState state)
{
    const QString factory = QString::fromLatin1(encoderFactory(encoder));
    return state == HardwareState::Missing
               ? QStringLiteral("no %1 (it needs its plugin and a working /dev/dri render node)").arg(factory)
               : QStringLiteral("%1 cannot open its device or make constrained baseline").arg(factory);
}

EncoderChoice software(const EncoderAvailability &available, QStringList reasons)
{
    if (!available.x264) {
        reasons << QStringLiteral("x264enc is not installed");
        return {VideoEncoder::Vp8, reasons.join(QStringLiteral("; "))};
    }
    reasons << QStringLiteral("the software H.264 encoder");
    return {VideoEncoder::X264, reasons.join(QStringLiteral("; "))};
}

const EncoderAvailability &encoderAvailability()
{
    static const EncoderAvailability available = [] {
        ensureGstInitialized();
        EncoderAvailability found;
        found.vaH264 = tryHardwareEncoder(VideoEncoder::VaH264);
        found.vaapiH264 = tryHardwareEncoder(VideoEncoder::VaapiH264);
        GObjectRef<GstElementFactory> x264 = GObjectRef<GstElementFactory>::adopt(gst_element_factory_find("x264enc"));
        found.x264 = bool(x264);
        return found;
    }();
    return available;
}

}  // namespace

const char *encoderFactory(VideoEncoder encoder)
{
    switch (encoder) {
    case VideoEncoder::VaH264: return "vah264enc";
    case VideoEncoder::VaapiH264: return "vaapih264enc";
    case VideoEncoder::X264: return "x264enc";
    case VideoEncoder::Vp8: return "vp8enc";
    }
    return "vp8enc";
}

EncoderChoice chooseVideoEncoder(const QString &setting, const EncoderAvailability &available)
{
    const QString value = setting.trimmed().toLower();
    if (value == QStringLiteral("vp8"))
        return {VideoEncoder::Vp8, QStringLiteral("\"videoEncoder\" is \"vp8\"")};
    if (value == QStringLiteral("x264"))
        return software(available, {QStringLiteral("\"videoEncoder\" is \"x264\"")});

    QStringList reasons;
    if (!value.isEmpty() && value != QStringLiteral("auto"))
        reasons << QStringLiteral("\"videoEncoder\" \"%1\" is unknown, taken as \"auto\"").arg(setting.left(32));
    for (const auto &[encoder, state] :
         {std::pair{VideoEncoder::VaH264, available.vaH264}, std::pair{VideoEncoder::VaapiH264, available.vaapiH264}}) {
        if (state == HardwareState::Usable) {
            reasons << QStringLiteral("the VA-API hardware H.264 encoder");
            return {encoder, reasons.join(QStringLiteral("; "))};
        }
        reasons << whyNot(encoder, state);
    }
    return software(available, std::move(reasons));
}

EncoderChoice configuredVideoEncoder()
{
    EncoderChoice choice = chooseVideoEncoder(DeploymentSettings::instance().videoEncoder(), encoderAvailability());
    // Settings are fixed for a process, so this is one line per process (tests that reload them get
    // one per change).
    static std::mutex mutex;
    static std::optional<QString> logged;
    const QString line =
        QStringLiteral("%1: %2").arg(QString::fromLatin1(encoderFactory(choice.encoder)), choice.reason);
    std::lock_guard lock(mutex);
    if (logged != line) {
        logged = line;
        zarvoPrint(QStringLiteral("video encoder"), line);
    }
    return choice;
}

}  // namespace zarvo::rtc
