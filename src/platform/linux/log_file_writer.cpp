#include "log_file_writer.h"

#include "core/state_folder.h"
#include "linux_desktop_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zarvo {

LogFileWriter::LogFileWriter(QString path, qint64 maxBytes, int keep)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_keep(keep), m_thread([this] { run(); })
{
}

LogFileWriter::~LogFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

QString LogFileWriter::defaultPath()
{
    return stateFolder() + QStringLiteral("/zarvodesk.log");
}

void LogFileWriter::append(const QString &line)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(line);
    }
    m_wake.notify_one();
}

void LogFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_writing; });
}

void LogFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty() && m_stopping)
            return;
        std::deque<QString> batch;
        batch.swap(m_pending);
        m_writing = true;
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

void LogFileWriter::writeBatch(const std::deque<QString> &lines)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (QFileInfo(m_path).size() > m_maxBytes)
        rotate();
    QFile file(m_path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;  // nowhere to report a failing log; the console still has every line
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\n");
    }
}

void LogFileWriter::rotate()
{
    QFile::remove(m_path + QLatin1Char('.') + QString::number(m_keep));
    for (int index = m_keep - 1; index >= 1; --index)
        QFile::rename(m_path + QLatin1Char('.') + QString::number(index),
                      m_path + QLatin1Char('.') + QString::number(index + 1));
    QFile::rename(m_path, m_path + QStringLiteral(".1"));
}

namespace {

LogFileWriter &processLogFile()
{
    static LogFileWriter writer(LogFileWriter::defaultPath(), qint64{5} * 1024 * 1024, 3);
    return writer;
}

QCoro::Task<QVariant> writeLog(QVariantMap arguments)
{
    processLogFile().append(arguments.value(QStringLiteral("str")).toString());
    co_return QVariant();
}

}  // namespace

void addLogFileMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("writeLog"), writeLog);
}

}  // namespace zarvo
