#include "catalogue/vpnserver.h"
#include "core/appsettings.h"

VPNServer::VPNServer(QObject* parent) : QObject(parent)
{
    connect(&m_ping, &Ping::pingChanged, this, &VPNServer::pingChanged);
    // Views re-read the favourite mark after the settings went back to their defaults.
    connect(AppSettings::instance(), &AppSettings::defaultSettingsApplied, this, &VPNServer::isFavouriteChanged);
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
    QString name = protocol;
    if (protocol.contains(QLatin1String("tcp")))
        name = QStringLiteral("ovpn_tcp");
    else if (protocol.contains(QLatin1String("udp")))
        name = QStringLiteral("ovpn_udp");
    return m_services.value(name);
}

void VPNServer::splitLocalizedName(const QString& language, QString* country, QString* server) const
{
    const QString& name = language == QLatin1String("ru") ? m_nameRu : m_nameEn;
    const QStringList pieces = name.split(QStringLiteral(", "));
    if (country)
        *country = pieces.value(0);
    if (server)
        *server = pieces.value(1);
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
    return AppSettings::readSetting<bool>(favouriteGroup(), QStringLiteral("favourite"), false);
}

void VPNServer::setFavourite(bool on)
{
    AppSettings::writeSetting(favouriteGroup(), QStringLiteral("favourite"), on);
    storeFavouriteAdded(on ? QDateTime::currentDateTime() : QDateTime());
    emit isFavouriteChanged();
}

void VPNServer::storeFavouriteAdded(const QDateTime& added)
{
    AppSettings::writeSetting(favouriteGroup(), QStringLiteral("added"), added);
}

bool VPNServer::isOptimal() const
{
    return AppSettings::readSetting<bool>(optimalGroup(), QStringLiteral("isOptimal"), true);
}

void VPNServer::setOptimal(bool on)
{
    AppSettings::writeSetting(optimalGroup(), QStringLiteral("isOptimal"), on);
}
