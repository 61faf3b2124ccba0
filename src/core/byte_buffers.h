#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zarvo {

// All inputs one after another, allocated once at the total size.
QByteArray mergeArrayBuffers(const QList<QByteArray> &buffers);

// A binary data-channel frame split into its header and payload.
struct DecodedFrame {
    QByteArray buffer;      // the payload
    QString decodedString;  // the header, one character per byte (Latin-1, no UTF-8 decoding)
};

// Frame layout: 4-byte big-endian header length L, L header bytes, then the payload. Throws
// std::invalid_argument when the frame is shorter than 4 bytes or than its declared header.
DecodedFrame decodeArrayBuffer(const QByteArray &frame);

}  // namespace zarvo
