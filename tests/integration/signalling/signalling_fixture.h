#pragma once

#include "core/clock.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "signalling/ws_class.h"
#include "test_environment.h"
#include "wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace zarvo::test {

// A signalling client against a real server, on real time: every event the server sends lands in
// `events`, every socketStatus move in `statuses`.
class SignallingFixture : public AgentTest {
protected:
    static constexpr const char *kDevice = "AB12CD34";

    SignallingFixture()
    {
        Clock::setInstance(nullptr);
        store().deskUserUuid.set(QString::fromLatin1(kDevice));
        store().packageInfo.setKey(QStringLiteral("version"), QStringLiteral("1.4.2"));
        m_statusWatch = store().socketStatus.watch([this](const QString &status) { statuses.append(status); });
    }

    ~SignallingFixture() override
    {
        if (ws)
            ws->close();
        ws.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeploymentSettings::reloadForTesting();
    }

    static Controller &store() { return Controller::instance(); }

    void start(const QString &url)
    {
        store().wssServer.setKey(QStringLiteral("wss"), url);
        ws = std::make_unique<WsClass>(
            [this](const WsClass::Socket &socket) {
                socket->onAny(
                    [this](const QString &event, const Json &arguments) { events.emplace_back(event, arguments); });
            },
            [](const WsClass::Socket &) {});
    }

    static bool waitForStatus(const QString &status, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return waitUntil([&] { return store().socketStatus.get() == status; }, timeout);
    }

    // The arguments of the `nth` (from 1) event of that name, once it has come; null if it does not.
    Json waitForEvent(const QString &name, int nth = 1)
    {
        Json found;
        waitUntil(
            [&] {
                int seen = 0;
                for (const auto &[event, arguments] : events) {
                    if (event == name && ++seen == nth) {
                        found = arguments;
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(10));
        return found;
    }

    std::unique_ptr<WsClass> ws;
    QStringList statuses;
    std::vector<std::pair<QString, Json>> events;

private:
    Subscription m_statusWatch;
};

}  // namespace zarvo::test
