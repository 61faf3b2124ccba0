#pragma once

#include <QObject>

#include <functional>

namespace zarvo {

class Controller;

// The three lines a user passes on so that someone can connect to this device.
QString invitationText(const QString &deviceCode, const QString &password);

// The connect screen's own actions: copying the invitation and ending a viewer's session.
class ConnectActions : public QObject {
    Q_OBJECT
public:
    ConnectActions(Controller &store, std::function<void(const QString &)> send, QObject *parent = nullptr);

    // Puts the invitation, the password in clear, on the system clipboard.
    Q_INVOKABLE void copyInvitation();
    // "断开控制" of the session of the viewer with socket id `sender`; the service process ends it.
    Q_INVOKABLE void breakRemote(const QString &sender, const QString &remoteDeskUserUuid);

signals:
    void toastRequested(const QString &text, int durationMs);

private:
    Controller &m_store;
    std::function<void(const QString &)> m_send;
};

}  // namespace zarvo
