// Feeds arbitrary bytes to the command dispatcher and the binary chunk splitter of file transfers.
// Input layout: a 2-byte big-endian length L, L bytes of a binary chunk frame, then the message text.
// Nothing may crash, hang or leak.
#include "core/async.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/log.h"
#include "platform/fake/fake_platform.h"
#include "session/connect_state.h"
#include "session/file_chunks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>

namespace {

// Created once and never destroyed: late work of an input may still refer to them at exit.
struct World {
    QCoreApplication *application;
    QTemporaryDir *home;
    zarvo::ManualClock *clock;
    zarvo::FakePlatform *native;
    zarvo::ConnectState *state;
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
    const QString shm = QStringLiteral("/dev/shm");
    w.home = new QTemporaryDir((QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + QStringLiteral("/dispatch-fuzz-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", (w.home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (w.home->path() + QStringLiteral("/state")).toUtf8());
    w.clock = new zarvo::ManualClock();
    zarvo::Clock::setInstance(w.clock);
    w.native = new zarvo::FakePlatform();
    zarvo::ZarvoSimulatorPlatform::setInstance(w.native);
    zarvo::setConsoleSink([](const QString &) {});
    zarvo::Controller::instance().isSystemRun.set(true);
    w.state = new zarvo::ConnectState(zarvo::Controller::instance(), [](int) {});
    zarvo::detach(w.state->init());
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = world();
    zarvo::SessionContext &context = w.state->context();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype frameSize = size >= 2 ? qsizetype((data[0] << 8) | data[1]) : 0;
    const QByteArray frame = bytes.mid(2, frameSize);
    const QByteArray text = bytes.mid(2 + frameSize);

    try {
        zarvo::collectFileChunk(context.fileChunks, frame);
    } catch (const std::exception &) {
    }
    zarvo::detach(w.state->commands().handleMsg(QString::fromUtf8(text)));

    // Lets the time limits, the delayed paste and the screen-wall watch of this input run out.
    w.clock->advance(std::chrono::seconds(11));
    QCoreApplication::processEvents();
    context.fileChunks.clear();
    w.native->clearCalls();
    return 0;
}
