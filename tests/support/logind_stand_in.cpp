#include "logind_stand_in.h"

#include "child_process.h"
#include "wait.h"

#include <stdexcept>

namespace zarvo::test {

namespace {

constexpr auto kAnswerLimit = std::chrono::seconds(10);

}  // namespace

LogindStandIn::LogindStandIn(const QString &busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter: its GObject bindings are not in every Python on the PATH.
    endWithTheTest(m_process);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(ZARVO_SOURCE_DIR "/tests/support/logind_stand_in.py")});
    if (!m_process.waitForStarted(5000))
        return;
    try {
        m_ready = readAnswer().value("ready", false);
    } catch (const std::exception &) {
        m_ready = false;
    }
}

LogindStandIn::~LogindStandIn()
{
    // It ends when its input does.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000))
        endChildProcess(m_process);
}

QString LogindStandIn::log()
{
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}

void LogindStandIn::addSession(const LoginSession &session)
{
    command({{"op", "add"},
             {"session",
              {{"id", session.id.toStdString()},
               {"user", session.user.toStdString()},
               {"uid", session.uid},
               {"display", session.display.toStdString()},
               {"type", session.type.toStdString()},
               {"class", session.sessionClass.toStdString()},
               {"remote", session.remote},
               {"leader", session.leader},
               {"runtimePath", session.runtimePath.toStdString()}}}});
}

void LogindStandIn::activate(const QString &id)
{
    command({{"op", "activate"}, {"id", id.toStdString()}});
}

void LogindStandIn::removeSession(const QString &id)
{
    command({{"op", "remove"}, {"id", id.toStdString()}});
}

void LogindStandIn::command(const Json &request)
{
    m_process.write(QByteArray::fromStdString(request.dump()) + '\n');
    const Json answer = readAnswer();
    if (!answer.value("ok", false))
        throw std::runtime_error("logind stand-in refused " + request.dump() + ": " +
                                 answer.value("error", std::string()));
}

Json LogindStandIn::readAnswer()
{
    const bool answered = waitUntil(
        [this] {
            m_pending += m_process.readAllStandardOutput();
            return m_pending.contains('\n') || m_process.state() != QProcess::Running;
        },
        kAnswerLimit);
    const qsizetype end = m_pending.indexOf('\n');
    if (!answered || end < 0)
        throw std::runtime_error("the logind stand-in did not answer: " + log().toStdString());
    const QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    return Json::parse(line.toStdString());
}

}  // namespace zarvo::test
