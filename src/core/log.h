#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace zarvo {

struct LogOptions {
    bool err = false;   // an error line: "]: [ERROR] " before the message
    bool file = false;  // also hand the line to the log file's writer
};

// Adds a time-stamped line to the head of the store's logList (newest 1000 kept), prints the message on
// the console and, when asked, writes the line to the log file. Never fails to the caller.
void insertLog(const QString &message, LogOptions options = {});

// Sends one line to the log file's writer without waiting; failures are printed and swallowed.
void writeLog(const QString &line);

// What writes the log file. The native side does (installing it installs its writer); until one is
// set, lines meant for the file are only printed.
using LogFileWriter = std::function<QCoro::Task<>(QString line)>;
void setLogFileWriter(LogFileWriter writer);

// Console only: "<time>: <message> --- <detail>", a missing detail written as null.
void zarvoPrint(const QString &message, const std::optional<QString> &detail = std::nullopt);

// Where console lines go: standard output by default; tests capture them.
using ConsoleSink = std::function<void(const QString &line)>;
void setConsoleSink(ConsoleSink sink);

inline constexpr int kLogListLimit = 1000;

}  // namespace zarvo
