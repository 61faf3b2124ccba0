// A UI process's end of the bridge on its own, for the tests whose peer must be another process or
// another user: it connects to the port named by its first argument with the secret in its
// environment, as the launched UI does, sends the frame given as its second argument (if any) whenever
// it is connected, and prints its log lines.
#include "bridge/bridge_client.h"
#include "bridge/bridge_secrets.h"
#include "core/controller.h"
#include "platform/fake/fake_platform.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    const QString secret = zarvo::takeBridgeSecretFromEnvironment();
    QCoreApplication app(argc, argv);
    zarvo::FakePlatform native;  // the lines meant for the log file go nowhere
    zarvo::ZarvoSimulatorPlatform::setInstance(&native);
    zarvo::BridgeClient client(secret);
    zarvo::BridgeClient::setInstance(&client);
    const QString frame = QCoreApplication::arguments().value(2);
    const zarvo::Subscription sending = zarvo::Controller::instance().wsClientOk.watch([frame](bool connected) {
        if (connected && !frame.isEmpty())
            zarvo::webSocketClientSend(frame);
    });
    client.webSocketClientConnect(QCoreApplication::arguments().value(1).toInt());
    const int code = app.exec();
    zarvo::ZarvoSimulatorPlatform::setInstance(nullptr);
    return code;
}
