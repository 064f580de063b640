#include "catalogue/serverlist.h"

#include <QDebug>
#include <QHash>
#include <QXmlStreamReader>

namespace {

// Equal texts and addresses of one list share one copy: codes, subnets and the service addresses that repeat
// the public one would otherwise be stored once per server.
class Shared
{
public:
    QString text(const QString& value)
    {
        auto it = m_texts.constFind(value);
        if (it == m_texts.constEnd())
            it = m_texts.insert(value, value);
        return *it;
    }
    QHostAddress address(const QString& value)
    {
        auto it = m_addresses.constFind(value);
        if (it == m_addresses.constEnd())
            it = m_addresses.insert(value, QHostAddress(value));
        return *it;
    }

private:
    QHash<QString, QString> m_texts;
    QHash<QString, QHostAddress> m_addresses;
};

// The text of the element the reader stands on, its descendants' included, read to its end tag. Runs of
// white space alone between markup are no text, as in a document tree, so "<id> </id>" reads as empty.
QString readText(QXmlStreamReader& r)
{
    QString text;
    for (int depth = 1; depth > 0 && !r.atEnd();) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA() || !r.isWhitespace()) {
                if (text.isEmpty())
                    text = r.text().toString();
                else
                    text += r.text();
            }
            break;
        default:
            break;
        }
    }
    return text;
}

int toInt(const QString& text)
{
    return text.toInt(); // unparsable: 0
}

// The service names the program asks for, without a copy per server.
QString serviceName(const QStringRef& tag, Shared& shared)
{
    static const QString known[] = {QStringLiteral("ovpn_tcp"), QStringLiteral("ovpn_udp"), QStringLiteral("l2tp"),
                                    QStringLiteral("pptp")};
    for (const QString& name : known) {
        if (tag == name)
            return name;
    }
    return shared.text(tag.toString());
}

void readService(QXmlStreamReader& r, ServiceRecord& record, Shared& shared)
{
    while (r.readNextStartElement()) {
        const QStringRef tag = r.qualifiedName();
        if (tag == QLatin1String("ip"))
            record.ip = shared.address(readText(r));
        else if (tag == QLatin1String("vpn_subnet"))
            record.vpnSubnet = shared.address(readText(r));
        else if (tag == QLatin1String("service_id"))
            record.serviceId = toInt(readText(r));
        else if (tag == QLatin1String("port"))
            record.port = toInt(readText(r));
        else
            r.skipCurrentElement();
    }
}

// One server element, from its start tag to its end tag.
ServerEntry readServer(QXmlStreamReader& r, Shared& shared)
{
    ServerEntry server;
    // One record for all services of the server: a service element overwrites only the fields it holds.
    ServiceRecord record;
    while (r.readNextStartElement()) {
        const QStringRef tag = r.qualifiedName();
        if (tag == QLatin1String("id")) {
            server.id = toInt(readText(r));
        } else if (tag == QLatin1String("country_code")) {
            server.countryCode = shared.text(readText(r));
        } else if (tag == QLatin1String("name_en")) {
            server.nameEn = readText(r);
        } else if (tag == QLatin1String("name_ru")) {
            server.nameRu = readText(r);
        } else if (tag == QLatin1String("lan_ip")) {
            server.lanIp = shared.address(readText(r));
        } else if (tag == QLatin1String("random_priority")) {
            server.randomPriority = toInt(readText(r));
        } else if (tag == QLatin1String("public_ips")) {
            QList<QHostAddress> ips;
            while (r.readNextStartElement())
                ips.append(shared.address(readText(r)));
            server.publicIps = ips;
        } else if (tag == QLatin1String("services")) {
            while (r.readNextStartElement()) {
                const QString name = serviceName(r.qualifiedName(), shared);
                readService(r, record, shared);
                record.name = name;
                server.services.insert(name, record);
            }
        } else {
            r.skipCurrentElement();
        }
    }
    return server;
}

} // namespace

bool isSafeServerName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QVector<ServerEntry> readServerList(const QByteArray& xml, qint64 maxSize)
{
    if (!xmlShapeError(xml, maxSize).isEmpty())
        return {};
    Shared shared;
    QVector<ServerEntry> read;
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false); // tags are compared whole: a prefixed tag is not the plain one
    if (r.readNextStartElement()) {
        // Text and comments between the server elements are not servers.
        while (r.readNextStartElement())
            read.append(readServer(r, shared));
    }
    while (!r.atEnd())
        r.readNext();
    if (r.hasError())
        return {}; // a broken document yields no servers

    QVector<ServerEntry> servers;
    servers.reserve(read.size());
    for (ServerEntry& server : read) {
        if (!server.services.contains(QStringLiteral("ovpn_udp")) || !server.services.contains(QStringLiteral("ovpn_tcp")))
            continue;
        // The English name becomes the name of the server's configuration file.
        if (!isSafeServerName(server.nameEn)) {
            qWarning() << "Skipping server" << server.id << "with an unsafe name:" << server.nameEn;
            continue;
        }
        servers.append(std::move(server));
    }
    return servers;
}
