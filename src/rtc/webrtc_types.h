#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace zarvo::rtc {

// A failure of the media layer (a missing element, a refused state change, a negotiation error).
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An SDP description with its type ("offer", "answer").
struct SessionDescription {
    QString type;
    QString sdp;
};

// One ICE candidate as the W3C candidate init has it; every member may be absent.
struct IceCandidate {
    std::optional<QString> candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

// One entry of the ICE server list: several URLs may share one user name and credential.
struct IceServer {
    QStringList urls;
    QString username;
    QString credential;
};

struct RtcConfiguration {
    QList<IceServer> iceServers;
};

enum class IceConnectionState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };
enum class DataChannelState { Connecting, Open, Closing, Closed };

// The W3C names ("new", "checking", ... / "connecting", "open", ...).
QString iceConnectionStateName(IceConnectionState state);
QString dataChannelStateName(DataChannelState state);

// W3C RTCDataChannelInit.
struct DataChannelInit {
    bool ordered = true;
    std::optional<int> maxPacketLifeTime;
    std::optional<int> maxRetransmits;
    QString protocol;
    bool negotiated = false;
    std::optional<int> id;
};

}  // namespace zarvo::rtc
