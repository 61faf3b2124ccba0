#include "stream_tuning.h"

#include "core/log.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>

namespace zarvo::rtc {

namespace {

constexpr int kMaxRequestedHeight = 4320;

// A bitrate in Mbit/s as bits per second (value x 1000 x 1000, truncated); nothing unless it is a
// finite number above 0 whose bits per second fit.
std::optional<qint64> bitrateOf(const QString &text)
{
    bool ok = false;
    const double megabits = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(megabits) || megabits <= 0)
        return std::nullopt;
    const double bits = megabits * 1000 * 1000;
    if (bits >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(bits);
}

// A whole number of at least 0.
std::optional<qint64> countOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

DegradationPreference degradationPreferenceOf(const QString &text)
{
    if (text == QLatin1String("maintain-framerate"))
        return DegradationPreference::MaintainFramerate;
    if (text == QLatin1String("maintain-resolution"))
        return DegradationPreference::MaintainResolution;
    return DegradationPreference::Balanced;
}

// A real as the viewer's side writes it: shortest form, with ".0" on whole numbers.
QString realText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QList<RtpSenderPtr>> sendersOf(const TuningTarget &target)
{
    if (!target.peerConnection) {
        zarvoPrint(QStringLiteral("senders是null"));
        return std::nullopt;
    }
    return target.peerConnection->getSenders();
}

RtpEncodingParameters defaultEncoding()
{
    RtpEncodingParameters encoding;
    encoding.active = true;
    encoding.numTemporalLayers = 1;
    encoding.scaleResolutionDownBy = 1.0;
    return encoding;
}

using Change = std::function<void(RtpSendParameters &parameters)>;

// Reads, changes and writes back every sender's parameters in turn; `traceResult` reports each write.
QCoro::Task<> rewriteSenders(QList<RtpSenderPtr> senders, Change change, std::function<void(bool)> traceResult,
                             QString errorText)
{
    try {
        for (const RtpSenderPtr &sender : senders) {
            RtpSendParameters parameters = sender->getParameters();
            if (parameters.encodings.isEmpty())
                parameters.encodings = {defaultEncoding()};
            change(parameters);
            traceResult(co_await sender->setParameters(std::move(parameters)));
        }
    } catch (const std::exception &error) {
        zarvoPrint(errorText, QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> changeEveryEncoding(TuningTarget target, std::function<void(RtpEncodingParameters &)> change,
                                  QString name)
{
    const auto senders = sendersOf(target);
    if (!senders)
        co_return;
    const QString success = name + QStringLiteral("-成功");
    co_await rewriteSenders(
        *senders,
        [change](RtpSendParameters &parameters) {
            for (RtpEncodingParameters &encoding : parameters.encodings)
                change(encoding);
        },
        [success](bool result) { zarvoPrint(success, result ? QStringLiteral("true") : QStringLiteral("false")); },
        name + QStringLiteral("-错误"));
}

}  // namespace

QCoro::Task<> changeMinBitrate(TuningTarget target, QString value)
{
    const auto bitrate = bitrateOf(value);
    if (!bitrate)
        co_return;
    co_await changeEveryEncoding(
        std::move(target), [bitrate](RtpEncodingParameters &encoding) { encoding.minBitrate = *bitrate; },
        QStringLiteral("changeMinBitrate"));
}

QCoro::Task<> changeMaxBitrate(TuningTarget target, QString value)
{
    const auto bitrate = bitrateOf(value);
    if (!bitrate)
        co_return;
    co_await changeEveryEncoding(
        std::move(target), [bitrate](RtpEncodingParameters &encoding) { encoding.maxBitrate = *bitrate; },
        QStringLiteral("changeMaxBitrate"));
}

QCoro::Task<> changeMaxFramerate(TuningTarget target, QString value)
{
    const auto framerate = countOf(value);
    if (!framerate)
        co_return;
    co_await changeEveryEncoding(
        std::move(target), [framerate](RtpEncodingParameters &encoding) { encoding.maxFramerate = double(*framerate); },
        QStringLiteral("changeMaxFramerate"));
}

QCoro::Task<> changeResolutionRatio(TuningTarget target, QString value)
{
    const auto height = countOf(value);
    if (!height)
        co_return;
    if (!sendersOf(target))
        co_return;
    const double scale = handleScaleResolutionDownBy(int(std::min<qint64>(*height, std::numeric_limits<int>::max())),
                                                     target.screenResolutions, target.selectScreen);
    co_await changeEveryEncoding(
        std::move(target), [scale](RtpEncodingParameters &encoding) { encoding.scaleResolutionDownBy = scale; },
        QStringLiteral("changeResolutionRatio"));
}

QCoro::Task<> changeDegradationPreference(TuningTarget target, std::optional<QString> value)
{
    if (!value)
        co_return;
    const auto senders = sendersOf(target);
    if (!senders)
        co_return;
    const DegradationPreference preference = degradationPreferenceOf(*value);
    co_await rewriteSenders(
        *senders, [preference](RtpSendParameters &parameters) { parameters.degradationPreference = preference; },
        [](bool result) {
            zarvoPrint(QStringLiteral("changeDegradationPreference-成功"),
                       result ? QStringLiteral("true") : QStringLiteral("false"));
        },
        QStringLiteral("changeDegradationPreference-错误"));
}

QCoro::Task<> changeRtcParams(TuningTarget target, QString degradationPreference, QString resolutionRatio,
                              QString maxBitrate, QString maxFramerate, QString minBitrate)
{
    const auto maxBits = bitrateOf(maxBitrate);
    if (!maxBits)
        co_return;
    zarvoPrint(QStringLiteral("maxBitrat正确"));
    const auto minBits = bitrateOf(minBitrate);
    if (!minBits)
        co_return;
    zarvoPrint(QStringLiteral("minBitrat正确"));
    const auto framerate = countOf(maxFramerate);
    if (!framerate)
        co_return;
    zarvoPrint(QStringLiteral("maxFramerate正确"));
    bool parsed = false;
    const qint64 heightValue = resolutionRatio.trimmed().toLongLong(&parsed);
    zarvoPrint(parsed ? QString::number(heightValue) : QStringLiteral("null"));
    const auto height = countOf(resolutionRatio);
    if (!height)
        co_return;
    zarvoPrint(QStringLiteral("height正确"));
    const auto senders = sendersOf(target);
    if (!senders)
        co_return;
    const DegradationPreference preference = degradationPreferenceOf(degradationPreference);
    const int requestedHeight = int(std::min<qint64>(*height, std::numeric_limits<int>::max()));
    co_await rewriteSenders(
        *senders,
        [=](RtpSendParameters &parameters) {
            const double scale =
                handleScaleResolutionDownBy(requestedHeight, target.screenResolutions, target.selectScreen);
            for (RtpEncodingParameters &encoding : parameters.encodings) {
                encoding.maxBitrate = *maxBits;
                encoding.minBitrate = *minBits;
                encoding.maxFramerate = double(*framerate);
                encoding.scaleResolutionDownBy = scale;
            }
            parameters.degradationPreference = preference;
        },
        [](bool result) {
            zarvoPrint(QStringLiteral("changeRtcParams-成功"));
            zarvoPrint(result ? QStringLiteral("true") : QStringLiteral("false"));
        },
        QStringLiteral("changeRtcParams-错误"));
}

void changeVideoContentHint()
{
    zarvoPrint(QStringLiteral("不支持"));
}

double handleScaleResolutionDownBy(int height, const QMap<int, QVariantMap> &screenResolutions,
                                   const QList<int> &selectScreen)
{
    double tallest = 0.0;
    for (auto screen = screenResolutions.cbegin(); screen != screenResolutions.cend(); ++screen) {
        if (!selectScreen.contains(screen.key()))
            continue;
        const double rows = screen->value(QStringLiteral("size")).toMap().value(QStringLiteral("height")).toDouble() *
                            screen->value(QStringLiteral("scale")).toDouble();
        tallest = std::max(tallest, rows);
    }
    int divisor = height;
    if (height >= kMaxRequestedHeight + 1) {
        zarvoPrint(QStringLiteral("限定屏幕高度最大值是4320，以免分辨率过高导致编解码不过来，视频流空白"));
        divisor = kMaxRequestedHeight;
    }
    // A height of 0 asks for no particular height: no scaling, rather than an infinite factor.
    double scale = divisor > 0 ? tallest / divisor : 1.0;
    if (!(scale >= 1.0))
        scale = 1.0;
    zarvoPrint(QStringLiteral("使用scaleResolutionDownBy:") + realText(scale));
    return scale;
}

}  // namespace zarvo::rtc
