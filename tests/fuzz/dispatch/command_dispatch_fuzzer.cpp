// Feeds arbitrary bytes to the command dispatcher and the binary chunk splitter of file transfers.
// Input layout: a 2-byte big-endian length L, L bytes of a binary chunk frame, then the message text.
// Nothing may crash, hang or leak.
#include "core/async.h"
#include "core/controller.h"
#include "fuzz_world.h"
#include "session/connect_state.h"
#include "session/file_chunks.h"

#include <chrono>
#include <cstdint>

namespace {

// Never destroyed, like the world it lives in.
zarvo::ConnectState *state = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    zarvo::fuzz::fuzzWorld(argc, argv, "dispatch-fuzz");
    zarvo::Controller::instance().isSystemRun.set(true);
    state = new zarvo::ConnectState(zarvo::Controller::instance(), [](int) {});
    zarvo::detach(state->init());
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zarvo::SessionContext &context = state->context();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype frameSize = size >= 2 ? qsizetype((data[0] << 8) | data[1]) : 0;
    const QByteArray frame = bytes.mid(2, frameSize);
    const QByteArray text = bytes.mid(2 + frameSize);

    try {
        zarvo::collectFileChunk(context.fileChunks, frame);
    } catch (const std::exception &) {
    }
    // The widest door: the UDP fuzzer goes through the narrower one.
    zarvo::detach(state->commands().handleMsg(QString::fromUtf8(text), zarvo::CommandSource::DataChannel));

    // Lets the time limits, the delayed paste and the screen-wall watch of this input run out.
    zarvo::fuzz::fuzzWorld().settle(std::chrono::seconds(11));
    context.fileChunks.clear();
    return 0;
}
