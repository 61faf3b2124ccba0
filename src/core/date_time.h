#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace zarvo {

// "YYYY-MM-DD HH:MM:SS" in local time; the year as a plain number, the rest two digits.
QString formatDateTime(const QDateTime &time);

// {year: integer, month, day, hour, minute, second: two-digit texts} in local time.
QVariantMap getDateTime(const QDateTime &time);

struct DayRange {
    QDateTime start;  // 00:00:00 of the local day
    QDateTime end;    // 23:59:59 of the local day
};
DayRange dateStartAndEnd(const QDateTime &time);

}  // namespace zarvo
