#pragma once

#include "rtc/data_channel.h"

#include <QStringList>

namespace zarvo::rtc {

// A channel whose state the test sets; records what is sent while it is open.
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

}  // namespace zarvo::rtc
