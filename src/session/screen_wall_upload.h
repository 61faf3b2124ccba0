#pragma once

#include "core/clock.h"
#include "core/lifetime_guard.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace zarvo {

class Controller;

// Why a picture was not uploaded; the text is the one the log shows ("getStsDirectSign fail", ...).
class UploadFailure : public std::runtime_error {
public:
    explicit UploadFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Puts screen-wall pictures into the object storage, with credentials the API hands out for each
// picture. After a refused or failed credential request nothing is uploaded for 60 s (`cosStsLock`).
//
// Threading: event loop only; several uploads may be in flight at once.
class ScreenWallUpload {
public:
    static constexpr std::chrono::seconds kCredentialLockTime{60};

    explicit ScreenWallUpload(Controller &store);
    ScreenWallUpload(const ScreenWallUpload &) = delete;
    ScreenWallUpload &operator=(const ScreenWallUpload &) = delete;

    bool cosStsLock() const { return m_cosStsLock; }

    // Asks for credentials for `key` (below the storage prefix) and puts the bytes there. Throws
    // UploadFailure: "getTencentcloudCosStsLock", "getStsDirectSign fail", "directTransferData is
    // empty", "directTransferData params is empty", or "上传失败 " with what went wrong with the PUT.
    QCoro::Task<> upload(QByteArray bytes, QString key);

private:
    void lockCredentials();

    Controller &m_store;
    bool m_cosStsLock = false;
    Timer m_unlockTimer;
    LifetimeGuard m_lifetime;
};

// The object key of a picture taken at `time` (local time), below the storage prefix:
// "screenwall/<device>/YYYY/MM/DD/hh-mm-ss-<random>.jpg".
QString screenWallObjectKey(const QString &deviceCode, const QDateTime &time, const QString &random);
// Where the image CDN serves the object: "https://<CDN host>/zarvo-desk/img/<key>".
QString screenWallPictureAddress(const QString &key);

}  // namespace zarvo
