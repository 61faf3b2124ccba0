#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

struct _XDisplay;

namespace zarvo::test {

struct X11Window {
    QString name;
    QRect geometry;
    bool mapped = false;
};

// The top-level windows of an X display and screenshots of it, straight through Xlib.
class X11Probe {
public:
    explicit X11Probe(const QString &display);
    ~X11Probe();
    X11Probe(const X11Probe &) = delete;
    X11Probe &operator=(const X11Probe &) = delete;

    bool connected() const { return m_display != nullptr; }
    QList<X11Window> topLevelWindows() const;
    QImage screenshot() const;

private:
    ::_XDisplay *m_display = nullptr;
};

}  // namespace zarvo::test
