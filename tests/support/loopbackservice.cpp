/*
 * Finds a closed loopback port by letting the system choose one and releasing it, then stores that
 * address in the settings as both backend and in-tunnel address.
 */
#include "loopbackservice.h"

#include "core/appsettings.h"

#include <QHostAddress>
#include <QTcpServer>

namespace zvtest {

QString closedLoopbackAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which QTcpServer reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void keepServiceOnLoopback()
{
    const QString address = closedLoopbackAddress();
    AppSettings* settings = AppSettings::instance();
    settings->setBackendBaseAddress(address);
    settings->setInTunnelAddress(address);
}

} // namespace zvtest
