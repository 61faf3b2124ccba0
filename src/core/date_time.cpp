#include "date_time.h"

namespace zarvo {

namespace {
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
}  // namespace

QString formatDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           twoDigits(date.day()) + QLatin1Char(' ') + twoDigits(clock.hour()) + QLatin1Char(':') +
           twoDigits(clock.minute()) + QLatin1Char(':') + twoDigits(clock.second());
}

QVariantMap getDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return {{"year", local.date().year()},
            {"month", twoDigits(local.date().month())},
            {"day", twoDigits(local.date().day())},
            {"hour", twoDigits(local.time().hour())},
            {"minute", twoDigits(local.time().minute())},
            {"second", twoDigits(local.time().second())}};
}

DayRange dateStartAndEnd(const QDateTime &time)
{
    const QDate day = time.toLocalTime().date();
    return {QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(23, 59, 59))};
}

}  // namespace zarvo
