#pragma once

#include "gst_ref.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace zarvo::rtc {

using SharedStructure = std::shared_ptr<GstStructure>;

// Hands a new GstPromise to `request` (which passes it to a webrtcbin action signal) and waits on the
// event loop for its reply. Completes with a copy of the reply; MediaError when webrtcbin reports an
// error or drops the promise unanswered.
QCoro::Task<SharedStructure> awaitGstPromise(std::function<void(GstPromise *promise)> request, QString operation);

}  // namespace zarvo::rtc
