#include "async.h"

#include "log.h"

namespace zarvo {

namespace {
QCoro::Task<> guard(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("unhandled error"), QString::fromUtf8(error.what()));
    }
}
}  // namespace

void detach(QCoro::Task<> task)
{
    guard(std::move(task));
}

}  // namespace zarvo
