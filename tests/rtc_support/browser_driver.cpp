#include "browser_driver.h"

#include "child_process.h"
#include "user_process.h"
#include "wait.h"

#include <stdexcept>

namespace zarvo::rtc::test {

namespace {

// node's arguments: the driver and the launch.
QStringList driverArguments(const Json &launch)
{
    QStringList arguments{BrowserDriver::script()};
    if (!launch.empty())
        arguments.append(QString::fromStdString(launch.dump()));
    return arguments;
}

}  // namespace

QString BrowserDriver::script()
{
    return QStringLiteral(ZARVO_SOURCE_DIR "/tests/e2e/browser/driver.js");
}

BrowserDriver::BrowserDriver(const Json &launch)
{
    collectLog();
    m_process.setWorkingDirectory(QStringLiteral(ZARVO_SOURCE_DIR "/tests/e2e/browser"));
    zarvo::test::endWithTheTest(m_process);
    m_process.start(QStringLiteral("node"), driverArguments(launch));
    awaitReady();
}

BrowserDriver::BrowserDriver(const zarvo::test::UserDesktop &desktop, Json launch)
{
    collectLog();
    launch["display"] = toStd(desktop.display());
    zarvo::test::startAsUser(m_process, desktop.user(), desktop.environment(), QStringLiteral("node"),
                             driverArguments(launch));
    awaitReady();
}

void BrowserDriver::collectLog()
{
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_log += QString::fromUtf8(m_process.readAllStandardError()); });
}

void BrowserDriver::awaitReady()
{
    zarvo::test::waitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                           std::chrono::seconds(60));
    m_ready = m_process.canReadLine() && m_process.readLine().contains("\"ready\":true");
}

BrowserDriver::~BrowserDriver()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!zarvo::test::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, std::chrono::seconds(10))) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

Json BrowserDriver::request(Json message, std::chrono::milliseconds timeout)
{
    const int id = m_nextId++;
    message["id"] = id;
    m_process.write(QByteArray::fromStdString(message.dump()) + '\n');
    Json answer;
    const bool answered = zarvo::test::waitUntil(
        [&] {
            while (m_process.canReadLine()) {
                const Json line = Json::parse(m_process.readLine().toStdString(), nullptr, false);
                if (line.is_object() && line.value("id", 0) == id)
                    answer = line;
            }
            return !answer.is_null() || m_process.state() == QProcess::NotRunning;
        },
        timeout);
    if (!answered || answer.is_null())
        throw std::runtime_error("the browser did not answer " + message.dump() + "\n" + m_log.toStdString());
    if (!answer.value("ok", false))
        throw std::runtime_error("browser: " + answer.value("error", std::string("?")));
    return answer.value("value", Json());
}

int BrowserDriver::open(const QString &url)
{
    return request(Json{{"op", "open"}, {"url", toStd(url)}}, std::chrono::seconds(30)).get<int>();
}

Json BrowserDriver::eval(int page, const QString &script, std::chrono::milliseconds timeout)
{
    return request(Json{{"op", "eval"}, {"page", page}, {"script", toStd(script)}}, timeout);
}

bool BrowserDriver::waitFor(int page, const QString &expression, std::chrono::milliseconds timeout)
{
    bool holds = false;
    zarvo::test::waitUntil(
        [&] {
            holds = eval(page, QStringLiteral("return Boolean(%1);").arg(expression)).get<bool>();
            if (!holds)
                zarvo::test::pumpEvents(std::chrono::milliseconds(100));
            return holds;
        },
        timeout);
    return holds;
}

void BrowserDriver::close(int page)
{
    request(Json{{"op", "close"}, {"page", page}}, std::chrono::seconds(10));
}

}  // namespace zarvo::rtc::test
