// The desktop user's sound server goes away while a viewer watches.
#include "agent_session_fixture.h"
#include "wait.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

class SoundFaultTest : public AgentSessionTest {
protected:
    qint64 soundPacketsOn(int page)
    {
        return stage.browser->eval(page, "return (await zarvo.stats()).audio?.packetsReceived ?? 0;").get<qint64>();
    }
};

// The agent carries on with the picture alone and says why; a later viewer gets the picture alone.
TEST_F(SoundFaultTest, AGoneSoundServerLeavesThePictureAndIsTraced)
{
    const int page = openViewer(QStringLiteral("screens=0"));
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk && zarvo.audioTracks === 1", 40s))
        << diagnostics(page);
    const qint64 packets = soundPacketsOn(page);
    ASSERT_TRUE(test::waitUntil([&] { return soundPacketsOn(page) > packets + 50; }, 10s)) << diagnostics(page);

    stage.userDesktop->sound().kill();
    // The sound capture ends with the reason; the picture's capture does not.
    ASSERT_TRUE(
        test::waitUntil([&] { return device->countInOutput(QStringLiteral("capture error --- audio")) > 0; }, 10s))
        << device->output().right(5000).toStdString();
    EXPECT_EQ(device->countInOutput(QStringLiteral("capture error")), 1) << device->output().right(5000).toStdString();
    EXPECT_TRUE(picturesGoOn(page)) << diagnostics(page);
    // The channel still answers.
    stage.browser->eval(page, "return zarvo.send('delayTest', {id: 5});");
    EXPECT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 5)"))
        << diagnostics(page);
    ASSERT_TRUE(device->service().running());

    stage.browser->eval(page, "zarvo.leave(); return true;");
    const int next = openViewer(QStringLiteral("screens=0"));
    ASSERT_TRUE(screensShowing(next, 1, "960x1080")) << diagnostics(next);
    EXPECT_EQ(stage.browser->eval(next, "return zarvo.audioTracks;"), 0) << diagnostics(next);
    EXPECT_TRUE(device->output().contains(QStringLiteral("handleStream catch"))) << diagnostics(next);
}

}  // namespace
}  // namespace zarvo
