// Phone control belongs to phones: a desktop has none of it.
#include "linux_desktop_channel.h"

namespace zarvo {

void addPhoneMethods(NativeMethods &methods)
{
    const QStringList names{QStringLiteral("phoneMouseDown"),       QStringLiteral("phoneMouseUp"),
                            QStringLiteral("phoneMouseMove"),       QStringLiteral("phoneMenuButton"),
                            QStringLiteral("phoneHomeButton"),      QStringLiteral("phoneBackButton"),
                            QStringLiteral("phoneVolumeShow"),      QStringLiteral("phoneVolumeDown"),
                            QStringLiteral("phoneVolumeUp"),        QStringLiteral("phoneShowGlobalMask"),
                            QStringLiteral("phoneRemoveGlobalMask")};
    for (const QString &name : names) {
        methods.insert(name, [name](QVariantMap) -> QCoro::Task<QVariant> {
            throw NativeError(name + QStringLiteral(" is not supported on this platform"));
        });
    }
}

}  // namespace zarvo
