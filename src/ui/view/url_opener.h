#pragma once

#include <QObject>
#include <QString>

namespace zarvo {

// Opens web addresses in the user's browser through the native side. Only http and https addresses
// are opened: the addresses come from servers and messages, and another scheme (file:, a custom
// handler) could run or show something local. Any other address is offered as text to copy instead.
class UrlOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static bool canOpen(const QString &address);
    // Opens `address`, or asks for the tip dialog when it cannot be opened.
    Q_INVOKABLE void handleOpenUrl(const QString &address);
    // The tip dialog's text for an address that cannot be opened.
    static QString tipText(const QString &address);

signals:
    void tipRequested(const QString &message);
};

}  // namespace zarvo
