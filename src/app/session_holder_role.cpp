#include "session_holder_role.h"

#include "core/log.h"
#include "platform/linux/wayland/session_holder.h"
#include "process_role.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>

namespace zarvo {

namespace {

bool isPacketSocket(int fd)
{
    int type = 0;
    socklen_t length = sizeof(type);
    return fd > 2 && ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET;
}

}  // namespace

std::optional<int> sessionHolderChannel(int argc, char *argv[])
{
    const size_t prefix = std::strlen(kSessionHolderArgument);
    for (int index = 1; index < argc; ++index) {
        if (std::strncmp(argv[index], kSessionHolderArgument, prefix) != 0)
            continue;
        try {
            return parseArgumentInteger(QStringLiteral("waylandSessionHolder"),
                                        QString::fromLocal8Bit(argv[index] + prefix));
        } catch (const std::invalid_argument &) {
            return -1;  // refused as no socket of ours
        }
    }
    return std::nullopt;
}

int runSessionHolder(int argc, char *argv[], int channel)
{
    // A reader of the clipboard that goes away mid-transfer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    if (!isPacketSocket(channel)) {
        zarvoPrint(QStringLiteral("session holder"),
                   QStringLiteral("descriptor %1 is not the service's socket").arg(channel));
        return 2;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        zarvoPrint(QStringLiteral("session holder: no session bus"), bus.lastError().message());
        return 1;
    }
    wayland::SessionHolder holder(UniqueFd(channel), bus, wayland::sessionPipeWireSocket());
    QObject::connect(&holder, &wayland::SessionHolder::finished, &app, [](int code) { QCoreApplication::exit(code); });
    QTimer::singleShot(0, &holder, [&holder] { holder.start(); });
    return QCoreApplication::exec();
}

}  // namespace zarvo
