// The device account a desktop user keeps, for the service to tell whose account is online.
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "user_account.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace zarvo {

namespace {

// {deskUserUuid, deskUserPassword}, or an empty map when the user keeps no complete account.
QCoro::Task<QVariant> getUserAccount(QVariantMap arguments)
{
    const int uid = integerArgument(arguments, QStringLiteral("uid"));
    if (uid < 0)
        throw NativeError(QStringLiteral("argument uid must not be negative"));
    const StoredAccountRead read = co_await QtConcurrent::run(readStoredAccount, uid_t(uid));
    if (!read.error.isEmpty())
        throw NativeError(read.error);
    if (!read.account)
        co_return QVariantMap();
    co_return QVariantMap{{QStringLiteral("deskUserUuid"), read.account->deskUserUuid},
                          {QStringLiteral("deskUserPassword"), read.account->deskUserPassword}};
}

}  // namespace

void addAccountMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("getUserAccount"), getUserAccount);
}

}  // namespace zarvo
