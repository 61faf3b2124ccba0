// The monitors of a Wayland session, their streams for the capture, and the privacy screen it cannot have.
#include "platform/linux/monitor_layout.h"
#include "platform/linux/native_arguments.h"
#include "wayland_desktop.h"
#include "wayland_desktop_methods.h"
#include "wayland_monitors.h"

#include <algorithm>

namespace zarvo::wayland {

namespace {

QCoro::Task<QVariant> getAllScreenResolutions(std::shared_ptr<WaylandDesktop> desktop)
{
    SessionHolderLink *link = co_await desktop->link();
    co_return monitorRecords(monitorsOf(*link->session()));
}

QCoro::Task<QVariant> updateMonitors(std::shared_ptr<WaylandDesktop> desktop)
{
    co_await desktop->link();
    co_return QVariant();
}

// One PipeWire connection per monitor, in the order of the monitor list; each keeps the session open.
QCoro::Task<QVariant> openCompositorStreams(std::shared_ptr<WaylandDesktop> desktop)
{
    SessionHolderLink *link = co_await desktop->link();
    const std::shared_ptr<void> session = desktop->hold();
    const SessionDescription description = *link->session();
    QList<CompositorStream> streams;
    for (const Monitor &monitor : monitorsOf(description)) {
        const auto stream = std::find_if(description.streams.cbegin(), description.streams.cend(),
                                         [&](const MonitorStream &s) { return s.connector.toUtf8() == monitor.name; });
        UniqueFd pipewire;
        try {
            pipewire = co_await link->openPipeWireRemote();
        } catch (const HolderError &error) {
            throw NativeError(QString::fromUtf8(error.what()));
        }
        // The holder may have gone while it answered.
        if (desktop->currentLink() != link)
            throw NativeError(QStringLiteral("the Wayland session ended"));
        streams.append(
            {std::make_shared<UniqueFd>(std::move(pipewire)), stream->node, monitor.geometry.size(), session});
    }
    co_return QVariant::fromValue(streams);
}

// The compositor's interfaces have no way to darken its outputs while the picture goes on: the privacy
// screen can only be off, and asking for it says so rather than pretend.
QCoro::Task<QVariant> changePrivacyScreen(QVariantMap arguments)
{
    if (integerArgument(arguments, QStringLiteral("mode")) != 0)
        throw NativeError(QStringLiteral("a GNOME Wayland session cannot darken its screens for a privacy screen"));
    co_return QVariant();
}

}  // namespace

void addWaylandScreenMethods(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop)
{
    methods.insert(QStringLiteral("getAllScreenResolutions"),
                   [desktop](QVariantMap) { return getAllScreenResolutions(desktop); });
    methods.insert(QStringLiteral("updateMonitors"), [desktop](QVariantMap) { return updateMonitors(desktop); });
    methods.insert(QStringLiteral("openCompositorStreams"),
                   [desktop](QVariantMap) { return openCompositorStreams(desktop); });
    methods.insert(QStringLiteral("changePrivacyScreen"), changePrivacyScreen);
}

}  // namespace zarvo::wayland
