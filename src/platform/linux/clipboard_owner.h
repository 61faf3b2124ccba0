#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

struct _XDisplay;
union _XEvent;

namespace zarvo {

struct DesktopContext;
class X11EventSubscription;

// Puts text on the session's CLIPBOARD and PRIMARY selections and keeps serving it to other clients
// (UTF8_STRING, STRING, TEXT, TARGETS) for as long as it stays the owner. An X selection
// lives only as long as its owner: this object is that owner.
class ClipboardOwner {
public:
    explicit ClipboardOwner(std::shared_ptr<DesktopContext> desktop);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    // Throws NativeError when the text cannot be offered (too large, or the server refuses).
    QCoro::Task<> setText(QString text);

private:
    void ensureWindow(_XDisplay *display);
    unsigned long serverTime(_XDisplay *display);
    void handle(_XEvent &event);
    void answer(_XEvent &request);
    bool offer(_XDisplay *display, unsigned long requestor, unsigned long target, unsigned long property);

    std::shared_ptr<DesktopContext> m_desktop;
    std::unique_ptr<X11EventSubscription> m_events;
    unsigned long m_window = 0;
    quint64 m_generation = 0;
    QString m_text;
    unsigned long m_ownedSince = 0;
    int m_selectionsOwned = 0;
};

}  // namespace zarvo
