/*
 * Holds what the catalogue knows of one server and signals changes of its ping, public addresses,
 * demo flag and favourite mark. Names are cut into country and server on arrival, so later reads
 * only pick a stored piece. The favourite mark is kept in memory once known, while the optimal
 * mark is read from the settings file on every call. Both are filed under the server's id, which
 * therefore has to be set before either is used.
 */
#include "catalogue/vpnserver.h"
#include "core/appsettings.h"

VPNServer::VPNServer(QObject* parent) : QObject(parent)
{
    connect(&m_ping, &Ping::pingChanged, this, &VPNServer::pingChanged);
    // Views re-read the favourite mark after the settings went back to their defaults.
    connect(AppSettings::instance(), &AppSettings::defaultSettingsApplied, this, [this] {
        m_favourite.reset();
        emit isFavouriteChanged();
    });
}

namespace {

// A name without ", " leaves server empty, and pieces after the second are dropped: "A, B, C"
// gives "A" and "B".
void cutName(const QString& name, QString* country, QString* server)
{
    const QStringList pieces = name.split(QStringLiteral(", "));
    *country = pieces.value(0);
    *server = pieces.value(1);
}

} // namespace

void VPNServer::setNameEn(const QString& name)
{
    m_nameEn = name;
    cutName(name, &m_countryEn, &m_serverEn);
}

void VPNServer::setNameRu(const QString& name)
{
    m_nameRu = name;
    cutName(name, &m_countryRu, &m_serverRu);
}

void VPNServer::setPublicIps(const QList<QHostAddress>& ips)
{
    m_publicIps = ips;
    emit publicIPListChanged();
}

QStringList VPNServer::publicIPList() const
{
    QStringList list;
    list.reserve(m_publicIps.size());
    for (const QHostAddress& ip : m_publicIps)
        list.append(ip.toString());
    return list;
}

void VPNServer::setDemo(bool demo)
{
    if (m_demo == demo)
        return;
    m_demo = demo;
    emit demoChanged();
}

ServiceRecord VPNServer::service(const QString& protocol) const
{
    // "tcp" is tested first, so a text with both words gets the TCP service. A name that is not in
    // the table gives a default record with port 0 and a null address.
    QString name = protocol;
    if (protocol.contains(QLatin1String("tcp")))
        name = QStringLiteral("ovpn_tcp");
    else if (protocol.contains(QLatin1String("udp")))
        name = QStringLiteral("ovpn_udp");
    return m_services.value(name);
}

void VPNServer::splitLocalizedName(const QString& language, QString* country, QString* server) const
{
    const bool ru = language == QLatin1String("ru");
    if (country)
        *country = ru ? m_countryRu : m_countryEn;
    if (server)
        *server = ru ? m_serverRu : m_serverEn;
}

QString VPNServer::favouriteGroup() const
{
    return QStringLiteral("FavouriteServers/%1").arg(m_id);
}

QString VPNServer::optimalGroup() const
{
    return QStringLiteral("OptimalServers/%1").arg(m_id);
}

bool VPNServer::isFavourite() const
{
    if (!m_favourite)
        m_favourite = AppSettings::readSetting<bool>(favouriteGroup(), QStringLiteral("favourite"), false);
    return *m_favourite;
}

void VPNServer::setFavourite(bool on)
{
    AppSettings::writeSetting(favouriteGroup(), QStringLiteral("favourite"), on);
    m_favourite = on;
    // Taking the mark off overwrites the time with an invalid one, so no old date stays behind.
    storeFavouriteAdded(on ? QDateTime::currentDateTime() : QDateTime());
    emit isFavouriteChanged();
}

void VPNServer::storeFavouriteAdded(const QDateTime& added)
{
    AppSettings::writeSetting(favouriteGroup(), QStringLiteral("added"), added);
}

bool VPNServer::isOptimal() const
{
    // A server with no stored mark counts as optimal.
    return AppSettings::readSetting<bool>(optimalGroup(), QStringLiteral("isOptimal"), true);
}

void VPNServer::setOptimal(bool on)
{
    AppSettings::writeSetting(optimalGroup(), QStringLiteral("isOptimal"), on);
}
