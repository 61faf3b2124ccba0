#include "remote_commands.h"

#include "bridge/bridge_message.h"
#include "bridge/bridge_server.h"
#include "command_fields.h"
#include "core/async.h"
#include "core/log.h"
#include "key_map.h"
#include "native_calls.h"
#include "platform/zarvo_simulator_platform.h"

#include <algorithm>
#include <stdexcept>

namespace zarvo {

namespace {

using Button = HeldInput::Button;

constexpr std::chrono::milliseconds kDefaultPasteDelay(100);

ZarvoSimulatorPlatform &native()
{
    return ZarvoSimulatorPlatform::instance();
}

// Only the command's label: where the pointer goes and what is typed or pasted are the viewer's (an
// on-screen keyboard gives a password away by its clicks as surely as keys do).
void printLabel(const char *label)
{
    zarvoPrint(QString::fromUtf8(label));
}

QCoro::Task<> copyToClipboard(QString text)
{
    co_await awaitNative(native().copyToClipboard(std::move(text)), QStringLiteral("copyToClipboard"));
}

QCoro::Task<> simulateCtrlV()
{
    co_await awaitNative(native().simulateCtrlV(), QStringLiteral("simulateCtrlV"));
}

// The first point of a phone gesture: `points.arr[0]`.
const Json &firstGesturePoint(const Json &data)
{
    const Json &points = field::of(data, "points");
    const Json &list = field::of(points, "arr");
    if (!list.is_array() || list.empty())
        throw std::invalid_argument("points.arr is not a list with a first point");
    return list.front();
}

}  // namespace

RemoteCommands::RemoteCommands(HeldInput &heldInput) : m_heldInput(heldInput)
{
    m_handlers["mouseMove"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("mouseMove");
        const double x = field::real(data, "x");
        const double y = field::real(data, "y");
        issue(native().mouseMoveAbs(x, y, field::integer(data, "screenid")));
        co_return;
    };
    m_handlers["mouseScroll"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("mouseScroll");
        Json scroll = Json::object();
        scroll["dx"] = field::of(data, "dx");
        scroll["dy"] = field::of(data, "dy");
        if (!scroll["dx"].is_number() || !scroll["dy"].is_number())
            throw std::invalid_argument("dx and dy are not numbers");
        // A Wayland compositor takes input only from the session the service holds, never from the UI.
        bool wayland = false;
        try {
            wayland =
                (co_await native().getDesktopSession()).value(QStringLiteral("type")) == QStringLiteral("wayland");
        } catch (const NativeError &) {
            // No session to tell: the UI process tries, as ever.
        }
        if (wayland) {
            issue(native().mouseScroll(scroll["dx"].get<double>(), scroll["dy"].get<double>()));
            co_return;
        }
        sendMessageToAllClients(makeBridgeFrame(QStringLiteral("mouseScroll"), dumpCompact(scroll), true));
    };
    const struct {
        const char *press;
        const char *release;
        Button button;
        QCoro::Task<> (ZarvoSimulatorPlatform::*pressCall)();
        QCoro::Task<> (ZarvoSimulatorPlatform::*releaseCall)();
    } buttons[] = {
        {"mouseLeftButtonPress", "mouseLeftButtonRelease", Button::Left, &ZarvoSimulatorPlatform::mouseLeftButtonPress,
         &ZarvoSimulatorPlatform::mouseLeftButtonRelease},
        {"mouseRightButtonPress", "mouseRightButtonRelease", Button::Right,
         &ZarvoSimulatorPlatform::mouseRightButtonPress, &ZarvoSimulatorPlatform::mouseRightButtonRelease},
        {"mouseMiddleButtonPress", "mouseMiddleButtonRelease", Button::Middle,
         &ZarvoSimulatorPlatform::mouseMiddleButtonPress, &ZarvoSimulatorPlatform::mouseMiddleButtonRelease},
    };
    for (const auto &entry : buttons) {
        addPrintedCall(entry.press, entry.press, [this, entry] {
            m_heldInput.buttonPressed(entry.button);
            return (native().*entry.pressCall)();
        });
        addPrintedCall(entry.release, entry.release, [this, entry] {
            m_heldInput.buttonReleased(entry.button);
            return (native().*entry.releaseCall)();
        });
    }
    m_handlers["keyboardPressKey"] = [this](const Json &data) -> QCoro::Task<> {
        printLabel("keyboardPressKey");
        handleKeys(data, true);
        co_return;
    };
    m_handlers["keyboardReleaseKey"] = [this](const Json &data) -> QCoro::Task<> {
        printLabel("keyboardReleaseKey");
        handleKeys(data, false);
        co_return;
    };
    m_handlers["copyToClipboard"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("剪贴板");
        co_await copyToClipboard(field::text(data, "text"));
    };
    m_handlers["copyToClipboardAndCtrlV"] = [this](const Json &data) { return copyToClipboardAndCtrlV(data); };
    m_handlers["phoneMouseDown"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("左键按下");
        const Json &point = firstGesturePoint(data);
        const double x = field::number(point, "x");
        const double y = field::number(point, "y");
        issue(native().phoneMouseDown(x, y, field::integer(point, "d")));
        co_return;
    };
    m_handlers["phoneMouseMove"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("左键滑动");
        issue(native().phoneMouseMove(dumpCompact(field::of(data, "points"))));
        co_return;
    };
    m_handlers["phoneMouseUp"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("左键松开");
        const Json &point = firstGesturePoint(data);
        const double x = field::number(point, "x");
        const double y = field::number(point, "y");
        const int duration = field::integer(point, "d");
        issue(native().phoneMouseUp(x, y, duration, field::boolean(point, "end")));
        co_return;
    };
    // The volume keys go through their own awaited wrappers; the dispatcher does not wait for them.
    const struct {
        const char *type;
        const char *label;
        const char *wrapper;
        QCoro::Task<> (ZarvoSimulatorPlatform::*call)();
    } phoneKeys[] = {
        {"phoneVolumeUp", "音量+", "handlePhoneVolumeUp", &ZarvoSimulatorPlatform::phoneVolumeUp},
        {"phoneVolumeDown", "音量-", "handlePhoneVolumeDown", &ZarvoSimulatorPlatform::phoneVolumeDown},
        {"phoneVolumeShow", "显示音量", "handlePhoneVolumeShow", &ZarvoSimulatorPlatform::phoneVolumeShow},
    };
    for (const auto &entry : phoneKeys) {
        addPrintedCall(entry.type, entry.label, [entry]() -> QCoro::Task<> {
            co_await awaitNative((native().*entry.call)(), QString::fromUtf8(entry.wrapper));
        });
    }
    addPrintedCall("phoneBackButton", "返回键", [] { return native().phoneBackButton(); });
    addPrintedCall("phoneHomeButton", "home键", [] { return native().phoneHomeButton(); });
    addPrintedCall("phoneMenuButton", "任务键", [] { return native().phoneMenuButton(); });
    addPrintedCall("phoneScreenLock", "锁屏", []() -> QCoro::Task<> { co_return; });
    m_handlers["phoneClipboard"] = [](const Json &data) -> QCoro::Task<> {
        printLabel("剪贴板");
        // The desktop's clipboard, like every other: this process's own reaches nobody in the service.
        co_await copyToClipboard(field::text(data, "txt"));
    };
}

void RemoteCommands::addPrintedCall(const char *type, const char *label, std::function<QCoro::Task<>()> call)
{
    m_handlers[type] = [label, call = std::move(call)](const Json &) -> QCoro::Task<> {
        printLabel(label);
        issue(call());
        co_return;
    };
}

std::optional<std::string> RemoteCommands::typeOf(const Json &data) const
{
    const auto type = data.is_object() ? data.find("type") : data.end();
    if (type == data.end() || !type->is_string() || !m_handlers.contains(type->get_ref<const std::string &>()))
        return std::nullopt;
    return type->get<std::string>();
}

QCoro::Task<> RemoteCommands::handle(Json data)
{
    const Json &type = field::of(data, "type");
    if (!type.is_string())
        co_return;
    const auto handler = m_handlers.find(type.get_ref<const std::string &>());
    if (handler != m_handlers.end())
        co_await handler->second(data);
}

void RemoteCommands::handleKeys(const Json &data, bool press)
{
    const Json &keys = field::of(data, "key");
    if (!keys.is_array() || keys.empty())
        throw std::invalid_argument("key is not a list of key codes");
    if (keys.size() > 1) {
        const int modifier = handleKeyCode(keys[0]);
        const int primary = handleKeyCode(keys[1]);
        if (press) {
            m_heldInput.keyPressed(modifier);
            m_heldInput.keyPressed(primary);
            issue(native().keyboardPressCombinationKey(modifier, primary));
        } else {
            m_heldInput.keyReleased(modifier);
            m_heldInput.keyReleased(primary);
            issue(native().keyboardReleaseCombinationKey(modifier, primary));
        }
        return;
    }
    const int code = handleKeyCode(keys[0]);
    if (press) {
        m_heldInput.keyPressed(code);
        issue(native().keyboardPressKey(code));
    } else {
        m_heldInput.keyReleased(code);
        issue(native().keyboardReleaseKey(code));
    }
}

QCoro::Task<> RemoteCommands::copyToClipboardAndCtrlV(const Json &data)
{
    printLabel("剪贴板和粘贴");
    const QString text = field::text(data, "text");
    const Json &delay = field::of(data, "delay");
    const std::chrono::milliseconds pasteDelay =
        delay.is_null() ? kDefaultPasteDelay : std::chrono::milliseconds(std::max(0, field::integer(data, "delay")));
    co_await copyToClipboard(text);
    schedulePaste(pasteDelay);
}

void RemoteCommands::schedulePaste(std::chrono::milliseconds delay)
{
    m_pastes.remove_if([](const Paste &paste) { return *paste.done; });
    auto done = std::make_shared<bool>(false);
    Timer timer = Clock::instance().callAfter(delay, [done] {
        *done = true;
        detach(simulateCtrlV());
    });
    m_pastes.push_back({std::move(timer), std::move(done)});
}

}  // namespace zarvo
