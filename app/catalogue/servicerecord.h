#pragma once
#include <QHostAddress>
#include <QMetaType>
#include <QString>

// One service of a server as the server list describes it.
struct ServiceRecord
{
    qint32 serviceId = 0;
    qint32 port = 0;
    QString name;
    QHostAddress ip;
    QHostAddress vpnSubnet;
};

Q_DECLARE_METATYPE(ServiceRecord)
