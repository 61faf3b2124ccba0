#include "native_calls.h"

#include "core/async.h"
#include "core/log.h"
#include "platform/native_error.h"

#include <chrono>

namespace zarvo {

namespace {

constexpr std::chrono::seconds kNativeLimit(5);

QCoro::Task<> unobserved(QCoro::Task<> call)
{
    try {
        co_await std::move(call);
    } catch (...) {
    }
}

}  // namespace

void issue(QCoro::Task<> call)
{
    unobserved(std::move(call));
}

QCoro::Task<> awaitNative(QCoro::Task<> call, QString name)
{
    try {
        co_await withTimeLimit(std::move(call), kNativeLimit, name);
    } catch (const NativeError &error) {
        zarvoPrint(nativeErrorLine(name, error));
    }
}

}  // namespace zarvo
