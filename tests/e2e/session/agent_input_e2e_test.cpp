#include "agent_session_fixture.h"
#include "recording_window.h"
#include "wait.h"
#include "x_pointer.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <X11/Xlib.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

bool anyKeyDown(Display *display)
{
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char bits) { return bits != 0; });
}

// The viewer drives this desktop through the whole agent: an application window on the right
// monitor (the agent's own window opens on the left one) records what arrives.
class AgentInputTest : public AgentSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AgentSessionTest::SetUp());
        window = std::make_unique<test::RecordingWindow>(stage.displayName(), QRect(1060, 200, 600, 400));
        page = openViewer("screens=0,1");
        ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk && Array.isArray(zarvo.screenInfo)", 40s))
            << diagnostics(page);
    }
    Json run(const QString &script) { return stage.browser->eval(page, script); }
    // The clipboard as the desktop's user's own programs see it.
    QString clipboard() const { return stage.userDesktop->outputAsUser("xclip", {"-selection", "clipboard", "-o"}); }

    int page = -1;
    std::unique_ptr<test::RecordingWindow> window;
};

TEST_F(AgentInputTest, PointerKeysClipboardAndFilesReachTheDesktop)
{
    // Screen records name each video's stream and monitor.
    const Json screens = run("return zarvo.screenInfo;");
    ASSERT_EQ(screens.size(), 2u) << screens.dump();
    EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.screenInfo.every(s => s.streamid in zarvo.screens)"))
        << screens.dump() << run("return Object.keys(zarvo.screens);").dump();

    // The middle of the window on the right monitor (960 x 1080 from x 960), then a click.
    run("return zarvo.moveTo(zarvo.screenInfo[1].screenid, 400 / 960, 400 / 1080) && zarvo.click();");
    const QString display = stage.displayName();
    EXPECT_TRUE(test::waitUntil([&] { return test::pointerPosition(display) == QPoint(1360, 400); }))
        << test::pointerPosition(display).x() << "," << test::pointerPosition(display).y();
    EXPECT_TRUE(window->waitForButtons(1));

    run("return zarvo.typeKeys(['KeyZ', 'KeyA', 'KeyR', 'KeyV', 'KeyO'].map(k => zarvo.keyCodes.get(k)));");
    EXPECT_TRUE(window->waitForText("zarvo")) << window->typedText().toStdString();

    run("return zarvo.copy('from the viewer ✓');");
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == "from the viewer ✓"; }))
        << clipboard().toStdString() << device->output().right(3000).toStdString();
    // A phone viewer's clipboard text goes the service's own way to the same clipboard.
    run("return zarvo.send('remoteCmd', {type: 'phoneClipboard', txt: 'from a phone ✓'});");
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == "from a phone ✓"; }))
        << clipboard().toStdString() << device->output().right(3000).toStdString();

    // Received files are the desktop user's, in that user's download folder.
    run("return zarvo.sendFile('../report.txt', 'x'.repeat(40000) + 'end');");
    const QString received = stage.userDesktop->user().home() + "/Downloads/report.txt";
    EXPECT_TRUE(test::waitUntil([&] { return QFile(received).size() == 40003; }, 10s))
        << device->output().right(3000).toStdString();
    EXPECT_EQ(QFileInfo(received).ownerId(), stage.userDesktop->user().uid());

    // A delay test is answered on the agent's channel.
    run("return zarvo.send('delayTest', {id: 7});");
    EXPECT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 7)"));
}

// Whoever can read the journal or the log files must not recover what the viewer typed or pasted.
TEST_F(AgentInputTest, WhatTheViewerTypesPastesAndSendsIsInNoLog)
{
    const QString typed = QStringLiteral("qzxjwk");
    const QString pasted = QStringLiteral("Tr0ub4dor&3-horse");
    run("return zarvo.typeKeys(['KeyQ', 'KeyZ', 'KeyX', 'KeyJ', 'KeyW', 'KeyK'].map(k => zarvo.keyCodes.get(k)));");
    ASSERT_TRUE(window->waitForText(typed)) << window->typedText().toStdString();
    window->clear();
    run(QStringLiteral("return zarvo.paste('%1');").arg(pasted));
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == pasted; })) << clipboard().toStdString();
    // Ctrl+V reaches the window once the text is on the clipboard.
    EXPECT_TRUE(window->waitForKeys(2));
    EXPECT_TRUE(std::any_of(window->keys().begin(), window->keys().end(), [](const test::RecordedKey &key) {
        return key.keysym == "v" && (key.state & ControlMask) != 0;
    })) << window->keys().size();
    run("return zarvo.send('remoteCmd', {type: 'phoneClipboard', txt: 'phone-' + 'Tr0ub4dor&3-horse'});");
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == "phone-" + pasted; })) << clipboard().toStdString();
    run("return zarvo.sendFile('notes.txt', 'contents: ' + 'Tr0ub4dor&3-horse');");
    const QString received = stage.userDesktop->user().home() + "/Downloads/notes.txt";
    EXPECT_TRUE(test::waitUntil([&] { return QFile(received).size() == 27; }, 10s));

    // The service's console (the UI process's is forwarded into it) and every log file of both.
    QString everything = device->output() + device->service().logFile();
    int uiLogFiles = 0;
    QDirIterator files(stage.userDesktop->user().home(), {"zarvodesk.log*"}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        everything += QString::fromUtf8(file.readAll());
        ++uiLogFiles;
    }
    EXPECT_GE(uiLogFiles, 1) << "the UI process keeps a log file in its user's state folder";
    ASSERT_TRUE(everything.contains("剪贴板和粘贴")) << "the commands were logged";
    // A key is logged as a code, so no key list may show either.
    for (const QString &secret : {typed, pasted, QStringLiteral("\"key\":")})
        EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
}

TEST_F(AgentInputTest, AHeightRequestScalesThePicturesAndKeysHeldAtTheEndAreReleased)
{
    run("return zarvo.send('changeResolutionRatio', {val: 540});");
    EXPECT_TRUE(screensShowing(page, 2, "480x540")) << diagnostics(page);

    // Shift goes down and the viewer leaves without letting it go.
    run("return zarvo.pressKey([zarvo.keyCodes.get('ShiftLeft')]);");
    ASSERT_TRUE(test::waitUntil([&] { return anyKeyDown(window->display()); }));
    run("zarvo.leave(); return true;");
    EXPECT_TRUE(test::waitUntil([&] { return !anyKeyDown(window->display()); }, 10s));
}

}  // namespace
}  // namespace zarvo
