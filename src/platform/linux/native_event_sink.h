#pragma once

#include <QVariantMap>

#include <functional>

namespace zarvo {

// Hands a native event to the program (the channel's eventReceived), on the event loop.
using NativeEventSink = std::function<void(const QVariantMap &event)>;

}  // namespace zarvo
