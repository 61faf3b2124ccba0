#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zarvo {

// Appends lines to a log file on its own thread, in the order they were handed over. When the file
// passes `maxBytes` it becomes <file>.1 (older copies shift up to <file>.<keep>).
class LogFileWriter {
public:
    LogFileWriter(QString path, qint64 maxBytes, int keep);
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    void append(const QString &line);
    // Waits until every line handed over so far is in the file.
    void flush();

    QString path() const { return m_path; }
    static QString defaultPath();

private:
    void run();
    void writeBatch(const std::deque<QString> &lines);
    void rotate();

    const QString m_path;
    const qint64 m_maxBytes;
    const int m_keep;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QString> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace zarvo
