#pragma once
#include "backend/answerparsers.h"
#include "catalogue/servicerecord.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QVector>

// One server as the server list describes it. Plain values only, so a list can be read on any thread.
struct ServerEntry
{
    qint32 id = -1;
    qint32 randomPriority = 0;
    QString countryCode = QStringLiteral("");
    QString nameEn;
    QString nameRu;
    QHostAddress lanIp;
    QList<QHostAddress> publicIps;
    ServiceList services;
};

// The servers of one server-list body that the catalogue can use, in document order: both OpenVPN services,
// and an English name that can name a file. Empty for a body that is not a well-formed list of the right
// shape. Equal texts (country codes, subnets, service addresses) share one copy. maxSize is the guard on
// downloaded answers; only the scale benchmark lifts it.
QVector<ServerEntry> readServerList(const QByteArray& xml, qint64 maxSize = maxXmlSize);

// A name that later names a file: a single plain file name.
bool isSafeServerName(const QString& name);
