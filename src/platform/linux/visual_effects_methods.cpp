// The desktop's animations, switched off while a viewer works. Only GNOME (and desktops that read
// its interface settings) offers a switch: org.gnome.desktop.interface enable-animations, changed with
// gsettings as the session's user. Elsewhere nothing happens.
#include "command_runner.h"
#include "download_folder.h"
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "session/desktop_session_tracker.h"

#include <QFileInfo>

namespace zarvo {

namespace {

constexpr std::chrono::seconds kCommandLimit{2};

// Whether animations were on before they were switched off here, so that a restore brings back only
// what this program changed.
struct AnimationState {
    bool switchedOff = false;
};

// gsettings for the desktop's user: from the service through runuser, on that user's session bus (in
// the runtime folder logind names). A session without a bus has no settings to change.
QCoro::Task<CommandResult> runGsettings(QStringList arguments)
{
    const DesktopUser user = co_await findDesktopUser();
    if (!user.actAsUser)
        co_return co_await runCommand(QStringLiteral("gsettings"), arguments, kCommandLimit);
    const auto session = co_await DesktopSessionTracker::instance().current();
    const QString bus = session ? session->runtimePath + QStringLiteral("/bus") : QString();
    if (!session || session->runtimePath.isEmpty() || !QFileInfo(bus).exists())
        co_return CommandResult{};
    const QStringList prefix{QStringLiteral("-u"),
                             user.name,
                             QStringLiteral("--"),
                             QStringLiteral("env"),
                             QStringLiteral("XDG_RUNTIME_DIR=") + session->runtimePath,
                             QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + bus,
                             QStringLiteral("gsettings")};
    co_return co_await runCommand(QStringLiteral("runuser"), prefix + arguments, kCommandLimit);
}

QCoro::Task<QVariant> disableVisualEffects(std::shared_ptr<AnimationState> state, QVariantMap arguments)
{
    const bool disable = booleanArgument(arguments, QStringLiteral("disable"));
    const QString schema = QStringLiteral("org.gnome.desktop.interface");
    const QString key = QStringLiteral("enable-animations");
    const QStringList restore{QStringLiteral("set"), schema, key, QStringLiteral("true")};
    const QStringList query{QStringLiteral("get"), schema, key};
    const QStringList switchOff{QStringLiteral("set"), schema, key, QStringLiteral("false")};
    if (!disable) {
        if (state->switchedOff) {
            state->switchedOff = false;
            co_await runGsettings(restore);
        }
        co_return QVariant();
    }
    const CommandResult current = co_await runGsettings(query);
    if (current.exitCode != 0 || current.output != QLatin1String("true"))
        co_return QVariant();  // no such setting here, or the animations are already off
    const CommandResult changed = co_await runGsettings(switchOff);
    state->switchedOff = changed.exitCode == 0;
    co_return QVariant();
}

}  // namespace

void addVisualEffectsMethods(NativeMethods &methods)
{
    const auto state = std::make_shared<AnimationState>();
    methods.insert(QStringLiteral("disableVisualEffects"),
                   [state](QVariantMap arguments) { return disableVisualEffects(state, std::move(arguments)); });
}

}  // namespace zarvo
