#include "session_cleanup.h"

#include "core/async.h"
#include "core/log.h"
#include "rtc/pipeline_retirement.h"
#include "session_context.h"

namespace zarvo {

namespace {

constexpr int kDisplaysRemovedAfterASession = 8;

QCoro::Task<> printingFailure(QCoro::Task<> step)
{
    try {
        co_await std::move(step);
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
}

}  // namespace

QCoro::Task<> SessionCleanup::handleClose()
{
    try {
        DisplayControl &display = m_context.display;
        detach(display.changePrivacyScreen(0, QString(), QString()));
        detach(display.disableVisualEffects(false));
        if (m_context.rtcMap.empty()) {
            // Commands do not say which session sent them, so held input goes with the last one, and so
            // do the chunks of files not finished: no viewer is left to send their closing message. The
            // input first: a compositor's session goes with the capture.
            m_heldInput.releaseAll();
            rtc::releaseScreenStreams(m_context.screenStreams);
            m_context.fileChunks.clear();
        }
        for (int displayId = 0; displayId < kDisplaysRemovedAfterASession; ++displayId)
            detach(display.removeDisplay(displayId));
        display.virtualDisplayIds().clear();
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
    co_return;
}

QCoro::Task<> SessionCleanup::handleFinalClose()
{
    DisplayControl &display = m_context.display;
    m_heldInput.releaseAll();
    rtc::releaseScreenStreams(m_context.screenStreams);
    co_await printingFailure(display.changePrivacyScreen(0, QString(), QString()));
    co_await printingFailure(display.disableVisualEffects(false, true));
    for (int displayId = 0; displayId < kDisplaysRemovedAfterASession; ++displayId)
        co_await printingFailure(display.removeDisplay(displayId));
    display.virtualDisplayIds().clear();
    // The ended sessions' pipelines run on until their viewers have seen the channels close.
    co_await rtc::pipelinesRetired();
}

}  // namespace zarvo
