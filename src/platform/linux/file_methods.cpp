// Files received from the viewer.
#include "core/deployment_settings.h"
#include "core/log.h"
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "received_file_writer.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

namespace zarvo {

namespace {

// Answers the number of bytes written, -1 on failure (printed with its reason).
QCoro::Task<QVariant> writeFile(QVariantMap arguments)
{
    const QString requested = textArgument(arguments, QStringLiteral("filename"));
    const QVariant file = arguments.value(QStringLiteral("file"));
    if (file.typeId() != QMetaType::QByteArray)
        throw NativeError(QStringLiteral("argument file must be bytes"));
    const QString name = safeFileName(requested);
    if (name.isEmpty()) {
        zarvoPrint(QStringLiteral("writeFile"), QStringLiteral("refusing the file name \"%1\"").arg(requested));
        co_return -1;
    }
    const DesktopUser user = co_await findDesktopUser();
    const WriteOutcome outcome = co_await QtConcurrent::run(writeReceivedFile, user, name, file.toByteArray(),
                                                            DeploymentSettings::instance().fileFreeSpaceFloor());
    if (outcome.bytes < 0) {
        zarvoPrint(QStringLiteral("writeFile"), outcome.error);
        co_return -1;
    }
    zarvoPrint(QStringLiteral("writeFile"), QStringLiteral("saved ") + outcome.path);
    co_return int(std::min<qint64>(outcome.bytes, INT_MAX));
}

}  // namespace

void addFileMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("writeFile"), writeFile);
}

}  // namespace zarvo
