#pragma once
#include "catalogue/ping.h"
#include "catalogue/servicerecord.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

// One server of the catalogue. Its favourite and optimal marks live in the settings file under its id,
// so they survive restarts and new server lists.
class VPNServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList publicIPList READ publicIPList NOTIFY publicIPListChanged)
    Q_PROPERTY(Ping* pingData READ pingData CONSTANT)
    Q_PROPERTY(bool isFavourite READ isFavourite WRITE setFavourite NOTIFY isFavouriteChanged)
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY demoChanged)
public:
    explicit VPNServer(QObject* parent = nullptr);

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code) { m_countryCode = code; }
    QString nameEn() const { return m_nameEn; }
    void setNameEn(const QString& name);
    QString nameRu() const { return m_nameRu; }
    void setNameRu(const QString& name);
    QHostAddress lanIp() const { return m_lanIp; }
    void setLanIp(const QHostAddress& ip) { m_lanIp = ip; }
    int randomPriority() const { return m_randomPriority; }
    void setRandomPriority(int priority) { m_randomPriority = priority; }

    QList<QHostAddress> publicIps() const { return m_publicIps; }
    void setPublicIps(const QList<QHostAddress>& ips);
    QStringList publicIPList() const;

    Ping* pingData() { return &m_ping; }

    bool demo() const { return m_demo; }
    void setDemo(bool demo);

    void insertService(const QString& name, const ServiceRecord& record) { m_services.insert(name, record); }
    QHash<QString, ServiceRecord> services() const { return m_services; }
    // "tcp" in the protocol selects "ovpn_tcp", "udp" selects "ovpn_udp", any other text the service of that name.
    ServiceRecord service(const QString& protocol) const;

    // The Russian name for "ru", else the English one, cut at ", " into country and server.
    void splitLocalizedName(const QString& language, QString* country, QString* server) const;

    bool isFavourite() const;
    void setFavourite(bool on);
    // The mark as read for a whole list at once, so views need not open the settings file per server.
    void setFavouriteMark(bool on) { m_favourite = on; }
    void storeFavouriteAdded(const QDateTime& added);
    bool isOptimal() const;
    void setOptimal(bool on);

signals:
    void publicIPListChanged();
    void isFavouriteChanged();
    void demoChanged();
    void pingChanged();

private:
    QString favouriteGroup() const;
    QString optimalGroup() const;

    QHash<QString, ServiceRecord> m_services;
    qint32 m_id = -1;
    QString m_countryCode = QStringLiteral("");
    QString m_nameEn;
    QString m_nameRu;
    // The names cut once, as sorting asks for them on every comparison.
    QString m_countryEn, m_serverEn, m_countryRu, m_serverRu;
    // The favourite mark once read; the settings file stays where it is written.
    mutable std::optional<bool> m_favourite;
    QHostAddress m_lanIp;
    qint32 m_randomPriority = 0;
    QList<QHostAddress> m_publicIps;
    Ping m_ping;
    bool m_demo = false;
};

Q_DECLARE_METATYPE(VPNServer*)
