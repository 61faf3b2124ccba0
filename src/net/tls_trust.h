#pragma once

#include <QSslConfiguration>

namespace zarvo {

// The TLS settings of every HTTPS request: the system's CAs plus the deployment's extra CA file (a
// private CA, e.g. the local service's storage). Verification always stays on.
QSslConfiguration trustedTlsConfiguration();

}  // namespace zarvo
