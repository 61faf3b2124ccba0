#pragma once

#include "clock.h"
#include "wake_signal.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zarvo {

// A native call that did not answer within its caller's limit. Distinct from the native side's own
// errors, which callers catch and print; a time-out goes on to the caller's caller.
class TimeLimitExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a task without waiting for it; an exception it ends with is printed, never lost silently.
void detach(QCoro::Task<> task);

namespace detail {

template <typename T>
struct Race {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    bool timedOut = false;
    WakeSignal signal;
};

template <typename T>
QCoro::Task<> runRacer(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            race->value = co_await std::move(task);
        }
    } catch (...) {
        race->error = std::current_exception();
    }
    if (!race->timedOut) {
        race->done = true;
        emit race->signal.fired();
    }
}

}  // namespace detail

// Waits at most `limit` for the task; throws TimeLimitExceeded when the limit passes first. The task
// itself runs on to its end; its late result is dropped.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, QString operation)
{
    auto race = std::make_shared<detail::Race<T>>();
    detail::runRacer<T>(std::move(task), race);
    if (!race->done) {
        Timer timer = Clock::instance().callAfter(limit, [race] {
            if (race->done)
                return;
            race->timedOut = true;
            emit race->signal.fired();
        });
        co_await NextWake(race->signal);
    }
    if (race->timedOut)
        throw TimeLimitExceeded(operation.toStdString() + " did not answer within " + std::to_string(limit.count()) +
                                " ms");
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*race->value);
}

}  // namespace zarvo
