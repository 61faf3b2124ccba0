#pragma once

#include "core/cache_key.h"
#include "devserver_process.h"
#include "test_environment.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zarvo::test {

// One run of the real zarvodeskctl.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// zarvodeskctl run as a child process in a private home, as the account that owns that home would run
// it; the local service plays the API server when a test starts it.
class CtlTest : public testing::Test {
protected:
    static const QString kDevice;
    static const QString kPassword;

    CtlRun ctl(const QStringList &arguments, const QByteArray &input = {});
    // A preference of the private home, read afresh from its file.
    std::optional<QString> preference(CacheKey key) const;
    QString home() const { return m_home.path(); }
    QString statusFilePath() const { return m_home.path() + QStringLiteral("/state/zarvodesk/status.json"); }
    void startDevserver();
    DevserverProcess &devserver() { return m_devserver; }
    // The API base URL zarvodeskctl is given (the local service's, or a closed port).
    void setApiBaseUrl(const QString &url) { m_apiBaseUrl = url; }

private:
    QTemporaryDir m_home;
    DevserverProcess m_devserver;
    QString m_apiBaseUrl;
};

}  // namespace zarvo::test
