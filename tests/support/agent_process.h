#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace zarvo::test {

// The real agent binary (or another program of the project, such as zarvodeskctl) started for one test,
// with a private home (XDG folders) and a controlled environment. Killed with the object if still running.
class AgentProcess {
public:
    explicit AgentProcess(QString program = executable(),
                          QProcess::ProcessChannelMode channels = QProcess::MergedChannels);
    ~AgentProcess();
    AgentProcess(const AgentProcess &) = delete;
    AgentProcess &operator=(const AgentProcess &) = delete;

    // Environment for the next start; DISPLAY and the service marker are removed unless set here.
    void setEnv(const QString &name, const QString &value) { m_environment.insert(name, value); }
    // Starts from an empty environment instead, as a service manager does: only the private home (and
    // the test run's sanitizer settings) remain until more is set.
    void clearEnvironment();
    QString home() const { return m_homePath; }
    // Runs with `path` as its home and XDG folders instead of its own (another process's home).
    void setHome(const QString &path);
    // The agent's log file in its private state folder.
    QString logFilePath() const;
    QString logFile() const;

    void start(const QStringList &arguments);
    bool waitForExit(std::chrono::milliseconds timeout);
    bool waitForOutput(const QString &fragment, std::chrono::milliseconds timeout);
    int exitCode() const { return m_process.exitCode(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    qint64 processId() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QString output();
    // Standard error, when the channels are separate.
    QString errorOutput();
    // Writes `input` to standard input and closes it.
    void closeInput(const QByteArray &input = {});
    void terminate();
    void kill();

    static QString executable();
    // The running processes of this binary whose command line holds `argument`.
    static QList<qint64> processesWithArgument(const QString &argument);
    // Kills every process of this binary whose command line holds `argument` (a launched UI process
    // outlives the service that started it).
    static void killAllWithArgument(const QString &argument);

private:
    QTemporaryDir m_home;
    QString m_homePath;
    QString m_program;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_output;
    QString m_errorOutput;
};

}  // namespace zarvo::test
