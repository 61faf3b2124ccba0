#include "display_control.h"

#include "core/async.h"
#include "core/controller.h"
#include "core/json.h"
#include "core/log.h"
#include "core/time_lock.h"
#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

namespace {

constexpr std::chrono::seconds kNativeLimit(5);

ZarvoSimulatorPlatform &native()
{
    return ZarvoSimulatorPlatform::instance();
}

void printNativeError(const QString &operation, const NativeError &error)
{
    zarvoPrint(nativeErrorLine(operation, error));
}

}  // namespace

QCoro::Task<int> DisplayControl::createDisplay()
{
    try {
        co_return co_await native().createDisplay();
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("createDisplay"), error);
    }
    co_return -1;
}

QCoro::Task<> DisplayControl::removeDisplay(int displayId)
{
    try {
        co_await withTimeLimit(native().removeDisplay(displayId), kNativeLimit, QStringLiteral("removeDisplay"));
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("removeDisplay"), error);
    }
}

QCoro::Task<> DisplayControl::handleInitParsecVdd()
{
    try {
        const bool ready = co_await native().initParsecVdd();
        zarvoPrint(QStringLiteral("initParsecVdd:") + (ready ? QStringLiteral("true") : QStringLiteral("false")));
        m_parsecVddReady = ready;
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("handleInitParsecVdd"), error);
    }
}

QCoro::Task<> DisplayControl::getAllScreenResolutions()
{
    try {
        const QVariantList monitors = co_await native().getAllScreenResolutions();
        zarvoPrint(dumpCompact(variantToJson(monitors)));
        std::map<int, QVariantMap> byId;
        for (const QVariant &monitor : monitors) {
            if (monitor.isNull())
                continue;
            const QVariantMap record = monitor.toMap();
            byId[record.value(QStringLiteral("id")).toInt()] = record;
        }
        m_screenResolutions = std::move(byId);
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("getAllScreenResolutions"), error);
    }
}

QCoro::Task<> DisplayControl::updateMonitors()
{
    try {
        co_await withTimeLimit(native().updateMonitors(), kNativeLimit, QStringLiteral("updateMonitors"));
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("updateMonitors"), error);
    }
}

QCoro::Task<> DisplayControl::phoneDisplayMetrics()
{
    co_return;
}

QCoro::Task<> DisplayControl::changePrivacyScreen(int mode, QString txt, QString img)
{
    try {
        co_await withTimeLimit(native().changePrivacyScreen(mode, txt, img), kNativeLimit,
                               QStringLiteral("changePrivacyScreen"));
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("changePrivacyScreen"), error);
    }
}

QCoro::Task<> DisplayControl::disableVisualEffects(bool disable, bool immediately)
{
    if (!immediately && useLock(QStringLiteral("disableVisualEffects"), 500)) {
        insertLog(QStringLiteral("间隔小于500毫秒，不执行disableVisualEffects"));
        co_return;
    }
    if (!m_store.isSystemRun.get())
        co_return;
    try {
        co_await withTimeLimit(native().disableVisualEffects(disable), kNativeLimit,
                               QStringLiteral("disableVisualEffects"));
    } catch (const NativeError &error) {
        printNativeError(QStringLiteral("disableVisualEffects"), error);
    }
}

}  // namespace zarvo
