#include "session_fixture.h"

#include "core/controller.h"
#include "core/preferences.h"
#include "wait.h"

namespace zarvo::test {

namespace {
const QString kSecret = QStringLiteral("c2Vzc2lvbi1pbnRlZ3JhdGlvbi1zaWduaW5nLXNlY3I=");
const QString kPayloadKey = QStringLiteral("session-payload-key-32-chars-ok!");
}  // namespace

const QString SessionFixture::kDevice = QStringLiteral("AB12CD34");
const QString SessionFixture::kPassword = QStringLiteral("pass1234");

SessionFixture::SessionFixture()
{
    Clock::setInstance(nullptr);
    deployment = std::make_unique<DeploymentOverride>(
        DeploymentOverride::Values{.signSecret = kSecret, .payloadKey = kPayloadKey});
}

SessionFixture::~SessionFixture()
{
    state.reset();
}

void SessionFixture::startDevserver(quint16 apiPort)
{
    {
        ScopedEnv secret("ZARVO_SIGNING_SECRET", kSecret);
        ScopedEnv key("ZARVO_PAYLOAD_KEY", kPayloadKey);
        devserver.start(apiPort);
    }
    Controller &store = Controller::instance();
    store.apiServer.set({{"api", devserver.apiUrl()}});
    store.wssServer.set({{"wss", devserver.signallingUrl()}});
}

void SessionFixture::storeAccount(const QString &device, const QString &password)
{
    run(Preferences::instance().write(CacheKey::deskUserUuid, device));
    run(Preferences::instance().write(CacheKey::deskUserPassword, password));
}

ConnectState &SessionFixture::makeConnectState(bool serviceProcess)
{
    Controller &store = Controller::instance();
    store.isSystemRun.set(serviceProcess);
    store.wsClientOk.set(true);
    state = std::make_unique<ConnectState>(store, [this](int code) { exitCodes.append(code); });
    return *state;
}

int SessionFixture::consoleCount(const QString &fragment) const
{
    int count = 0;
    for (const QString &line : console())
        count += line.contains(fragment);
    return count;
}

QString SessionFixture::memoryLog() const
{
    return Controller::instance().logList.get().join('\n');
}

}  // namespace zarvo::test
