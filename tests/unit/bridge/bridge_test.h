#pragma once

#include "core/controller.h"
#include "test_environment.h"

#include <QStringList>

namespace zarvo::test {

// AgentTest with the store at hand and the memory log read as bare messages.
class BridgeTest : public AgentTest {
protected:
    static Controller &store() { return Controller::instance(); }
    // The messages of the memory log, oldest first, without time stamp and error mark.
    static QStringList logMessages();
    static int loggedCount(const QString &message);
    static bool logged(const QString &message) { return loggedCount(message) > 0; }
    static bool loggedContaining(const QString &fragment);
    // Every store field the bridge writes, to show that a message changed nothing.
    static QVariantMap bridgeFields();
    // Plays the service process (true) or the UI process (false); both share this test's store.
    static void runAsService(bool service) { store().isSystemRun.set(service); }
};

}  // namespace zarvo::test
