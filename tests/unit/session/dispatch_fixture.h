#pragma once

#include "core/controller.h"
#include "session/connect_state.h"
#include "session/fake/fake_peer.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo::test {

// A started service process with one open session ("ctrl-a", the newest) for the command dispatcher.
class DispatchTest : public AgentTest {
protected:
    DispatchTest()
    {
        store().isSystemRun.set(true);
        // Handed over by the desktop's user, so that the desktop is served.
        context().onlineAccount.start("AB12CD34", "pw-online", FakePlatform::kDesktopUid);
        run(state.init());
        peer = std::make_shared<FakePeer>("ctrl-a", "CTRL0001");
        context().rtcMap["ctrl-a"] = peer;
        context().sender = "ctrl-a";
        native().clearCalls();
    }

    Controller &store() { return Controller::instance(); }
    SessionContext &context() { return state.context(); }
    QString memoryLog() { return store().logList.get().join('\n'); }
    bool failed() { return memoryLog().contains("handleMsg catch"); }

    // Handles one message to its end.
    void handle(const Json &message, CommandSource source = CommandSource::DataChannel)
    {
        handleText(dumpCompact(message), source);
    }
    void handleText(const QString &text, CommandSource source = CommandSource::DataChannel)
    {
        run(state.commands().handleMsg(text, source));
    }
    void command(const Json &data) { handle(Json{{"msgType", "remoteCmd"}, {"data", data}}); }

    ConnectState state{Controller::instance(), [](int) {}};
    std::shared_ptr<FakePeer> peer;
};

}  // namespace zarvo::test
