// The clipboard of the session.
#include "clipboard_owner.h"
#include "desktop_context.h"
#include "linux_desktop_channel.h"
#include "native_arguments.h"

namespace zarvo {

namespace {

QCoro::Task<QVariant> copyToClipboard(std::shared_ptr<ClipboardOwner> clipboard, QVariantMap arguments)
{
    co_await clipboard->setText(textArgument(arguments, QStringLiteral("text")));
    co_return QVariant();
}

}  // namespace

void addClipboardMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop)
{
    const auto clipboard = std::make_shared<ClipboardOwner>(desktop);
    methods.insert(QStringLiteral("copyToClipboard"),
                   [clipboard](QVariantMap arguments) { return copyToClipboard(clipboard, std::move(arguments)); });
}

}  // namespace zarvo
