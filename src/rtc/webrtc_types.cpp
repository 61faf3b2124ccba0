#include "webrtc_types.h"

namespace zarvo::rtc {

QString iceConnectionStateName(IceConnectionState state)
{
    switch (state) {
    case IceConnectionState::New: return QStringLiteral("new");
    case IceConnectionState::Checking: return QStringLiteral("checking");
    case IceConnectionState::Connected: return QStringLiteral("connected");
    case IceConnectionState::Completed: return QStringLiteral("completed");
    case IceConnectionState::Failed: return QStringLiteral("failed");
    case IceConnectionState::Disconnected: return QStringLiteral("disconnected");
    case IceConnectionState::Closed: return QStringLiteral("closed");
    }
    return {};
}

QString dataChannelStateName(DataChannelState state)
{
    switch (state) {
    case DataChannelState::Connecting: return QStringLiteral("connecting");
    case DataChannelState::Open: return QStringLiteral("open");
    case DataChannelState::Closing: return QStringLiteral("closing");
    case DataChannelState::Closed: return QStringLiteral("closed");
    }
    return {};
}

}  // namespace zarvo::rtc
