// webrtcbin's data channel as the agent wraps it, its messages raised as webrtcbin raises them on its
// own thread.
#include "rtc/gst_elements.h"
#include "rtc/inbound_backlog.h"
#include "rtc/webrtcbin_data_channel.h"
#include "test_environment.h"
#include "wait.h"

#include <thread>

namespace zarvo::rtc {
namespace {

using namespace std::chrono_literals;

class WebrtcbinDataChannelTest : public zarvo::test::AgentTest {
protected:
    WebrtcbinDataChannelTest()
    {
        gst_element_set_state(webrtcbin.get(), GST_STATE_READY);  // a closed webrtcbin makes no channels
        g_signal_emit_by_name(webrtcbin.get(), "create-data-channel", "commands", nullptr, &raw);
        channel = WebrtcbinDataChannel::create(GObjectRef<GstWebRTCDataChannel>::adopt(raw));
        QObject::connect(channel.get(), &DataChannel::message,
                         [this](const DataChannelMessage &message) { received.append(message.data); });
    }
    ~WebrtcbinDataChannelTest() override
    {
        channel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gst_element_set_state(webrtcbin.get(), GST_STATE_NULL);
    }

    // `count` messages as webrtcbin's thread hands them over, none taken by the loop meanwhile.
    void raise(int count)
    {
        std::thread webrtcbinThread([&] {
            for (int i = 0; i < count; ++i)
                g_signal_emit_by_name(raw, "on-message-string", std::to_string(i).c_str());
        });
        webrtcbinThread.join();
    }

    GObjectRef<GstElement> webrtcbin = GObjectRef<GstElement>::adopt(makeElement("webrtcbin"));
    GstWebRTCDataChannel *raw = nullptr;  // owned by `channel`
    std::shared_ptr<WebrtcbinDataChannel> channel;
    QByteArrayList received;
};

TEST_F(WebrtcbinDataChannelTest, MessagesReachTheLoopInTheirOrder)
{
    raise(1000);
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1000; }, 10s)) << received.size();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(received[i], QByteArray::number(i));
}

TEST_F(WebrtcbinDataChannelTest, APeerFarAheadOfTheLoopIsCutOffWithATrace)
{
    raise(int(InboundBacklog::kBound.messages) + 10);
    ASSERT_TRUE(test::waitUntil([&] { return consoleHas("dataChannel backlog over its bound"); }, 10s));
    EXPECT_TRUE(consoleHas(QStringLiteral("%1 messages").arg(InboundBacklog::kBound.messages + 1)));
    // The backlog was dropped, and nothing the peer sent after reaches the loop.
    raise(10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
}

}  // namespace
}  // namespace zarvo::rtc
