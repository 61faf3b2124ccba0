#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zarvo::test {

// A private PulseAudio server with one null sink ("zarvo_null", the default sink; its monitor is the
// default source), on its own socket. Point clients at it with PULSE_SERVER=server().
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    bool running() const { return m_ready; }
    QString server() const;  // "unix:/tmp/.../native"

private:
    QTemporaryDir m_runtime;
    QProcess m_daemon;
    bool m_ready = false;
};

}  // namespace zarvo::test
