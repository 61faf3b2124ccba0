#include "byte_buffers.h"

#include <QtEndian>

#include <stdexcept>

namespace zarvo {

QByteArray mergeArrayBuffers(const QList<QByteArray> &buffers)
{
    qsizetype total = 0;
    for (const QByteArray &buffer : buffers)
        total += buffer.size();
    QByteArray merged(total, Qt::Uninitialized);
    char *out = merged.data();
    for (const QByteArray &buffer : buffers) {
        std::copy(buffer.cbegin(), buffer.cend(), out);
        out += buffer.size();
    }
    return merged;
}

DecodedFrame decodeArrayBuffer(const QByteArray &frame)
{
    if (frame.size() < 4)
        throw std::invalid_argument("frame shorter than its 4-byte header length");
    const quint32 headerLength = qFromBigEndian<quint32>(frame.constData());
    if (quint64(headerLength) > quint64(frame.size() - 4))
        throw std::invalid_argument("frame shorter than its declared header");
    return {frame.mid(4 + qsizetype(headerLength)), QString::fromLatin1(frame.mid(4, qsizetype(headerLength)))};
}

}  // namespace zarvo
