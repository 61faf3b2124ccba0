#pragma once

#include <QCoroTask>
#include <QString>

namespace zarvo {

// The host of the UDP side channel's server: the host part of the built-in API host (a custom API
// server does not move it).
QString udpServerHost();

// The address to send to: an IP address is taken as it is; a name is looked up through the system
// resolver, waiting at most 3 s, and gives its first IPv4 address, else its first address of any
// family. "" (the failure traced) when there is none.
// Threading: event loop; the lookup runs on Qt's resolver thread.
QCoro::Task<QString> domainToIp(QString host);

}  // namespace zarvo
