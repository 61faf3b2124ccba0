#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>

namespace zarvo {

class Controller;

// The server requests of the window (UI process only): the advertisement configuration at start, the
// version check and the global messages when home opens, and the click records. Failures never block a
// screen: they are printed and, for the version check and the messages, toasted.
class HomeRequests : public QObject {
    Q_OBJECT
public:
    static constexpr int kToastMs = 1000;

    explicit HomeRequests(Controller &store, QObject *parent = nullptr);

    QCoro::Task<> fetchAdConfig();
    QCoro::Task<> checkVersion();
    QCoro::Task<> fetchGlobalMessages();
    // One click record {type: "ad-click", uuid, field_a, field_b, field_c}; failures printed.
    QCoro::Task<> recordClick(QVariant fieldA, QVariant fieldB, QVariant fieldC);

signals:
    void toastRequested(const QString &text, int durationMs);
    void updateDialogRequested();
    void messageCenterRequested();

private:
    Controller &m_store;
};

}  // namespace zarvo
