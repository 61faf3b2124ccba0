#pragma once

#include <QString>

namespace zarvo {

// A log line as the log list shows it: a JSON frame in it (from its first brace to its last; a bridge
// message, whose `data` is itself JSON text) is written out once, without the second layer of quotes
// and backslashes. Any other line, and a line longer than kLongestReadableLine, stays as it is.
QString readableLogLine(const QString &line);

inline constexpr qsizetype kLongestReadableLine = qsizetype(16) * 1024;

}  // namespace zarvo
