// Screenshots of a Wayland session for the screen wall: a still picture of every monitor through the
// session holder, read and encoded on a worker thread, one at a time; it arrives as a "captureScreen"
// event, as on X.
#include "core/async.h"
#include "core/log.h"
#include "platform/linux/screen_picture.h"
#include "still_picture.h"
#include "wayland_desktop.h"
#include "wayland_desktop_methods.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace zarvo::wayland {

namespace {

constexpr std::chrono::seconds kReadLimit{5};

struct StillState {
    bool taking = false;
};

ScreenPicture encodedStillPicture(const std::shared_ptr<UniqueFd> &pipewire, const QList<MonitorStream> &streams,
                                  ScreenshotRequest request)
{
    try {
        const LaidOutPicture picture = readStillPicture(*pipewire, streams, kReadLimit);
        return encodeScreenPicture(picture.pixels(), request.quality, request.scale);
    } catch (const std::exception &error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

QCoro::Task<> takeAndReport(std::shared_ptr<WaylandDesktop> desktop, std::shared_ptr<StillState> state,
                            NativeEventSink emitEvent, ScreenshotRequest request)
{
    ScreenPicture picture;
    try {
        SessionHolderLink *link = co_await desktop->link();
        SessionHolderLink::StillPicture still;
        try {
            still = co_await link->openStillPicture();
        } catch (const HolderError &error) {
            throw NativeError(QString::fromUtf8(error.what()));
        }
        const auto pipewire = std::make_shared<UniqueFd>(std::move(still.pipewire));
        picture = co_await QtConcurrent::run(
            [pipewire, streams = still.streams, request] { return encodedStillPicture(pipewire, streams, request); });
        // The holder may have gone meanwhile; then its cast went with it.
        if (SessionHolderLink *current = desktop->currentLink(); current == link)
            current->endStillPicture();
    } catch (const NativeError &error) {
        picture.error = error.message();
    }
    state->taking = false;
    if (picture.webp.isEmpty())
        zarvoPrint(QStringLiteral("captureScreen"), picture.error);
    emitEvent(captureScreenEvent(picture));
}

QCoro::Task<QVariant> captureScreen(std::shared_ptr<WaylandDesktop> desktop, std::shared_ptr<StillState> state,
                                    NativeEventSink emitEvent, QVariantMap arguments)
{
    const ScreenshotRequest request = screenshotArguments(arguments);
    if (state->taking)
        throw NativeError(QStringLiteral("the previous screenshot is still being taken"));
    state->taking = true;
    detach(takeAndReport(std::move(desktop), std::move(state), std::move(emitEvent), request));
    co_return QVariant();
}

}  // namespace

void addWaylandCaptureMethods(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop,
                              NativeEventSink emitEvent)
{
    const auto state = std::make_shared<StillState>();
    methods.insert(QStringLiteral("captureScreen"), [desktop, state, emitEvent](QVariantMap arguments) {
        return captureScreen(desktop, state, emitEvent, std::move(arguments));
    });
}

}  // namespace zarvo::wayland
