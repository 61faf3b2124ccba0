#include "node_service.h"

#include "child_process.h"
#include "wait.h"

#include <csignal>
#include <stdexcept>

namespace zarvo::test {

NodeService::NodeService()
{
    m_process.setProgram(QStringLiteral("node"));
}

NodeService::~NodeService()
{
    stop();
}

Json NodeService::start(const QString &script, const QStringList &arguments, std::chrono::milliseconds timeout)
{
    stop();
    m_ready = Json();
    m_paused = false;
    m_process.setArguments(QStringList{script} + arguments);
    endWithTheTest(m_process);
    m_process.start();
    const bool answered =
        waitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, timeout);
    if (!answered || !m_process.canReadLine()) {
        stop();
        throw std::runtime_error("node " + script.toStdString() + " did not get ready: " + log().toStdString());
    }
    const QByteArray line = m_process.readLine();
    try {
        m_ready = Json::parse(line.toStdString());
    } catch (const Json::exception &) {
        stop();
        throw std::runtime_error("node " + script.toStdString() + " wrote no JSON ready line: " + line.toStdString());
    }
    return m_ready;
}

void NodeService::stop()
{
    if (!running())
        return;
    resume();
    m_process.closeWriteChannel();
    if (!waitUntil([&] { return !running(); }, std::chrono::seconds(5))) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    log();
}

void NodeService::kill()
{
    if (!running())
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
    m_paused = false;
    log();
}

void NodeService::pause()
{
    if (running() && !m_paused) {
        ::kill(pid_t(m_process.processId()), SIGSTOP);
        m_paused = true;
    }
}

void NodeService::resume()
{
    if (running() && m_paused) {
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_paused = false;
    }
}

QString NodeService::log()
{
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}

}  // namespace zarvo::test
