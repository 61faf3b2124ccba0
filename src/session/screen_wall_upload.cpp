#include "screen_wall_upload.h"

#include "api_answer.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "json_members.h"
#include "net/tencentcloud_cos_api.h"

namespace zarvo {

namespace {

// The credentials handed out, or "directTransferData params is empty" when one is missing.
CosUploadTarget targetFrom(const Json &data)
{
    CosUploadTarget target{textOf(data, "cosHost"), textOf(data, "cosKey"), textOf(data, "authorization"),
                           textOf(data, "securityToken")};
    if (target.cosHost.isEmpty() || target.cosKey.isEmpty() || target.authorization.isEmpty() ||
        target.securityToken.isEmpty())
        throw UploadFailure(QStringLiteral("directTransferData params is empty"));
    return target;
}

bool isEmptyData(const Json &data)
{
    return data.is_null() || ((data.is_object() || data.is_array() || data.is_string()) && data.empty());
}

}  // namespace

ScreenWallUpload::ScreenWallUpload(Controller &store) : m_store(store) {}

void ScreenWallUpload::lockCredentials()
{
    m_cosStsLock = true;
    // One lock however many requests failed: it ends 60 s after the latest failure.
    m_unlockTimer = Clock::instance().callAfter(kCredentialLockTime, [this] { m_cosStsLock = false; });
}

QCoro::Task<> ScreenWallUpload::upload(QByteArray bytes, QString key)
{
    if (m_cosStsLock)
        throw UploadFailure(QStringLiteral("getTencentcloudCosStsLock"));
    const auto alive = m_lifetime.token();
    Json answer;
    bool granted = false;
    try {
        answer = co_await TencentcloudCosApi::getTencentcloudCosSts(m_store.deskUserUuid.get(),
                                                                    m_store.deskUserPassword.get(), key);
        granted = apiCode(answer) == 200;
    } catch (const std::exception &) {
        // The API client has printed what went wrong with the request.
    }
    if (!alive)
        co_return;
    if (!granted) {
        lockCredentials();
        if (!answer.is_null())
            zarvoPrint(QStringLiteral("getStsDirectSign fail"), shown(answer));
        throw UploadFailure(QStringLiteral("getStsDirectSign fail"));
    }
    m_cosStsLock = false;
    m_unlockTimer.reset();
    const Json data = memberOf(answer, "data");
    if (isEmptyData(data))
        throw UploadFailure(QStringLiteral("directTransferData is empty"));
    const HttpExchange exchange = co_await TencentcloudCosApi::putObject(targetFrom(data), std::move(bytes));
    if (!exchange.status)
        throw UploadFailure(QStringLiteral("上传失败 ") + exchange.errorText);
    if (*exchange.status != 200) {
        const QString statusMessage = QString::fromUtf8(exchange.reason);
        zarvoPrint(QStringLiteral("上传失败,状态码错误"), statusMessage);
        throw UploadFailure(QStringLiteral("上传失败 ") + statusMessage);
    }
}

QString screenWallObjectKey(const QString &deviceCode, const QDateTime &time, const QString &random)
{
    return QStringLiteral("screenwall/") + deviceCode + time.toString(QStringLiteral("/yyyy/MM/dd/hh-mm-ss-")) +
           random + QStringLiteral(".jpg");
}

QString screenWallPictureAddress(const QString &key)
{
    return QStringLiteral("https://") + DeploymentSettings::instance().imageCdnHost() + QLatin1Char('/') +
           QLatin1String(TencentcloudCosApi::kPrefix) + key;
}

}  // namespace zarvo
