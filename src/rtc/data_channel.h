#pragma once

#include "webrtc_types.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace zarvo::rtc {

// The most one data-channel message may hold, advertised in the offer (a=max-message-size). webrtcbin
// hands a larger message over in pieces, each looking like a whole message, from 64 KiB (its SCTP
// stack's partial-delivery point) on: one byte less keeps every such piece over the bound.
inline constexpr qsizetype kMaxMessageBytes = 65535;

// One received data-channel message: a text (UTF-8) or binary frame.
struct DataChannelMessage {
    QByteArray data;
    bool binary = false;

    QString text() const { return QString::fromUtf8(data); }
};

// W3C RTCDataChannel. Signals arrive on the event loop.
class DataChannel : public QObject {
    Q_OBJECT
public:
    virtual QString label() const = 0;
    virtual DataChannelState readyState() const = 0;
    // Sends one text or binary frame; false when the channel is not open or the send failed.
    virtual bool send(const QString &text) = 0;
    virtual bool send(const QByteArray &data) = 0;
    virtual void close() = 0;

signals:
    void stateChanged(zarvo::rtc::DataChannelState state);
    void message(const zarvo::rtc::DataChannelMessage &message);
    void error(const QString &message);
};

using DataChannelPtr = std::shared_ptr<DataChannel>;

}  // namespace zarvo::rtc
