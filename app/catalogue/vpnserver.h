#pragma once
#include "catalogue/ping.h"
#include "catalogue/servicerecord.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <optional>

class ServerModel;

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
    ~VPNServer() override;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code) { m_countryCode = code; }
    QString nameEn() const { return m_en.name; }
    void setNameEn(const QString& name) { m_en = LocalizedName(name); }
    QString nameRu() const { return m_ru.name; }
    void setNameRu(const QString& name) { m_ru = LocalizedName(name); }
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
    void setServices(const ServiceList& services) { m_services = services; }
    QHash<QString, ServiceRecord> services() const;
    // "tcp" in the protocol selects "ovpn_tcp", "udp" selects "ovpn_udp", any other text the service of that name.
    ServiceRecord service(const QString& protocol) const;

    // The Russian name for "ru", else the English one, cut at ", " into country and server.
    void splitLocalizedName(const QString& language, QString* country, QString* server) const;
    // The server part of that name without a copy, for sorting.
    QStringRef serverPart(const QString& language) const;

    bool isFavourite() const;
    void setFavourite(bool on);
    // The mark as read for a whole list at once, so views need not open the settings file per server.
    void setFavouriteMark(bool on) { m_favourite = on; }
    void storeFavouriteAdded(const QDateTime& added);
    bool isOptimal() const;
    void setOptimal(bool on);

    // The model that lists the server and its row there, told of latency and favourite changes directly:
    // a connection per server and signal would cost more than the server's own data.
    void setModelRow(ServerModel* model, int row);
    void settingsReset();

signals:
    void publicIPListChanged();
    void isFavouriteChanged();
    void demoChanged();
    void pingChanged();

private:
    void latencyChanged();
    void favouriteChanged();
    QString favouriteGroup() const;
    QString optimalGroup() const;

    // A name with the places of its country and server parts: cut once, as sorting asks for the parts on
    // every comparison, without a copy of each part per server.
    struct LocalizedName
    {
        LocalizedName() = default;
        explicit LocalizedName(const QString& text);
        QStringRef country() const { return name.leftRef(countryLength); }
        QStringRef server() const { return name.midRef(serverStart, serverLength); }
        QString name;
        int countryLength = 0;
        int serverStart = 0;
        int serverLength = 0;
    };
    const LocalizedName& localized(const QString& language) const;

    ServiceList m_services;
    qint32 m_id = -1;
    QString m_countryCode = QStringLiteral("");
    LocalizedName m_en;
    LocalizedName m_ru;
    // The favourite mark once read; the settings file stays where it is written.
    mutable std::optional<bool> m_favourite;
    QHostAddress m_lanIp;
    qint32 m_randomPriority = 0;
    QList<QHostAddress> m_publicIps;
    Ping m_ping;
    ServerModel* m_model = nullptr;
    int m_row = -1;
    bool m_demo = false;
};

Q_DECLARE_METATYPE(VPNServer*)
