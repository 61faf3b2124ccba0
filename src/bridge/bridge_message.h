#pragma once

#include "core/json.h"

#include <QString>

#include <stdexcept>

namespace zarvo {

// A frame or a member that does not have the shape the bridge expects.
class BridgeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One bridge frame: {"type": text, "data": a JSON text of its own, "id": optional}.
struct BridgeMessage {
    QString type;
    Json data;  // the member as it came; most types hold a JSON text here
};

// The largest frame either end accepts.
inline constexpr qint64 kBridgeMaxFrameBytes = qint64{64} * 1024;

// Throws BridgeFormatError unless the frame is a JSON object with a text `type`.
BridgeMessage parseBridgeMessage(const QString &frame);

// `data` as a text, undecoded; throws BridgeFormatError when it is not one.
QString dataText(const BridgeMessage &message);
// `data` decoded a second time; throws BridgeFormatError unless it is a text holding a JSON object.
Json decodeData(const BridgeMessage &message);

// Members of a decoded `data`; each throws BridgeFormatError when the member is absent or of another kind.
QString textMember(const Json &data, const char *name);
bool boolMember(const Json &data, const char *name);
double numberMember(const Json &data, const char *name);

// A frame for the wire. `data` is already a JSON text; `withId` adds eight random characters as `id`.
QString makeBridgeFrame(const QString &type, const QString &data, bool withId = false);

}  // namespace zarvo
