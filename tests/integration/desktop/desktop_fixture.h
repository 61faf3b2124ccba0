#pragma once

#include "platform/linux/linux_desktop_channel.h"
#include "test_environment.h"
#include "wait.h"
#include "xvfb_display.h"

#include <QList>
#include <QPoint>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test {

// The Linux native side on a private Xvfb of the given size (and server arguments), as this process's own
// DISPLAY. Records the native events it sends.
class DesktopTest : public testing::Test {
protected:
    explicit DesktopTest(int width = 1280, int height = 800, const QStringList &serverArguments = {});
    ~DesktopTest() override;

    void SetUp() override;

    LinuxDesktopChannel &channel() { return *m_channel; }
    const QString &displayName() const { return m_displayName; }
    const QList<QVariantMap> &events() const { return m_events; }
    // Stops the X server under the running channel, and keeps its display number taken so that a test
    // starting beside this one cannot get a server there.
    void stopServer();

    // Runs xrandr against the display; answers whether it succeeded.
    bool xrandr(const QStringList &arguments);
    // Where the pointer is, as another client sees it.
    QPoint pointerPosition();

private:
    std::unique_ptr<XvfbDisplay> m_xvfb;
    QString m_displayName;
    std::unique_ptr<ScopedEnv> m_display;
    std::unique_ptr<LinuxDesktopChannel> m_channel;
    QList<QVariantMap> m_events;
};

// A 3840x1080 screen whose real monitor is declared over its left half: the right half is room for
// virtual displays.
class WideDesktopTest : public DesktopTest {
protected:
    WideDesktopTest() : DesktopTest(3840, 1080) {}
    void SetUp() override;
};

}  // namespace zarvo::test
