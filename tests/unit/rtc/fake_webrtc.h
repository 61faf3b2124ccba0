#pragma once

#include "rtc/peer_connection.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace zarvo::rtc::test {

// A sender that keeps whatever it is given; it can start without encodings, refuse, or throw.
class FakeRtpSender final : public RtpSender {
public:
    explicit FakeRtpSender(MediaKind kind, QList<RtpEncodingParameters> encodings = {RtpEncodingParameters{}})
        : m_kind(kind)
    {
        parameters.encodings = std::move(encodings);
    }

    MediaKind kind() const override { return m_kind; }
    QString trackId() const override { return QStringLiteral("fake-track"); }
    RtpSendParameters getParameters() override { return parameters; }
    QCoro::Task<bool> setParameters(RtpSendParameters requested) override
    {
        ++writes;
        if (throwOnWrite)
            throw std::runtime_error("sender gone");
        if (!accept)
            co_return false;
        parameters = std::move(requested);
        co_return true;
    }

    RtpSendParameters parameters;
    int writes = 0;
    bool accept = true;
    bool throwOnWrite = false;

private:
    MediaKind m_kind;
};

class FakeDataChannel final : public DataChannel {
    Q_OBJECT
public:
    explicit FakeDataChannel(QString label, DataChannelState state = DataChannelState::Connecting)
        : m_label(std::move(label)), m_state(state)
    {
    }

    QString label() const override { return m_label; }
    DataChannelState readyState() const override { return m_state; }
    bool send(const QString &text) override
    {
        if (m_state != DataChannelState::Open)
            return false;
        sent.append(text);
        return true;
    }
    bool send(const QByteArray &) override { return false; }
    void close() override { closed = true; }

    void setState(DataChannelState state)
    {
        m_state = state;
        emit stateChanged(state);
    }
    void receive(const QByteArray &data, bool binary = false) { emit message(DataChannelMessage{data, binary}); }

    QStringList sent;
    bool closed = false;

private:
    QString m_label;
    DataChannelState m_state;
};

class FakePeerConnection final : public PeerConnection {
    Q_OBJECT
public:
    explicit FakePeerConnection(RtcConfiguration configuration) : configuration(std::move(configuration)) {}

    DataChannelPtr createDataChannel(const QString &label, const DataChannelInit &init) override
    {
        channelInit = init;
        ownChannel = std::make_shared<FakeDataChannel>(label);
        return ownChannel;
    }
    RtpSenderPtr addTrack(MediaStreamTrackPtr track, const MediaStream &stream) override
    {
        auto sender = std::make_shared<FakeRtpSender>(track->kind());
        senders.append(sender);
        addedStreams.append(stream.id());
        return sender;
    }
    QList<RtpSenderPtr> getSenders() const override
    {
        QList<RtpSenderPtr> list;
        for (const auto &sender : senders)
            list.append(sender);
        return list;
    }
    QCoro::Task<SessionDescription> createOffer() override
    {
        if (failOffer)
            throw MediaError("no offer today");
        co_return SessionDescription{QStringLiteral("offer"), QStringLiteral("v=0 fake offer")};
    }
    QCoro::Task<> setLocalDescription(SessionDescription description) override
    {
        localDescription = description;
        co_return;
    }
    QCoro::Task<> setRemoteDescription(SessionDescription description) override
    {
        if (description.sdp.isEmpty())
            throw MediaError("empty SDP");
        remoteDescription = description;
        co_return;
    }
    QCoro::Task<> addIceCandidate(IceCandidate candidate) override
    {
        candidates.append(candidate);
        co_return;
    }
    IceConnectionState iceConnectionState() const override { return IceConnectionState::New; }
    void close() override
    {
        closed = true;
        const auto isClosed = [](const auto &channel) { return channel->closed; };
        channelsClosedFirst =
            std::all_of(peerChannels.begin(), peerChannels.end(), isClosed) && (!ownChannel || ownChannel->closed);
    }

    void openPeerChannel(const std::shared_ptr<FakeDataChannel> &channel)
    {
        peerChannels.append(channel);
        emit dataChannel(channel);
    }
    void reportIce(IceConnectionState state) { emit iceConnectionStateChange(state); }

    RtcConfiguration configuration;
    DataChannelInit channelInit;
    std::shared_ptr<FakeDataChannel> ownChannel;
    QList<std::shared_ptr<FakeDataChannel>> peerChannels;
    QList<std::shared_ptr<FakeRtpSender>> senders;
    QStringList addedStreams;
    std::optional<SessionDescription> localDescription;
    std::optional<SessionDescription> remoteDescription;
    QList<IceCandidate> candidates;
    bool failOffer = false;
    bool closed = false;
    bool channelsClosedFirst = false;  // every channel was closed when the connection closed
};

}  // namespace zarvo::rtc::test
