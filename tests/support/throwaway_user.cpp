#include "throwaway_user.h"

#include "wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::test {

namespace {

constexpr int kNameInUse = 9;  // useradd's exit code

QString registryDir()
{
    return QDir::tempPath() + QStringLiteral("/zarvo-test-users");
}

QString claimPath(const QString &name)
{
    return registryDir() + QLatin1Char('/') + name + QStringLiteral(".claim");
}

QString baseTemplate()
{
    return QDir::tempPath() + QStringLiteral("/zarvo-user-");
}

// Holds a lock file for as long as it lives; blocks until it has it.
class FileLock {
public:
    explicit FileLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + path.toStdString());
    }
    ~FileLock() { ::close(m_fd); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd;
};

// An open claim file locked by this process, or -1 when another live process holds it.
int claim(const QString &name)
{
    const int fd = ::open(QFile::encodeName(claimPath(name)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

struct ToolResult {
    int exitCode = -1;
    QString output;
};

ToolResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not finish")};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

QList<qint64> processesOf(uint uid)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
        if (!numeric || !status.open(QIODevice::ReadOnly))
            continue;
        bool mine = false;
        bool zombie = false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("State:"))
                zombie = line.contains("zombie");
            if (line.startsWith("Uid:")) {
                const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
                mine = std::any_of(ids.begin(), ids.end(), [uid](const QByteArray &id) { return id.toUInt() == uid; });
            }
        }
        if (mine && !zombie)
            found.append(pid);
    }
    return found;
}

void killProcessesOf(uint uid)
{
    for (qint64 pid : processesOf(uid))
        ::kill(pid_t(pid), SIGKILL);
    waitUntil([uid] { return processesOf(uid).isEmpty(); });
}

struct Account {
    QString name;
    uint uid = 0;
    QString home;
};

// Removes an account: its processes, the account itself, and its temporary folder when it has one.
void removeAccount(const Account &account)
{
    if (account.uid != 0)
        killProcessesOf(account.uid);
    {
        const FileLock accounts(registryDir() + QStringLiteral("/accounts.lock"));
        runTool(QStringLiteral("userdel"), {QStringLiteral("--force"), account.name});
    }
    const QString base = QFileInfo(account.home).path();
    if (base.startsWith(baseTemplate()))
        QDir(base).removeRecursively();
    QFile::remove(claimPath(account.name));
}

// Accounts with the prefix whose claim no live process holds: left by a run that crashed.
QList<Account> staleAccounts()
{
    QList<Account> stale;
    setpwent();
    while (const passwd *entry = getpwent()) {
        const QString name = QString::fromLocal8Bit(entry->pw_name);
        if (!name.startsWith(QLatin1String(ThrowawayUser::kNamePrefix)))
            continue;
        const int fd = claim(name);
        if (fd < 0)
            continue;
        ::close(fd);
        stale.append({name, entry->pw_uid, QString::fromLocal8Bit(entry->pw_dir)});
    }
    endpwent();
    return stale;
}

}  // namespace

ThrowawayUser::ThrowawayUser() : m_base(baseTemplate() + QStringLiteral("XXXXXX"))
{
    QDir().mkpath(registryDir());
    for (const Account &account : staleAccounts())
        removeAccount(account);
    {
        const FileLock accounts(registryDir() + QStringLiteral("/accounts.lock"));
        for (int attempt = 0; attempt < 5 && m_name.isEmpty(); ++attempt) {
            const QString name =
                QLatin1String(kNamePrefix) +
                QString::number(QRandomGenerator::global()->bounded(0x1000000), 16).rightJustified(6, u'0');
            const int fd = claim(name);
            if (fd < 0)
                continue;
            const ToolResult made = runTool(QStringLiteral("useradd"),
                                            {QStringLiteral("--system"), QStringLiteral("--user-group"),
                                             QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), home(),
                                             QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name});
            if (made.exitCode == 0) {
                m_name = name;
                m_claim = fd;
                break;
            }
            ::close(fd);
            QFile::remove(claimPath(name));
            if (made.exitCode != kNameInUse)
                throw std::runtime_error("useradd failed: " + made.output.toStdString());
        }
    }
    if (m_name.isEmpty())
        throw std::runtime_error("no free account name");
    try {
        makeFolders();
    } catch (const std::exception &) {
        removeAccount({m_name, m_uid, home()});
        ::close(m_claim);
        throw;
    }
}

void ThrowawayUser::makeFolders()
{
    const passwd *account = getpwnam(m_name.toLocal8Bit().constData());
    if (!account)
        throw std::runtime_error("the account database does not know " + m_name.toStdString());
    m_uid = account->pw_uid;
    m_gid = account->pw_gid;
    // The user reaches its folders through the base, which it cannot list.
    QFile::setPermissions(m_base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ExeGroup | QFileDevice::ExeOther);
    for (const QString &folder : {home(), runtimeDir()}) {
        if (!QDir().mkdir(folder) || ::chown(QFile::encodeName(folder).constData(), m_uid, m_gid) != 0 ||
            ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
            throw std::runtime_error("cannot make " + folder.toStdString());
    }
}

ThrowawayUser::~ThrowawayUser()
{
    // Once the claim is let go, an account left here is removed by the next run's sweep of stale ones.
    try {
        removeAccount({m_name, m_uid, home()});
    } catch (const std::exception &error) {
        std::fprintf(stderr, "throwaway user %s not removed: %s\n", qPrintable(m_name), error.what());
    }
    ::close(m_claim);
}

QString ThrowawayUser::home() const
{
    return m_base.path() + QStringLiteral("/home");
}

QString ThrowawayUser::runtimeDir() const
{
    return m_base.path() + QStringLiteral("/runtime");
}

void ThrowawayUser::takeOwnership(const QString &path) const
{
    ::lchown(QFile::encodeName(path).constData(), m_uid, m_gid);
    QDirIterator entries(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        ::lchown(QFile::encodeName(entries.next()).constData(), m_uid, m_gid);
}

}  // namespace zarvo::test
