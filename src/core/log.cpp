#include "log.h"

#include "async.h"
#include "clock.h"
#include "controller.h"
#include "date_time.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace zarvo {

namespace {

ConsoleSink &consoleSink()
{
    static ConsoleSink sink;
    return sink;
}

// A stamp has whole seconds, so each thread makes it once a second: turning a time into local time
// reads the time zone file every time (glibc's tzset), which cost more than the rest of a command.
// Kept without a destructor, so that lines printed while the process ends still find it.
QString now()
{
    struct Stamp {
        qint64 second = std::numeric_limits<qint64>::min();
        std::array<QChar, 32> text{};
        qsizetype size = 0;
    };
    thread_local Stamp stamp;
    const qint64 ms = Clock::instance().nowMs();
    const qint64 second = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    if (second != stamp.second) {
        QString text = formatDateTime(QDateTime::fromMSecsSinceEpoch(ms));
        if (text.size() > qsizetype(stamp.text.size()))
            return text;
        std::copy(text.cbegin(), text.cend(), stamp.text.begin());
        stamp.size = text.size();
        stamp.second = second;
    }
    return QString(stamp.text.data(), stamp.size);
}

LogFileWriter &logFileWriter()
{
    static LogFileWriter writer;
    return writer;
}

QCoro::Task<> writeLogToFile(LogFileWriter writer, QString line)
{
    try {
        co_await writer(std::move(line));
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("Error encoding message: ") + QString::fromUtf8(error.what()));
    }
}

// The text as it would come back from UTF-8: every unpaired surrogate becomes U+FFFD.
QString wellFormed(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.append(unit).append(text[++i]);
        } else if (unit.isSurrogate()) {
            result.append(QChar::ReplacementCharacter);
        } else {
            result.append(unit);
        }
    }
    return result;
}

}  // namespace

void setLogFileWriter(LogFileWriter writer)
{
    logFileWriter() = std::move(writer);
}

void setConsoleSink(ConsoleSink sink)
{
    consoleSink() = std::move(sink);
}

void zarvoPrint(const QString &message, const std::optional<QString> &detail)
{
    const QString line =
        now() + QStringLiteral(": ") + message + QStringLiteral(" --- ") + detail.value_or(QStringLiteral("null"));
    if (const auto &sink = consoleSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void insertLog(const QString &message, LogOptions options)
{
    zarvoPrint(message);
    const QString line =
        QStringLiteral("[") + now() + (options.err ? QStringLiteral("]: [ERROR] ") : QStringLiteral("]: ")) + message;
    auto &logList = Controller::instance().logList;
    logList.insert(0, line);
    if (logList.get().size() > kLogListLimit)
        logList.removeRange(kLogListLimit, logList.get().size());
    if (options.file)
        writeLog(line);
}

void writeLog(const QString &line)
{
    if (const LogFileWriter &writer = logFileWriter())
        detach(writeLogToFile(writer, wellFormed(line)));
}

}  // namespace zarvo
