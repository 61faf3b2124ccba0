#include "fake_platform.h"

#include "core/clock.h"

namespace zarvo {

FakePlatform::FakePlatform()
{
    // Plain answers of a quiet desktop with one 1920x1080 monitor.
    m_standing = {
        {QStringLiteral("getWindowsCommandLineArgs"), QVariant(QVariantList())},
        {QStringLiteral("isUserAdministrator"), QVariant(false)},
        {QStringLiteral("isRunningAsSystem"), QVariant(false)},
        {QStringLiteral("registerService"), QVariant(true)},
        {QStringLiteral("launchApp"), QVariant(true)},
        {QStringLiteral("stopService"), QVariant(0)},
        {QStringLiteral("createDisplay"), QVariant(1)},
        {QStringLiteral("removeDisplay"), QVariant(true)},
        {QStringLiteral("initParsecVdd"), QVariant(true)},
        {QStringLiteral("writeFile"), QVariant(0)},
        {QStringLiteral("getDesktopSession"),
         QVariant(QVariantMap{{"display", ""}, {"user", "desk"}, {"uid", kDesktopUid}, {"type", "x11"}})},
        {QStringLiteral("getUserAccount"), QVariant(QVariantMap())},
        {QStringLiteral("getAllScreenResolutions"),
         QVariant(QVariantList{QVariantMap{{"id", 0},
                                           {"size", QVariantMap{{"width", 1920}, {"height", 1080}}},
                                           {"origin", QVariantMap{{"x", 0}, {"y", 0}}},
                                           {"scale", 1.0}}})},
    };
}

FakePlatform::~FakePlatform()
{
    releaseHungCalls();
}

void FakePlatform::answer(const QString &method, const Answer &answer)
{
    m_standing.insert(method, answer);
}

void FakePlatform::answerInTurn(const QString &method, QList<Answer> answers)
{
    m_queued[method].append(std::move(answers));
}

void FakePlatform::delay(const QString &method, std::chrono::milliseconds delay)
{
    m_delays.insert(method, delay);
}

void FakePlatform::hang(const QString &method)
{
    m_hanging.insert(method);
}

QList<FakePlatform::Call> FakePlatform::callsOf(const QString &method) const
{
    QList<Call> matching;
    for (const Call &call : m_calls) {
        if (call.method == method)
            matching.append(call);
    }
    return matching;
}

QStringList FakePlatform::methodsCalled() const
{
    QStringList methods;
    for (const Call &call : m_calls)
        methods.append(call.method);
    return methods;
}

FakePlatform::Answer FakePlatform::nextAnswer(const QString &method)
{
    auto queued = m_queued.find(method);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    return m_standing.value(method, QVariant());
}

QCoro::Task<QVariant> FakePlatform::invoke(QString method, QVariantMap arguments)
{
    m_calls.append({method, arguments});
    emit called(method);
    const Answer answer = nextAnswer(method);
    if (m_hanging.contains(method)) {
        const std::shared_ptr<WakeSignal> release = m_release;
        co_await NextWake(*release);
        throw NativeError(method + QStringLiteral(" was released without an answer"));
    }
    if (const auto delay = m_delays.find(method); delay != m_delays.end())
        co_await Clock::instance().sleep(*delay);
    if (const auto *failure = std::get_if<Failure>(&answer))
        throw NativeError(failure->message);
    co_return std::get<QVariant>(answer);
}

}  // namespace zarvo
