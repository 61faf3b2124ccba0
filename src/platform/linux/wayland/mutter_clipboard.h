#pragma once

#include "core/lifetime_guard.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>

class QDBusMessage;

namespace zarvo::wayland {

// The session's clipboard through a started remote-desktop session: text offered here becomes the
// clipboard's content (the session owns the selection), and each application that pastes gets it
// through the compositor (SelectionTransfer, SelectionWrite, SelectionWriteDone). Event loop only;
// the writing itself runs on a worker, since an application reads at its own pace.
class MutterClipboard : public QObject {
    Q_OBJECT
public:
    MutterClipboard(QDBusConnection bus, QString sessionPath);
    ~MutterClipboard() override;

    // `text`: UTF-8.
    void offer(QByteArray text);

    // A reader that takes nothing for this long has its transfer ended.
    static constexpr std::chrono::seconds kStalledReader{5};

private slots:
    void onTransfer(const QDBusMessage &signal);

private:
    QCoro::Task<> answer(uint serial);
    void call(const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    QString m_sessionPath;
    QByteArray m_text;
    bool m_enabled = false;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
