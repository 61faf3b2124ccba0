#pragma once

#include "session/remote_peer.h"

#include <QList>

namespace zarvo {

// A live session stand-in: records what is sent on its channel and whether it was closed.
class FakePeer final : public RemotePeer {
public:
    FakePeer(QString receiver, QString remoteDeskUserUuid, bool open = true)
        : m_receiver(std::move(receiver)), m_remote(std::move(remoteDeskUserUuid)), m_open(open)
    {
    }

    QString remoteDeskUserUuid() const override { return m_remote; }
    QString receiver() const override { return m_receiver; }
    bool dataChannelOpen() const override { return m_open; }
    void handleDataChannelSend(const QString &msgType, const QString &, const Json &data) override
    {
        sent.append({msgType, data});
    }
    void close() override { ++closed; }
    // Media-less: no offer, and the viewer's answer and candidates are refused.
    QCoro::Task<std::optional<rtc::SessionDescription>> handleOffer(double) override { co_return std::nullopt; }
    QCoro::Task<bool> handleAnswer(QString, double) override { co_return false; }
    QCoro::Task<bool> handleAddIceCandidate(rtc::IceCandidate) override { co_return false; }

    QList<std::pair<QString, Json>> sent;
    int closed = 0;

private:
    QString m_receiver;
    QString m_remote;
    bool m_open;
};

}  // namespace zarvo
