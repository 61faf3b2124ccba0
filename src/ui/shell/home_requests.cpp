#include "home_requests.h"

#include "core/controller.h"
#include "core/json.h"
#include "core/log.h"
#include "net/burying_point_api.h"
#include "net/desk_config_api.h"
#include "net/desk_version_api.h"
#include "net/global_msg_global_api.h"
#include "session/api_answer.h"

namespace zarvo {

namespace {

constexpr int kOk = 200;

bool isOne(const QVariant &value)
{
    return value.toInt() == 1 && value.toDouble() == 1.0;
}

QVariant answerData(const Json &answer)
{
    return answer.contains("data") ? jsonToVariant(answer["data"]) : QVariant();
}

}  // namespace

HomeRequests::HomeRequests(Controller &store, QObject *parent) : QObject(parent), m_store(store) {}

QCoro::Task<> HomeRequests::fetchAdConfig()
{
    try {
        const Json answer = co_await DeskConfigApi::fetchDeskConfigAdConfig();
        if (apiCode(answer) != kOk)
            throw std::runtime_error(apiMessage(answer).toStdString());
        const QVariant data = answerData(answer);
        if (data.typeId() != QMetaType::QVariantList)
            throw std::runtime_error("the advertisements are not a list");
        m_store.adList.set(data.toList());
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("获取广告数据失败"), QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> HomeRequests::checkVersion()
{
    try {
        const QString version = m_store.packageInfo.get().value(QStringLiteral("version")).toString();
        const Json answer = co_await DeskVersionApi::fetchDeskVersionCheck(version);
        if (apiCode(answer) != kOk) {
            emit toastRequested(apiMessage(answer), kToastMs);
            co_return;
        }
        const QVariantMap info = answerData(answer).toMap();
        m_store.versionInfo.set(info);
        if (isOne(info.value(QStringLiteral("checkUpdate"))) && isOne(info.value(QStringLiteral("isUpdate"))))
            emit updateDialogRequested();
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("checkVersion"), QString::fromUtf8(error.what()));
        emit toastRequested(QString::fromUtf8(error.what()), kToastMs);
    }
}

QCoro::Task<> HomeRequests::fetchGlobalMessages()
{
    try {
        const Json answer = co_await GlobalMsgGlobalApi::fetchGlobalMsgGlobal();
        if (apiCode(answer) != kOk) {
            emit toastRequested(apiMessage(answer), kToastMs);
            co_return;
        }
        const QVariantList messages = answerData(answer).toList();
        QVariantList notifications;
        for (const QVariant &message : messages) {
            if (message.toMap().value(QStringLiteral("type")).toString() == QLatin1String("notification"))
                notifications.append(message);
        }
        m_store.globalMsgList.set(messages);
        m_store.notificationList.set(notifications);
        if (!messages.isEmpty() && !m_store.deskUserUuid.get().isEmpty() && !m_store.deskUserPassword.get().isEmpty())
            emit messageCenterRequested();
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("fetchGlobalMessages"), QString::fromUtf8(error.what()));
        emit toastRequested(QString::fromUtf8(error.what()), kToastMs);
    }
}

QCoro::Task<> HomeRequests::recordClick(QVariant fieldA, QVariant fieldB, QVariant fieldC)
{
    const auto field = [](const QVariant &value) {
        return value.isValid() && !value.isNull() ? variantToJson(value) : Json("");
    };
    try {
        co_await BuryingPointApi::fetchBuryingPointCreate(m_store.deskUserUuid.get(), field(fieldA), field(fieldB),
                                                          field(fieldC));
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("fetchBuryingPointCreate"), QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
