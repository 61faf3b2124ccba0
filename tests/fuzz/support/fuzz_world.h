#pragma once

#include "core/clock.h"
#include "platform/fake/fake_platform.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

namespace zarvo::fuzz {

// What every fuzzer runs in: an application, private XDG folders on memory-backed storage where
// there is some (inputs write preferences), a manual clock, the fake native side and a silent
// console. Created once and never destroyed: late work of an input may still refer to it at exit.
struct FuzzWorld {
    QCoreApplication *application = nullptr;
    QTemporaryDir *home = nullptr;
    ManualClock *clock = nullptr;
    FakePlatform *native = nullptr;

    // Lets the time limits and delayed work of one input run out, then forgets its native calls.
    void settle(std::chrono::milliseconds duration);
};

// Builds the world on the first call (from LLVMFuzzerInitialize); `name` names the temporary folder.
FuzzWorld &fuzzWorld(int *argc = nullptr, char ***argv = nullptr, const char *name = "fuzz");

}  // namespace zarvo::fuzz
