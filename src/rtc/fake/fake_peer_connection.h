#pragma once

#include "fake_data_channel.h"
#include "fake_rtp_sender.h"
#include "rtc/peer_connection.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace zarvo::rtc {

// A peer connection that records what is asked of it: its channels, tracks, descriptions and
// candidates. The test opens the remote side's channels and reports ICE states.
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

}  // namespace zarvo::rtc
