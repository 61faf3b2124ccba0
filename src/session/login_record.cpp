// One login record a calendar day; the first record of an installation carries the whole device
// information.
#include "account_presence.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/date_time.h"
#include "core/log.h"
#include "core/preferences.h"
#include "device_info.h"
#include "net/login_record_api.h"
#include "session_context.h"

namespace zarvo {

namespace {

QString today()
{
    const DayRange day = dateStartAndEnd(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()));
    return formatDateTime(day.start).left(10);
}

QString textMember(const Json &object, const char *member)
{
    return QString::fromStdString(object.value(member, std::string()));
}

}  // namespace

QCoro::Task<> AccountPresence::handleLoginRecord()
{
    try {
        Preferences &preferences = Preferences::instance();
        const QString date = today();
        const QString lock = preferences.read(CacheKey::todaylock).value_or(QString());
        const Json info = getDeviceInfo();
        LoginRecord record{m_context.store.deskUserUuid.get(), textMember(info, "system"), textMember(info, "brand"),
                           textMember(info, "model"), std::nullopt};
        if (lock.isEmpty()) {
            record.userAgent = dumpCompact(info);
            co_await LoginRecordApi::fetchLoginRecordCreate(record);
            co_await preferences.write(CacheKey::todaylock, date);
        } else if (lock != date) {
            co_await preferences.write(CacheKey::todaylock, date);
            co_await LoginRecordApi::fetchLoginRecordCreate(record);
        }
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
