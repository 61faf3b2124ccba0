#include "agent_session_fixture.h"

#include "desktop_scene.h"
#include "device_account.h"
#include "wait.h"

namespace zarvo::test {

using namespace std::chrono_literals;

void AgentSessionTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(expectMachineReady());
    ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, "c1"));
    ASSERT_NO_FATAL_FAILURE(startDevice());
}

void AgentSessionTest::expectMachineReady()
{
    ASSERT_TRUE(bus.running()) << bus.log().toStdString();
    ASSERT_TRUE(logind.running()) << logind.log().toStdString();
    ASSERT_TRUE(stage.problem().isEmpty()) << stage.problem().toStdString();
}

void AgentSessionTest::logIn(const UserDesktop &desktop, const QString &id)
{
    storeDeviceAccount(desktop.user(), QString::fromLatin1(MediaStage::kDeviceCode),
                       QString::fromLatin1(MediaStage::kPassword));
    activateLogin(desktop, id);
}

void AgentSessionTest::logIn(const UserWaylandDesktop &desktop, const QString &id)
{
    storeDeviceAccount(desktop.user(), QString::fromLatin1(MediaStage::kDeviceCode),
                       QString::fromLatin1(MediaStage::kPassword));
    logind.addSession(desktop.loginSession(id));
    logind.activate(id);
}

void AgentSessionTest::startOnAWaylandLogin(const QList<QSize> &monitors)
{
    ASSERT_NO_FATAL_FAILURE(expectMachineReady());
    wayland = std::make_unique<UserWaylandDesktop>(monitors);
    ASSERT_NO_FATAL_FAILURE(logIn(*wayland, "c1"));
    ASSERT_NO_FATAL_FAILURE(startDevice());
}

void AgentSessionTest::activateLogin(const UserDesktop &desktop, const QString &id)
{
    logind.addSession(desktop.loginSession(id));
    logind.activate(id);
}

void AgentSessionTest::startDevice()
{
    device = std::make_unique<AgentDevice>(bus, stage, deviceSettings, deviceDiagnostics);
    ASSERT_TRUE(device->waitUntilOnline()) << device->output().toStdString();
}

qint64 AgentSessionTest::soleUiProcessOn(const UserDesktop &desktop) const
{
    const QList<UiProcess> running = device->uiProcesses();
    if (running.size() != 1 || running[0].uid != desktop.user().uid() || running[0].display != desktop.display())
        return 0;
    return running[0].pid;
}

bool AgentSessionTest::anotherUiProcessOn(const UserDesktop &desktop, qint64 gone,
                                          std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&] {
            const qint64 running = soleUiProcessOn(desktop);
            return running != 0 && running != gone;
        },
        timeout);
}

std::string AgentSessionTest::uiProcessesSeen() const
{
    QStringList seen;
    for (const UiProcess &process : device->uiProcesses())
        seen.append(QStringLiteral("pid %1 uid %2 DISPLAY=%3").arg(process.pid).arg(process.uid).arg(process.display));
    return "UI processes: [" + seen.join(QStringLiteral("; ")).toStdString() + "]";
}

int AgentSessionTest::openViewer(const QString &query)
{
    return openViewerFor(QString::fromLatin1(MediaStage::kDeviceCode), QString::fromLatin1(MediaStage::kPassword),
                         query);
}

int AgentSessionTest::openViewerFor(const QString &code, const QString &password, const QString &query)
{
    const int page = stage.browser->open(stage.pageUrlFor(code, password, query));
    EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.status !== 'connecting'", 20s));
    return page;
}

bool AgentSessionTest::screensShowing(int page, int screens, const QString &size)
{
    return stage.browser->waitFor(
        page,
        QStringLiteral("Object.values(zarvo.screens).filter(s => s.frames > 5 && `${s.width}x${s.height}` === '%1')"
                       ".length === %2")
            .arg(size)
            .arg(screens));
}

bool AgentSessionTest::picturesGoOn(int page, int more)
{
    const auto frames = [&] {
        return stage.browser->eval(page, "return Object.values(zarvo.screens)[0]?.frames ?? 0;").get<qint64>();
    };
    const qint64 before = frames();
    // A still screen sends a frame only now and then: this one changes while it is watched.
    int step = 0;
    return waitUntil(
        [&] {
            stage.scene->fill(0, ++step % 2 ? MediaStage::kLeftColour : MediaStage::kRightColour);
            return frames() >= before + more;
        },
        10s);
}

bool AgentSessionTest::sessionOver(int page)
{
    return stage.browser->waitFor(
        page, "zarvo.status === 'ended by the device' || ['disconnected', 'failed', 'closed'].includes(zarvo.iceState)",
        20s);
}

std::string AgentSessionTest::diagnostics(int page)
{
    const QString lines = device ? device->output() : console().join('\n');
    return "page: " +
           stage.browser
               ->eval(page, "return `${zarvo.status} ${zarvo.iceState}\n` + "
                            "JSON.stringify(zarvo.screens) + '\\n' + "
                            "JSON.stringify(await zarvo.stats()) + '\\n' + "
                            "document.getElementById('log').textContent;")
               .dump() +
           "\ndevice:\n" + lines.right(40000).toStdString();
}

}  // namespace zarvo::test
