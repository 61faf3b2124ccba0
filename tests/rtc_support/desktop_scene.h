#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QVariantList>

#include <memory>

namespace zarvo::rtc::test {

// Coloured areas on a test X display: each area is an override-redirect window filled with one
// colour, so a captured picture of a region is known. Also splits the screen into RandR monitors.
class DesktopScene {
public:
    explicit DesktopScene(const QString &displayName);
    ~DesktopScene();
    DesktopScene(const DesktopScene &) = delete;
    DesktopScene &operator=(const DesktopScene &) = delete;

    bool ok() const;
    // Adds an area (returns its index) or recolours and raises one; colours are 0xRRGGBB. Flushed and synced.
    int addArea(const QRect &rect, unsigned rgb);
    void fill(int area, unsigned rgb);

    // Splits the root window into RandR monitors side by side (xrandr --setmonitor), the first primary.
    bool splitIntoMonitors(const QList<QRect> &monitors);
    // The monitors as the platform reports them: {id, size {width, height}, origin {x, y}, scale}.
    QVariantList monitorList() const;

private:
    struct X;
    std::unique_ptr<X> m_x;
    QString m_displayName;
};

}  // namespace zarvo::rtc::test
