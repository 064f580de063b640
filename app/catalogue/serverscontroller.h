#pragma once
#include "backend/answerparsers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class CountryModel;
class PingService;
class ServerModel;
class VPNServer;
struct ServerEntry;

// The server catalogue: the downloaded server list grouped by country, its models, and the user's choice of
// where to connect.
class ServersController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedCountry READ selectedCountry NOTIFY selectedCountryChanged)
    Q_PROPERTY(QString selectedServer READ selectedServer NOTIFY selectedServerChanged)
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(PingService* pingService READ pingService CONSTANT)
    Q_PROPERTY(CountryModel* countries READ countries CONSTANT)
    Q_PROPERTY(ServerModel* selectedServers READ selectedServers CONSTANT)
    Q_PROPERTY(VPNServer* currentServer READ currentServer WRITE setCurrentServer NOTIFY currentServerChanged)
    Q_PROPERTY(bool isServers READ isServers NOTIFY isServersChanged)
public:
    enum State { Optimal = 0, CountrySelected = 1, ServerSelected = 2 };
    Q_ENUM(State)

    explicit ServersController(QObject* parent = nullptr);
    ~ServersController() override;

    QString selectedCountry() const;
    QString selectedServer() const;
    State state() const { return m_state; }
    void setState(State state);
    PingService* pingService() const { return m_pingService; }
    CountryModel* countries() const { return m_countries; }
    ServerModel* selectedServers() const { return m_selectedServers; }
    VPNServer* currentServer() const { return m_currentServer; }
    void setCurrentServer(VPNServer* server);
    bool isServers() const;

    // Builds the catalogue from one server-list body. A body without usable servers leaves the catalogue as it
    // was; a usable one replaces it.
    void processServersData(const QByteArray& xml);
    void resetServers();

    // The servers of one server-list body that the catalogue can use, in document order, without parents.
    // maxSize guards downloaded answers; only the scale benchmark lifts it.
    static QList<VPNServer*> parseServerList(const QByteArray& xml, qint64 maxSize = maxXmlSize);
    // Builds the catalogue from servers already read (without parents; the catalogue takes them), as
    // processServersData does once the list is read. For the scale benchmark.
    void installServers(const QList<VPNServer*>& servers);

    // The weighted random pick among the eligible servers of a country (all countries for the empty code).
    VPNServer* pickServer(const QString& countryCode) const;
    VPNServer* serverById(int id) const;
    QHash<int, VPNServer*> idMap() const { return m_idMap; }

public slots:
    QString getCountryByNumberMas(int index);
    int getServerIdByNumberMas(int index);
    void refreshServers(const QString& countryCode);
    void countrySelected(const QString& countryCode = QString());
    void serverSelected(int serverId);
    bool isLastCountrySame(const QString& data);
    bool isLastServerSame(int id);

signals:
    void selectedCountryChanged();
    void selectedServerChanged();
    void stateChanged();
    void processServersDataFinished(bool successfull = true);
    void currentServerChanged(VPNServer* server);
    void isServersChanged();

private:
    // A large list: servers made and filed in steps of a few milliseconds, from entry `next` on.
    void buildStep(quint64 generation, const std::shared_ptr<QVector<ServerEntry>>& entries, int next);
    void beginCatalogue(int count);
    void fileServers(const QList<VPNServer*>& servers);
    void startPinging();
    void finishCatalogue();
    void resetCatalogue();
    void addPlaceholderServers(const QString& code, const QList<QPair<QString, QString>>& names);
    QString currentCountryPart() const;
    QString currentServerPart() const;

    State m_state = Optimal;
    QHash<QString, QList<VPNServer*>> sortedData;
    ServerModel* m_selectedServers = nullptr;
    CountryModel* m_countries = nullptr;
    VPNServer* m_currentServer = nullptr;
    PingService* m_pingService = nullptr;
    QHash<int, VPNServer*> m_idMap;
    // A large list is built in steps; a newer list or a reset makes the generation of a pending one stale.
    quint64 m_generation = 0;
    // While a list is filed: its country codes in the order they came, and the favourite marks.
    QList<QString> m_newCodes;
    QHash<QString, bool> m_favourites;
};
