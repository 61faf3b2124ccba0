#pragma once

#include "core/wake_signal.h"
#include "platform/zarvo_simulator_platform.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <functional>
#include <variant>

namespace zarvo {

// A scripted stand-in for the native side: records every call in order, answers from a script (fixed
// values, sequences, errors, delays on the installed Clock) and can push events.
class FakePlatform final : public ZarvoSimulatorPlatform {
    Q_OBJECT
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };
    // A scripted outcome: a value, or a native error with this message.
    struct Failure {
        QString message;
    };
    using Answer = std::variant<QVariant, Failure>;

    // The user of the desktop session the fake serves (getDesktopSession).
    static constexpr qint64 kDesktopUid = 1000;

    FakePlatform();
    ~FakePlatform() override;

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override;

    // Every later call of `method` gets `answer`.
    void answer(const QString &method, const Answer &answer);
    // The next calls get these answers in turn; after them, the standing answer applies.
    void answerInTurn(const QString &method, QList<Answer> answers);
    // Calls of `method` wait this long (on the installed Clock) before answering.
    void delay(const QString &method, std::chrono::milliseconds delay);
    // Calls of `method` do not answer until releaseHungCalls() (or the fake's end), then fail.
    void hang(const QString &method);
    void releaseHungCalls() { emit m_release->fired(); }

    void pushEvent(const QVariantMap &event) { emit eventReceived(event); }

    const QList<Call> &calls() const { return m_calls; }
    QList<Call> callsOf(const QString &method) const;
    QStringList methodsCalled() const;
    void clearCalls() { m_calls.clear(); }

signals:
    void called(const QString &method);

private:
    Answer nextAnswer(const QString &method);

    QList<Call> m_calls;
    QHash<QString, Answer> m_standing;
    QHash<QString, QList<Answer>> m_queued;
    QHash<QString, std::chrono::milliseconds> m_delays;
    QSet<QString> m_hanging;
    // Outlives the fake, so that hung calls still wake (queued) after it is gone.
    std::shared_ptr<WakeSignal> m_release = std::make_shared<WakeSignal>();
};

}  // namespace zarvo
