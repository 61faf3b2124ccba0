#include "display_commands.h"

#include "command_fields.h"
#include "core/clock.h"
#include "core/log.h"
#include "screen_info.h"
#include "session_context.h"
#include "session_replies.h"
#include "toast.h"

namespace zarvo {

namespace {

constexpr int kVirtualDisplaySlots = 20;  // virtual display indices 0 to 19 are cleared before a change
constexpr int kMaxVirtualDisplays = 7;

// Modes 2 to 7 end the privacy screen; every other mode reaches the native side unchanged.
int nativePrivacyMode(int mode)
{
    return mode >= 2 && mode <= 7 ? 0 : mode;
}

QCoro::Task<> changePrivacyScreen(SessionContext &context, const Json &data)
{
    zarvoPrint(QStringLiteral("更改隐私屏"), dumpCompact(data));
    const auto mode = data.is_object() ? data.find("mode") : data.end();
    if (mode == data.end() || !mode->is_number_integer())
        co_return;
    const auto txt = data.find("txt");
    const auto img = data.find("img");
    if (txt == data.end() || !txt->is_string() || img == data.end() || !img->is_string())
        co_return;
    co_await context.display.changePrivacyScreen(nativePrivacyMode(field::integer(data, "mode")), toQString(*txt),
                                                 toQString(*img));
}

// The count asked for, with every count outside 0 to 7 (which asks for no change) folded to -1.
int wantedDisplays(const Json &val)
{
    if (val.is_number_unsigned())
        return val.get<quint64>() <= quint64(kMaxVirtualDisplays) ? int(val.get<quint64>()) : -1;
    const qint64 count = val.get<qint64>();
    return count >= 0 && count <= kMaxVirtualDisplays ? int(count) : -1;
}

QCoro::Task<> setVirtualDisplays(SessionContext &context, int wanted)
{
    DisplayControl &display = context.display;
    if (wanted >= 0 && wanted <= kMaxVirtualDisplays) {
        for (int index = 0; index < kVirtualDisplaySlots; ++index)
            co_await display.removeDisplay(index);
        display.virtualDisplayIds().clear();
        for (int created = 0; created < wanted; ++created) {
            const int id = co_await display.createDisplay();
            if (id >= 0)
                display.virtualDisplayIds().append(id);
        }
    }
    co_await display.updateMonitors();
    co_await display.getAllScreenResolutions();
    replyToNewestSession(context, QStringLiteral("updateScreenInfo"), Json{{"res", handleScreenInfo(context)}});
}

QCoro::Task<> changeParsecVddDisplay(SessionContext &context, const Json &data)
{
    zarvoPrint(QStringLiteral("修改虚拟屏"), dumpCompact(data));
    const auto val = data.is_object() ? data.find("val") : data.end();
    if (val == data.end() || !val->is_number_integer())
        co_return;
    if (!context.display.parsecVddReady()) {
        showToastEverywhere(context.view, QStringLiteral("未初始化虚拟屏"), 3000);
        co_return;
    }
    try {
        co_await setVirtualDisplays(context, wantedDisplays(*val));
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
        insertLog(QStringLiteral("修改虚拟屏错误"));
        insertLog(QString::fromUtf8(error.what()));
    }
}

}  // namespace

std::map<std::string, CommandHandler> displayCommandHandlers(SessionContext &context)
{
    std::map<std::string, CommandHandler> handlers;
    handlers["screenInfo"] = [&context](const Json &) -> QCoro::Task<> {
        replyToNewestSession(context, QStringLiteral("screenInfoResult"), Json{{"res", handleScreenInfo(context)}});
        co_return;
    };
    handlers["changePrivacyScreen"] = [&context](const Json &data) { return changePrivacyScreen(context, data); };
    handlers["changeParsecVddDisplay"] = [&context](const Json &data) { return changeParsecVddDisplay(context, data); };
    handlers["delayTest"] = [&context](const Json &data) -> QCoro::Task<> {
        Json reply = Json::object();
        reply["timestamp"] = Clock::instance().nowMs();
        reply["id"] = field::of(data, "id");
        replyToNewestSession(context, QStringLiteral("delayTestResult"), reply);
        co_return;
    };
    return handlers;
}

}  // namespace zarvo
