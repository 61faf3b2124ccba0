#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace zarvo::test {

// Runs the event loop until `condition` holds or `timeout` passes; answers the condition's last value.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the event loop for about `duration`.
void pumpEvents(std::chrono::milliseconds duration);

namespace detail {
template <typename T>
struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, Outcome<T> &outcome, QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
    // A task that ended before the loop ran has no loop to end (and waking one costs a write).
    if (loop.isRunning())
        loop.quit();
}
}  // namespace detail

// Runs a task to its end on a nested event loop and answers its result (or throws its exception).
template <typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    detail::Outcome<T> outcome;
    auto settling = detail::settle<T>(std::move(task), outcome, loop);
    if (!outcome.done)
        loop.exec();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

}  // namespace zarvo::test
