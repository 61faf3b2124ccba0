#include "status_file.h"

#include "core/controller.h"
#include "core/json.h"
#include "core/log.h"
#include "core/state_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace zarvo {

namespace {

constexpr int kStartTimeField = 22;  // of /proc/<pid>/stat, counted from 1

ServiceStatus statusOf(const Controller &store)
{
    ServiceStatus status;
    status.pid = QCoreApplication::applicationPid();
    status.processStart = processStartTicks(status.pid).value_or(0);
    bool portGiven = false;
    const int port = store.args.get().value(QStringLiteral("wsPort")).toString().toInt(&portGiven);
    status.bridgePort = portGiven ? port : -1;
    status.socketStatus = store.socketStatus.get();
    status.socketId = store.socketId.get();
    const QVariantMap sessions = store.showRtcMap.get();
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it)
        status.sessions.insert(it.key(), it.value().toMap().value(QStringLiteral("remoteDeskUserUuid")).toString());
    return status;
}

// The account's home; a root service under systemd has no HOME, and sudo sets HOME from the same entry.
// Removes the file only when this process wrote it (a newer service may have taken it over).
void removeOwnStatusFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<ServiceStatus> status = parseServiceStatus(file.readAll());
    file.close();
    if (status && status->pid == QCoreApplication::applicationPid())
        QFile::remove(path);
}

void publish(const Controller &store, const QString &path)
{
    const QString error = writeServiceStatus(path, statusOf(store));
    if (!error.isEmpty())
        insertLog(QStringLiteral("statusFile ") + error, {.err = true, .file = true});
}

}  // namespace

QString serviceStatusPath()
{
    return stateFolder() + QStringLiteral("/status.json");
}

QByteArray serviceStatusJson(const ServiceStatus &status)
{
    Json sessions = Json::object();
    for (auto it = status.sessions.cbegin(); it != status.sessions.cend(); ++it)
        sessions[toStd(it.key())] = toStd(it.value());
    const Json object{{"pid", status.pid},
                      {"processStart", status.processStart},
                      {"bridgePort", status.bridgePort},
                      {"socketStatus", toStd(status.socketStatus)},
                      {"socketId", toStd(status.socketId)},
                      {"sessions", sessions}};
    return QByteArray::fromStdString(object.dump(2)) + '\n';
}

std::optional<ServiceStatus> parseServiceStatus(const QByteArray &text)
{
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    try {
        ServiceStatus status;
        status.pid = parsed.at("pid").get<qint64>();
        status.processStart = parsed.at("processStart").get<quint64>();
        status.bridgePort = parsed.at("bridgePort").get<int>();
        status.socketStatus = toQString(parsed.at("socketStatus"));
        status.socketId = toQString(parsed.at("socketId"));
        const Json &sessions = parsed.at("sessions");
        for (const auto &[socketId, deviceCode] : sessions.items())
            status.sessions.insert(QString::fromStdString(socketId), toQString(deviceCode));
        if (status.pid <= 0 || !sessions.is_object())
            return std::nullopt;
        return status;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

QString writeServiceStatus(const QString &path, const ServiceStatus &status)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of ") + path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(serviceStatusJson(status));
    if (!file.commit())
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return {};
}

std::optional<quint64> processStartTicks(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name (field 2) is in parentheses and may hold spaces or parentheses itself.
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype index = kStartTimeField - 3;  // the fields after the name start at field 3
    if (fields.size() <= index)
        return std::nullopt;
    bool valid = false;
    const quint64 ticks = fields.at(index).toULongLong(&valid);
    return valid ? std::optional<quint64>(ticks) : std::nullopt;
}

bool writerAlive(const ServiceStatus &status)
{
    const std::optional<quint64> start = processStartTicks(status.pid);
    return start && *start == status.processStart;
}

Subscription publishServiceStatus(Controller &store, QString path)
{
    auto watchers = std::make_shared<std::vector<Subscription>>();
    const auto update = [&store, path](const auto &) { publish(store, path); };
    watchers->push_back(store.socketStatus.watch(update));
    watchers->push_back(store.socketId.watch(update));
    watchers->push_back(store.showRtcMap.watch(update));
    publish(store, path);
    return Subscription([watchers, path] {
        watchers->clear();
        removeOwnStatusFile(path);
    });
}

}  // namespace zarvo
