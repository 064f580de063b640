#include "catalogue/vpnserver.h"
#include "catalogue/servermodel.h"
#include "core/appsettings.h"

#include <QSet>

namespace {

// Every live server, told at once when the settings went back to their defaults: one connection for all
// of them rather than one per server, which would cost more than the server's own data. GUI thread only.
QSet<VPNServer*>& liveServers()
{
    static QSet<VPNServer*>* servers = [] {
        auto* set = new QSet<VPNServer*>; // outlives every server, whatever the order of exit
        QObject::connect(AppSettings::instance(), &AppSettings::defaultSettingsApplied, AppSettings::instance(), [set] {
            const QSet<VPNServer*> now = *set;
            for (VPNServer* server : now) {
                if (set->contains(server))
                    server->settingsReset();
            }
        });
        return set;
    }();
    return *servers;
}

} // namespace

VPNServer::VPNServer(QObject* parent) : QObject(parent)
{
    m_ping.setChangeHook([](void* server) { static_cast<VPNServer*>(server)->latencyChanged(); }, this);
    liveServers().insert(this);
}

VPNServer::~VPNServer()
{
    liveServers().remove(this);
}

void VPNServer::settingsReset()
{
    // Views re-read the favourite mark after the settings went back to their defaults.
    m_favourite.reset();
    favouriteChanged();
}

void VPNServer::latencyChanged()
{
    emit pingChanged();
    if (m_model)
        m_model->serverPingChanged(m_row);
}

void VPNServer::favouriteChanged()
{
    emit isFavouriteChanged();
    if (m_model)
        m_model->serverFavouriteChanged(m_row);
}

void VPNServer::setModelRow(ServerModel* model, int row)
{
    m_model = model;
    m_row = row;
}

// The first piece of the name split at every ", " is the country, the second the server.
VPNServer::LocalizedName::LocalizedName(const QString& text) : name(text)
{
    const QLatin1String separator(", ");
    const int first = name.indexOf(separator);
    if (first < 0) {
        countryLength = name.size();
        serverStart = name.size();
        return;
    }
    countryLength = first;
    serverStart = first + separator.size();
    const int second = name.indexOf(separator, serverStart);
    serverLength = (second < 0 ? name.size() : second) - serverStart;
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

QHash<QString, ServiceRecord> VPNServer::services() const
{
    QHash<QString, ServiceRecord> all;
    for (const ServiceList::Entry& entry : m_services.entries())
        all.insert(entry.first, entry.second);
    return all;
}

ServiceRecord VPNServer::service(const QString& protocol) const
{
    QString name = protocol;
    if (protocol.contains(QLatin1String("tcp")))
        name = QStringLiteral("ovpn_tcp");
    else if (protocol.contains(QLatin1String("udp")))
        name = QStringLiteral("ovpn_udp");
    const ServiceRecord* record = m_services.find(name);
    return record ? *record : ServiceRecord();
}

const VPNServer::LocalizedName& VPNServer::localized(const QString& language) const
{
    return language == QLatin1String("ru") ? m_ru : m_en;
}

void VPNServer::splitLocalizedName(const QString& language, QString* country, QString* server) const
{
    const LocalizedName& name = localized(language);
    if (country)
        *country = name.country().toString();
    if (server)
        *server = name.server().toString();
}

QStringRef VPNServer::serverPart(const QString& language) const
{
    return localized(language).server();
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
    storeFavouriteAdded(on ? QDateTime::currentDateTime() : QDateTime());
    favouriteChanged();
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
