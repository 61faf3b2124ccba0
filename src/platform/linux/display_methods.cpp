// The monitor list and virtual displays.
#include "desktop_context.h"
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "virtual_displays.h"

namespace zarvo {

namespace {

QCoro::Task<QVariant> getAllScreenResolutions(std::shared_ptr<DesktopContext> desktop)
{
    co_return monitorRecords(co_await desktop->rereadMonitors());
}

QCoro::Task<QVariant> updateMonitors(std::shared_ptr<DesktopContext> desktop)
{
    co_await desktop->rereadMonitors();
    co_return QVariant();
}

QCoro::Task<QVariant> initParsecVdd(std::shared_ptr<DesktopContext> desktop)
{
    co_return canAddVirtualDisplay(co_await desktop->x11.display());
}

QCoro::Task<QVariant> createDisplay(std::shared_ptr<DesktopContext> desktop)
{
    co_return addVirtualDisplay(co_await desktop->x11.display());
}

QCoro::Task<QVariant> removeDisplay(std::shared_ptr<DesktopContext> desktop, QVariantMap arguments)
{
    const int id = integerArgument(arguments, QStringLiteral("displayId"));
    co_return removeVirtualDisplay(co_await desktop->x11.display(), id);
}

}  // namespace

void addDisplayMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop)
{
    methods.insert(QStringLiteral("getAllScreenResolutions"),
                   [desktop](QVariantMap) { return getAllScreenResolutions(desktop); });
    methods.insert(QStringLiteral("updateMonitors"), [desktop](QVariantMap) { return updateMonitors(desktop); });
    methods.insert(QStringLiteral("initParsecVdd"), [desktop](QVariantMap) { return initParsecVdd(desktop); });
    methods.insert(QStringLiteral("createDisplay"), [desktop](QVariantMap) { return createDisplay(desktop); });
    methods.insert(QStringLiteral("removeDisplay"),
                   [desktop](QVariantMap arguments) { return removeDisplay(desktop, std::move(arguments)); });
}

}  // namespace zarvo
