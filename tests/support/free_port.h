#pragma once

#include <QtGlobal>

namespace zarvo::test {

// A loopback TCP port that was free a moment ago.
quint16 freeTcpPort();

}  // namespace zarvo::test
