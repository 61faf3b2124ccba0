#pragma once

#include "core/json.h"
#include "rtc/rtc_class.h"
#include "rtc/screen_streams.h"
#include "rtc/stream_tuning.h"
#include "signalling/socket_io_client.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>

#include <map>
#include <memory>

namespace zarvo::rtc::test {

// A minimal device side in this process, so that the media layer's tests can look inside it (live
// elements, streams, candidates) without the whole agent: joins the local service's signalling as a
// device and, for every viewer the service lets in,
// does what the session starter does: one RTCClass per viewer, one capture of every screen and
// the sound shared by all, the selected tracks, the offer, the viewer's stream parameters,
// candidates both ways, stream-control messages, and the clean-up when a session ends.
class DeviceHarness : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString signallingUrl;
        QString deviceCode;
        QVariantList monitors;  // as getAllScreenResolutions gives them
        QString displayName;
    };
    explicit DeviceHarness(Settings settings);
    ~DeviceHarness() override;

    bool joined() const { return m_joined; }
    QString socketId() const { return m_socket->id(); }

    // One entry per live session, under the viewer's socket id.
    const std::map<QString, std::unique_ptr<RTCClass>> &rtcMap() const { return m_rtcMap; }
    const QList<ScreenStream> &screenStreams() const { return m_screenStreams; }
    // Ends a session as the owner does when it gives up on it (the 30 s rule): close, drop, clean up.
    void endSession(const QString &viewer);

    // What happened, for the tests.
    QStringList localCandidates;  // the candidate lines this side offered
    QStringList viewerMessages;   // every text the viewers sent
    QStringList openedSessions;   // viewers whose channel opened
    QList<qint64> closeReportMs;  // when each close report came, on `clock`
    int captures = 0;             // times every screen and the sound were captured
    QElapsedTimer clock;

private:
    QCoro::Task<> startSession(Json data);
    void handleViewerText(const QString &viewer, const QString &text);
    void sessionClosed(const QString &viewer);
    void send(const QString &event, Json data);
    TuningTarget newestSession() const;

    Settings m_settings;
    std::shared_ptr<socketio::SocketIoClient> m_socket;
    bool m_joined = false;
    std::map<QString, std::unique_ptr<RTCClass>> m_rtcMap;
    QList<ScreenStream> m_screenStreams;
    bool m_capturing = false;
    QString m_newest;
    QList<int> m_selectScreen;
};

}  // namespace zarvo::rtc::test
