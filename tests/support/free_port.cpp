#include "free_port.h"

#include <QTcpServer>

namespace zarvo::test {

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace zarvo::test
