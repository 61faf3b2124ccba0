#pragma once

#include "webrtc_types.h"

#include <QString>
#include <QStringList>

namespace zarvo::rtc {

// The ICE servers as webrtcbin takes them: one STUN server ("stun://host:port") and any number of
// TURN servers ("turn://user:credential@host:port?transport=udp", "turns://..."), user name and
// credential percent-encoded (webrtcbin refuses them otherwise). URLs it cannot use are listed in
// `refused`.
struct WebrtcbinIceServers {
    QString stunServer;
    QStringList turnServers;
    QStringList refused;
};

WebrtcbinIceServers toWebrtcbinIceServers(const QList<IceServer> &servers);

// The URLs of one `urls` text: a single URL, or several separated by commas or white space.
QStringList splitIceUrls(const QString &urls);

}  // namespace zarvo::rtc
