#pragma once

#include "local_http_server.h"

#include "core/json.h"
#include "deployment_override.h"
#include "test_environment.h"
#include "wait.h"

#include <QCoroTask>

namespace zarvo::test {

inline const QString kTestSignSecret = QStringLiteral("aW50ZWdyYXRpb24tdGVzdC1zaWduaW5nLXNlY3JldCE=");

// The API client against a local server, on the real clock (timeouts are real seconds).
class ApiTest : public AgentTest {
protected:
    ApiTest();

    // Points the regular API server of the store at `url` (the custom one stays off).
    void useApiServer(const QString &url);
    // Runs a request; answers the failure's text, or "completed" when it completed.
    static QString failureOf(QCoro::Task<Json> request);
    // The signature the request's own body, nonce and timestamp call for.
    static QByteArray expectedSign(const RecordedRequest &request);
    // Whether any console line holds `text`.
    bool printed(const QString &text) const { return consoleHas(text); }

    DeploymentOverride deployment{{.signSecret = kTestSignSecret}};
    LocalHttpServer server;
};

}  // namespace zarvo::test
