// The privacy screen.
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "privacy_screen.h"

namespace zarvo {

namespace {

QCoro::Task<QVariant> changePrivacyScreen(std::shared_ptr<PrivacyScreen> privacy, QVariantMap arguments)
{
    co_await privacy->change(integerArgument(arguments, QStringLiteral("mode")));
    co_return QVariant();
}

}  // namespace

void addPrivacyMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop)
{
    const auto privacy = std::make_shared<PrivacyScreen>(desktop);
    methods.insert(QStringLiteral("changePrivacyScreen"),
                   [privacy](QVariantMap arguments) { return changePrivacyScreen(privacy, std::move(arguments)); });
}

}  // namespace zarvo
