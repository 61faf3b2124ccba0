#pragma once

#include "browser_driver.h"

#include <QList>
#include <QString>

namespace zarvo::bench {

// The first baseline: Chromium itself sharing an X display's whole screen (getDisplayMedia, the
// source picked by the browser) over WebRTC on loopback to a page in the viewer's browser, which
// notes colour changes as the viewer page does. It sends as the agent does (codec, frame rate,
// maximum bitrate: pages/share.html) and the receiving page keeps no jitter buffer beyond need. The
// sharing browser is a windowed Chromium that the desktop's user runs on that desktop (its X server
// shares its memory with the user's programs only); its window is small and in a corner.
class ChromiumShare {
public:
    ChromiumShare(const test::UserDesktop &desktop, rtc::test::BrowserDriver &viewerBrowser);

    bool running() const { return m_sharer.running(); }
    // Opens one more receiving page, over a peer connection of its own (the first starts sharing);
    // answers it once frames show, or -1 (sharing stopped).
    int start();
    // How the latest page's stream is sent, as the sender's statistics say ({codec, encoder,
    // contentType, degradationPreference}; null before it sends).
    Json sending();
    // Stops sharing and closes the receiving pages.
    void stop();
    // The sharing browser's processes.
    QList<qint64> senderPids() const;
    QString log() const { return m_sharer.log(); }

private:
    rtc::test::BrowserDriver m_sharer;
    rtc::test::BrowserDriver &m_viewer;
    int m_sharePage = -1;
    QList<int> m_receivePages;
};

}  // namespace zarvo::bench
