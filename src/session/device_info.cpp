#include "device_info.h"

#include <QFile>
#include <QHostInfo>
#include <QRegularExpression>
#include <QThread>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace zarvo {

namespace {

QMap<QString, QString> osRelease()
{
    QMap<QString, QString> fields;
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        fields.insert(QString::fromUtf8(line.left(equals)), value);
    }
    return fields;
}

qint64 memoryMegabytes()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression total(QStringLiteral(R"(MemTotal:\s+(\d+)\s+kB)"));
    const auto match = total.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() / 1024 : 0;
}

QString readFirstLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
}

QString userName()
{
    const passwd *account = getpwuid(geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : qEnvironmentVariable("USER");
}

}  // namespace

Json readDeviceFacts()
{
    utsname kernel{};
    uname(&kernel);
    const auto os = osRelease();
    const auto text = [](const QString &value) { return value.toStdString(); };
    Json facts = Json::object();
    facts["computerName"] = text(QHostInfo::localHostName());
    facts["numberOfCores"] = QThread::idealThreadCount();
    facts["systemMemoryInMegabytes"] = memoryMegabytes();
    facts["userName"] = text(userName());
    facts["majorVersion"] = 0;
    facts["minorVersion"] = 0;
    facts["buildNumber"] = 0;
    facts["platformId"] = 0;
    facts["csdVersion"] = "";
    facts["servicePackMajor"] = 0;
    facts["servicePackMinor"] = 0;
    facts["suitMask"] = 0;
    facts["productType"] = 1;  // a workstation
    facts["reserved"] = 0;
    facts["buildLab"] = kernel.release;
    facts["buildLabEx"] = kernel.version;
    facts["displayVersion"] = text(os.value(QStringLiteral("VERSION_ID")));
    facts["editionId"] = text(os.value(QStringLiteral("ID")));
    facts["productId"] = text(os.value(QStringLiteral("VERSION_CODENAME")));
    facts["productName"] = text(os.value(QStringLiteral("PRETTY_NAME"), QStringLiteral("Linux")));
    facts["registeredOwner"] = "";
    facts["releaseId"] = text(os.value(QStringLiteral("VERSION")));
    facts["deviceId"] = text(readFirstLine(QStringLiteral("/etc/machine-id")));
    return facts;
}

QString windowsVersionName(qint64 buildNumber)
{
    if (buildNumber >= 22000)
        return QStringLiteral("11");
    if (buildNumber >= 10240)
        return QStringLiteral("10");
    if (buildNumber >= 9600)
        return QStringLiteral("8.1");
    if (buildNumber >= 9200)
        return QStringLiteral("8");
    if (buildNumber >= 7601)
        return QStringLiteral("7");
    if (buildNumber >= 6002)
        return QStringLiteral("vista");
    return QString();
}

Json getDeviceInfo(const Json &facts)
{
    const qint64 build = facts.value("buildNumber", 0);
    const std::string displayVersion = facts.value("displayVersion", std::string());
    Json info = Json::object();
    info["system"] = "windows_" + windowsVersionName(build).toStdString();
    info["brand"] = "windows-pc";
    info["name"] = displayVersion;
    info["model"] = displayVersion;
    info["version"] = facts.value("productName", std::string());
    info["json"] = facts;
    return info;
}

Json getDeviceInfo()
{
    return getDeviceInfo(readDeviceFacts());
}

}  // namespace zarvo
