#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "held_input.h"

#include <QCoroTask>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zarvo {

// The viewer's `remoteCmd` messages: pointer, buttons, keys, clipboard and the phone gestures,
// injected through the native side. Pointer, button and key injections are issued in arrival order
// without waiting; the clipboard waits.
class RemoteCommands {
public:
    explicit RemoteCommands(HeldInput &heldInput);
    RemoteCommands(const RemoteCommands &) = delete;
    RemoteCommands &operator=(const RemoteCommands &) = delete;

    // Handles one command by `data.type`; an unknown or missing type is dropped silently. Throws on a
    // field of the wrong type or an unknown key code, before anything is issued.
    QCoro::Task<> handle(Json data);
    // `data.type` when it names a command of ours.
    std::optional<std::string> typeOf(const Json &data) const;

private:
    using Handler = std::function<QCoro::Task<>(const Json &data)>;

    void addPrintedCall(const char *type, const char *label, std::function<QCoro::Task<>()> call);
    void handleKeys(const Json &data, bool press);
    QCoro::Task<> copyToClipboardAndCtrlV(const Json &data);
    void schedulePaste(std::chrono::milliseconds delay);

    HeldInput &m_heldInput;
    std::map<std::string, Handler, std::less<>> m_handlers;
    // Pending delayed pastes; each entry is dropped once it has run.
    struct Paste {
        Timer timer;
        std::shared_ptr<bool> done;
    };
    std::list<Paste> m_pastes;
};

}  // namespace zarvo
