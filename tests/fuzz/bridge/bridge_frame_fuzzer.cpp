// Feeds arbitrary bytes to both ends of the bridge: the server's upgrade check and message handler, and
// the client's frame handler. Nothing may crash, hang or leak.
#include "bridge/client_frame_handler.h"
#include "bridge/server_message_handler.h"
#include "bridge/upgrade_request.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/log.h"
#include "platform/fake/fake_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>

namespace {

// Created once and never destroyed: the handlers' late work may still refer to them at exit.
struct World {
    QCoreApplication *application;
    QTemporaryDir *home;
    zarvo::ManualClock *clock;
    zarvo::FakePlatform *native;
};

World &world()
{
    static World instance{};
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    World &w = world();
    w.application = new QCoreApplication(*argc, *argv);
    // Preference writes land in memory-backed storage where there is some: the fuzzer writes a lot.
    const QString shm = QStringLiteral("/dev/shm");
    w.home = new QTemporaryDir((QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + QStringLiteral("/bridge-fuzz-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", (w.home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (w.home->path() + QStringLiteral("/state")).toUtf8());
    w.clock = new zarvo::ManualClock();
    zarvo::Clock::setInstance(w.clock);
    w.native = new zarvo::FakePlatform();
    zarvo::ZarvoSimulatorPlatform::setInstance(w.native);
    zarvo::setConsoleSink([](const QString &) {});
    zarvo::Controller::instance().args.set({{QStringLiteral("hide"), QStringLiteral("1")}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    zarvo::inspectUpgradeRequest(bytes, [](QByteArrayView secret) { return secret == "fuzz"; });

    const QString frame = QString::fromUtf8(bytes);
    zarvo::detach(zarvo::handleBridgeServerFrame(frame));
    zarvo::handleBridgeClientFrame(frame);

    // Lets the 300 ms exit delay, preference writes and native calls of this input finish.
    world().clock->advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    world().native->clearCalls();
    return 0;
}
