#include "user_desktop.h"

#include "user_process.h"
#include "x_authority.h"

#include <QFile>

#include <stdexcept>

namespace zarvo::test {

UserDesktop::UserDesktop(int width, int height)
{
    const QString cookie = newXCookie();
    // The server reads every entry of its file whatever display it names; its number is not known yet.
    const QString serverFile = m_serverAuthority.path() + QStringLiteral("/server.auth");
    addXCookie(serverFile, QStringLiteral(":0"), cookie);
    // The server is the user's, as a rootless Xorg is, and so is its authority file.
    m_user.takeOwnership(m_serverAuthority.path());
    m_xvfb = std::make_unique<XvfbDisplay>(width, height, QStringList{QStringLiteral("-auth"), serverFile}, m_user);
    if (!m_xvfb->running())
        throw std::runtime_error("Xvfb did not start");
    addXCookie(xauthority(), display(), cookie);
    m_user.takeOwnership(xauthority());
    trustDisplayInThisProcess(display(), cookie);

    m_leader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startAsUser(m_leader, m_user, environment(), QStringLiteral("sleep"), {QStringLiteral("infinity")});
    if (!m_leader.waitForStarted(5000))
        throw std::runtime_error("the session leader did not start");

    m_pulse = std::make_unique<UserPulseServer>(m_user);
    if (!m_pulse->running())
        throw std::runtime_error("the user's PulseAudio did not start: " + m_pulse->log().toStdString());
}

UserDesktop::~UserDesktop()
{
    m_pulse.reset();
    m_leader.kill();
    m_leader.waitForFinished(5000);
    if (m_xvfb->running())
        forgetDisplayInThisProcess(display());
}

QString UserDesktop::xauthority() const
{
    return m_user.runtimeDir() + QStringLiteral("/Xauthority");
}

LoginSession UserDesktop::loginSession(const QString &id) const
{
    LoginSession session;
    session.id = id;
    session.user = m_user.name();
    session.uid = m_user.uid();
    session.display = display();
    session.leader = sessionLeader();
    session.runtimePath = m_user.runtimeDir();
    return session;
}

QProcessEnvironment UserDesktop::environment() const
{
    QProcessEnvironment environment = loginEnvironment(m_user);
    environment.insert(QStringLiteral("DISPLAY"), display());
    environment.insert(QStringLiteral("XAUTHORITY"), xauthority());
    return environment;
}

QString UserDesktop::outputAsUser(const QString &program, const QStringList &arguments) const
{
    return test::outputAsUser(m_user, environment(), program, arguments);
}

}  // namespace zarvo::test
