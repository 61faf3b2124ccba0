#include "api_test_fixture.h"

#include "core/controller.h"
#include "net/http_request.h"
#include "net/request_signature.h"
#include "wait.h"

namespace zarvo::test {

ApiTest::ApiTest()
{
    Clock::setInstance(nullptr);
    useApiServer(server.url());
}

void ApiTest::useApiServer(const QString &url)
{
    Controller::instance().apiServer.set({{QStringLiteral("api"), url}});
}

QString ApiTest::failureOf(QCoro::Task<Json> request)
{
    try {
        run(std::move(request));
    } catch (const HttpRequestError &error) {
        return error.text();
    }
    return QStringLiteral("completed");
}

QByteArray ApiTest::expectedSign(const RecordedRequest &request)
{
    const Json body = request.body.isEmpty() ? Json::object() : Json::parse(request.body.toStdString());
    const std::string text = signingText(body, kTestSignSecret, QString::fromLatin1(request.header("X-Zarvo-Nonce")),
                                         request.header("X-Zarvo-Timestamp").toLongLong());
    return md5Hex(text).toLatin1();
}

}  // namespace zarvo::test
