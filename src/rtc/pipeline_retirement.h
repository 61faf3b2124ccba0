#pragma once

#include "gst_ref.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace zarvo::rtc {

// How long a session's pipeline keeps running after its data channels were closed: their stream resets
// must reach the remote peer and the peer's own resets be answered (a round trip), or the peer never
// sees its channels close.
inline constexpr std::chrono::milliseconds kRetirementLinger{400};

// Takes a session's pipeline down without the event loop waiting for it: on a worker thread it runs on
// for `linger`, `beforeStopping` runs there, then the pipeline goes to NULL, `whileStopped` runs, and the
// last reference goes there too.
void retirePipeline(ElementRef pipeline, std::chrono::milliseconds linger, std::function<void()> beforeStopping = {},
                    std::function<void()> whileStopped = {});

// Completes once every pipeline handed over so far is down.
QCoro::Task<> pipelinesRetired();

}  // namespace zarvo::rtc
