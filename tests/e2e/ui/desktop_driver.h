#pragma once

#include <QColor>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace zarvo::test {

// Drives an X display the way a person would, from this test process (which holds the display's
// cookie): finds windows, clicks, types, and looks at the screen.
class DesktopDriver {
public:
    explicit DesktopDriver(QString display) : m_display(std::move(display)) {}

    QString display() const { return m_display; }
    // The geometry of the first viewable window whose name is `title` (empty when there is none).
    QRect visibleWindow(const QString &title) const;
    // Whether a window manager has announced itself on the root window (EWMH).
    bool windowManagerRuns() const;
    // Puts the windows no window manager manages (the scene's coloured areas) at the bottom of the
    // stack, below the managed ones, as a desktop's background is.
    void lowerUnmanagedWindows() const;
    // The geometry of the first window whose WM_CLASS instance name is `instance`.
    QRect windowOfInstance(const QString &instance) const;
    void click(QPoint where, int button = 1) const;
    void key(const QString &keys) const;
    void type(const QString &text) const;
    // What the clipboard holds, read back with xclip as another program would paste it.
    QString clipboard() const;
    // The screen (a null image when the display cannot be read); with `region`, only that part is read
    // (faster), the rest of the picture left black.
    QImage grab(QRect region = {}) const;
    // Runs xdotool with `arguments` on this display; answers its output.
    QString xdotool(const QStringList &arguments) const;

private:
    QString run(const QString &program, const QStringList &arguments) const;
    QRect geometryOf(const QStringList &search) const;

    QString m_display;
};

// How many pixels of `area` are within `tolerance` of `colour` (each channel).
int pixelsNear(const QImage &image, QRect area, QColor colour, int tolerance = 8);
// The bounds of those pixels (empty when there are none).
QRect boundsNear(const QImage &image, QRect area, QColor colour, int tolerance = 8);
// The mean brightness (0..255) of `area`.
double brightness(const QImage &image, QRect area);

}  // namespace zarvo::test
