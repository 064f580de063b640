#include "catalogue/serverscontroller.h"
#include "catalogue/countrymodel.h"
#include "catalogue/pingservice.h"
#include "catalogue/speedtest.h"
#include "catalogue/servermodel.h"
#include "core/appsettings.h"
#include "catalogue/vpnserver.h"
#include "catalogue/serverlist.h"

#include <QDebug>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include <random>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A list up to this size is built at once: it takes a few milliseconds. A larger one is read on a pool thread
// and built in short steps, so the window keeps drawing while a list of thousands of servers loads.
constexpr int kInlineListBytes = 256 * 1024;
// How long one step of a large build may hold the GUI thread.
constexpr qint64 kStepNs = 8 * 1000 * 1000;

VPNServer* makeServer(const ServerEntry& entry)
{
    auto* server = new VPNServer;
    server->setId(entry.id);
    server->setCountryCode(entry.countryCode);
    server->setNameEn(entry.nameEn);
    server->setNameRu(entry.nameRu);
    server->setLanIp(entry.lanIp);
    server->setRandomPriority(entry.randomPriority);
    server->setPublicIps(entry.publicIps);
    server->setServices(entry.services);
    return server;
}

// Once the pages have made their delegates for a new list, what they freed on the way is given back too.
constexpr int kSettledMs = 2000;

// The parsing and the models free far more than they keep; hand the pages back to the system.
void releaseFreedHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

ServersController::ServersController(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<VPNServer*>("VPNServer*");
    m_selectedServers = new ServerModel(this);
    m_countries = new CountryModel(this);
    m_pingService = new PingService(this);
    // Both texts are computed from the current server, so its signal is passed on as theirs;
    // without this, QML bindings to them would go stale.
    connect(this, &ServersController::currentServerChanged, this, &ServersController::selectedServerChanged);
    connect(this, &ServersController::currentServerChanged, this, &ServersController::selectedCountryChanged);
}

ServersController::~ServersController()
{
    qDebug() << "Exit delete serversContr;";
}

QList<VPNServer*> ServersController::parseServerList(const QByteArray& xml, qint64 maxSize)
{
    QList<VPNServer*> servers;
    for (const ServerEntry& entry : readServerList(xml, maxSize))
        servers.append(makeServer(entry));
    return servers;
}

void ServersController::processServersData(const QByteArray& xml)
{
    const quint64 generation = ++m_generation;
    if (xml.size() <= kInlineListBytes) {
        installServers(parseServerList(xml));
        return;
    }
    const QPointer<ServersController> self(this);
    QThreadPool::globalInstance()->start([self, generation, xml] {
        auto entries = std::make_shared<QVector<ServerEntry>>(readServerList(xml));
        // Back on the GUI thread; a newer list or a reset in the meantime drops this one.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, entries] {
                if (self && self->m_generation == generation)
                    self->buildStep(generation, entries, 0);
            },
            Qt::QueuedConnection);
    });
}

void ServersController::buildStep(quint64 generation, const std::shared_ptr<QVector<ServerEntry>>& entries, int next)
{
    if (entries->isEmpty()) {
        emit processServersDataFinished(false);
        return;
    }
    if (next == 0)
        beginCatalogue(entries->size());
    QElapsedTimer step;
    step.start();
    QList<VPNServer*> made;
    while (next < entries->size() && step.nsecsElapsed() < kStepNs)
        made.append(makeServer(entries->at(next++)));
    fileServers(made);
    const auto later = [this, generation](auto then) {
        QTimer::singleShot(0, this, [this, generation, then] {
            if (m_generation == generation)
                then();
        });
    };
    if (next < entries->size()) {
        later([this, generation, entries, next] { buildStep(generation, entries, next); });
        return;
    }
    // The rest in turns of their own: each costs tens of milliseconds for tens of thousands of servers.
    later([this, later] {
        startPinging();
        later([this] { finishCatalogue(); });
    });
}

void ServersController::installServers(const QList<VPNServer*>& servers)
{
    if (servers.isEmpty()) {
        emit processServersDataFinished(false);
        return;
    }
    beginCatalogue(servers.size());
    fileServers(servers);
    startPinging();
    finishCatalogue();
}

void ServersController::beginCatalogue(int count)
{
    // The new list is good: only now does the old catalogue go.
    if (!sortedData.isEmpty() || m_selectedServers->rowCount() > 0)
        resetCatalogue();

    qInfo() << QStringLiteral("Upload and parsed %1 servers data.").arg(count);
    qDebug() << "Job processServersData data";
    m_newCodes.clear();
    m_idMap.reserve(count);
    m_favourites = AppSettings::readChildFlags(QStringLiteral("FavouriteServers"), QStringLiteral("favourite"));
}

void ServersController::fileServers(const QList<VPNServer*>& servers)
{
    for (VPNServer* server : servers) {
        server->setFavouriteMark(m_favourites.value(QString::number(server->id()), false));
        m_idMap.insert(server->id(), server);
        auto it = sortedData.find(server->countryCode());
        if (it == sortedData.end()) {
            it = sortedData.insert(server->countryCode(), {});
            m_newCodes.append(server->countryCode());
        }
        it->append(server);
    }
    m_selectedServers->appendServers(servers);
}

void ServersController::startPinging()
{
    m_pingService->setServers(m_idMap);
    m_pingService->start();
    Speedtest::instance()->setServers(m_idMap);
}

void ServersController::finishCatalogue()
{
    addPlaceholderServers(QStringLiteral("RU"),
                          {{QStringLiteral("Russia, Moscow R1"), QStringLiteral("Россия, Москва R1")},
                           {QStringLiteral("Russia, Moscow R") + QLatin1Char('2'), QStringLiteral("Россия, Москва R2")},
                           {QStringLiteral("Russia, Moscow R") + QLatin1Char('3'), QStringLiteral("Россия, Москва R3")},
                           {QStringLiteral("Russia, Moscow R") + QLatin1Char('4'), QStringLiteral("Россия, Москва R4")}});
    if (sortedData.contains(QStringLiteral("RU")) && !m_newCodes.contains(QStringLiteral("RU")))
        m_newCodes.append(QStringLiteral("RU"));

    m_countries->setCountries(m_newCodes, m_selectedServers);
    m_newCodes.clear();
    m_favourites.clear();
    releaseFreedHeap();

    emit isServersChanged();
    qDebug() << "isServers" << isServers();
    emit processServersDataFinished(true);
    QTimer::singleShot(kSettledMs, this, [] { releaseFreedHeap(); });
}

void ServersController::addPlaceholderServers(const QString& code, const QList<QPair<QString, QString>>& names)
{
    // Placeholders are added only beside a filled catalogue, and only for a country without
    // servers of its own.
    if (sortedData.isEmpty() || sortedData.contains(code))
        return;
    QList<VPNServer*> list;
    for (const auto& pair : names) {
        auto* server = new VPNServer(this);
        server->setCountryCode(code);
        server->setNameEn(pair.first);
        server->setNameRu(pair.second);
        // The id -1 marks a server that is not in the list: currentCountryPart and
        // currentServerPart return empty text for it.
        server->setId(-1);
        server->setDemo(true);
        list.append(server);
    }
    sortedData.insert(code, list);
    m_selectedServers->appendServers(list);
}

void ServersController::resetServers()
{
    // A list still being read or built belongs to the catalogue being emptied.
    ++m_generation;
    resetCatalogue();
}

void ServersController::resetCatalogue()
{
    Speedtest::instance()->stop();
    m_pingService->clearServers();
    sortedData.clear();
    m_idMap.clear();
    m_countries->clearCountries();
    m_selectedServers->clearServers();
    if (m_currentServer) {
        m_currentServer = nullptr;
        emit currentServerChanged(nullptr);
    }
    emit isServersChanged();
}

void ServersController::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ServersController::setCurrentServer(VPNServer* server)
{
    if (m_currentServer == server)
        return;
    m_currentServer = server;
    emit currentServerChanged(server);
}

bool ServersController::isServers() const
{
    return m_countries->rowCount() > 0 && m_selectedServers->rowCount() > 0;
}

QString ServersController::currentCountryPart() const
{
    QString country;
    if (m_currentServer && m_currentServer->id() != -1)
        m_currentServer->splitLocalizedName(uiLanguage(), &country, nullptr);
    return country;
}

QString ServersController::currentServerPart() const
{
    QString server;
    if (m_currentServer && m_currentServer->id() != -1)
        m_currentServer->splitLocalizedName(uiLanguage(), nullptr, &server);
    return server;
}

QString ServersController::selectedCountry() const
{
    return currentCountryPart();
}

QString ServersController::selectedServer() const
{
    return currentServerPart();
}

QString ServersController::getCountryByNumberMas(int index)
{
    const QString code = m_countries->countryCodeAt(index);
    qDebug() << "CountryList" << code;
    return code;
}

int ServersController::getServerIdByNumberMas(int index)
{
    const int rows = m_selectedServers->rowCount();
    // No rows: no server, rather than a division by zero.
    if (rows == 0) {
        qDebug() << "CountryList" << -1;
        return -1;
    }
    // Wraps the index around in both directions: with 5 rows, 7 gives row 2 and -1 gives row 4.
    // The inner sum is needed because % keeps the sign of a negative index. Rows count in the
    // model's own order, not the sorted view's.
    const int row = ((index % rows) + rows) % rows;
    const int id = m_selectedServers->serverAt(row)->id();
    qDebug() << "CountryList" << id;
    return id;
}

// Narrows the sorted view, leaving the model and the favourites as they are. The pattern is not
// anchored, so part of a code matches too, and an empty code shows all rows. The sort model must
// not be null.
void ServersController::refreshServers(const QString& countryCode)
{
    // The code is matched as text: characters that mean something in a pattern stand for themselves.
    m_selectedServers->sortModel()->setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(countryCode), QRegularExpression::CaseInsensitiveOption));
}

VPNServer* ServersController::pickServer(const QString& countryCode) const
{
    if (sortedData.isEmpty())
        return nullptr;
    QList<VPNServer*> candidates;
    if (!countryCode.isEmpty()) {
        candidates = sortedData.value(countryCode);
        if (candidates.isEmpty())
            return nullptr;
    } else {
        qDebug() << "foreach(const QList<VPNServer> servs, sortedData)";
        for (auto it = sortedData.constBegin(); it != sortedData.constEnd(); ++it)
            candidates.append(it.value());
    }

    // Priorities not above 0 never weigh: 0 excludes a server, and a negative weight would make the sum zero
    // or negative.
    QList<VPNServer*> kept;
    // Runs parallel to kept: entry i is the weight of server i.
    QVector<double> weights;
    for (VPNServer* server : qAsConst(candidates)) {
        if (server->randomPriority() > 0 && server->isOptimal()) {
            kept.append(server);
            weights.append(server->randomPriority());
        }
    }
    if (kept.isEmpty())
        return nullptr;

    double total = 0.0;
    for (double w : qAsConst(weights))
        total += w;
    QVector<double> cumulative(weights.size());
    double running = 0.0;
    // Weights 1, 3 and 6 sum to 10 and give the limits 0.1, 0.4 and 1.0, so the servers are drawn
    // with chances of 10, 30 and 60 percent.
    for (int i = 0; i < weights.size(); ++i) {
        running += weights.at(i);
        cumulative[i] = running / total;
    }

    std::random_device device;
    std::mt19937 generator(device());
    const quint64 a = generator();
    const quint64 b = generator();
    // Joins two 32-bit draws into one 64-bit number, b as the upper half, and divides by 2 to the
    // power of 64, giving a value from 0 to 1.
    const double u = (static_cast<double>(a) + static_cast<double>(b) * 4294967296.0) / 18446744073709551616.0;

    const int n = kept.size();
    // The last server is the default and its limit is not tested, so rounding in the sum cannot
    // leave the draw without a result. With the limits 0.1, 0.4 and 1.0, a draw of 0.35 passes the
    // first and stops at the second, index 1.
    int index = n - 1;
    for (int i = 0; i < n - 1; ++i) {
        if (cumulative.at(i) >= u) {
            index = i;
            break;
        }
    }
    index = qBound(0, index, n - 1);
    return kept.at(index);
}

void ServersController::countrySelected(const QString& countryCode)
{
    if (sortedData.isEmpty())
        return;
    // A code not in the catalogue is treated like the empty one: the draw runs over all countries
    // and the state becomes Optimal.
    const QString code = sortedData.contains(countryCode) ? countryCode : QString();
    setState(code.isEmpty() ? Optimal : CountrySelected);
    VPNServer* server = pickServer(code);
    // May be null when no server of the country is eligible; the current server is then cleared,
    // though the state has already been set.
    setCurrentServer(server);
    const QString kind = code.isEmpty() ? QStringLiteral("server") : QStringLiteral("country");
    if (server) {
        qDebug() << "GOGOGO" << kind << server->id();
        qDebug() << "country selected countryName: " << code;
        qDebug() << QStringLiteral("country selected: %1; server choosen: %2").arg(code).arg(server->id());
    } else {
        qDebug() << "GOGOGO" << kind;
        qDebug() << "country selected countryName: " << code;
        qDebug() << QStringLiteral("country selected: %1; server choosen:").arg(code);
    }
}

VPNServer* ServersController::serverById(int id) const
{
    // Searches the country lists rather than m_idMap, so placeholders are found as well.
    for (auto it = sortedData.constBegin(); it != sortedData.constEnd(); ++it) {
        for (VPNServer* server : it.value()) {
            if (server->id() == id)
                return server;
        }
    }
    // For an unknown id the first server without a country code stands in; null comes back only if
    // there is none.
    const QList<VPNServer*> unnamed = sortedData.value(QString());
    return unnamed.isEmpty() ? nullptr : unnamed.first();
}

void ServersController::serverSelected(int serverId)
{
    qDebug() << "ServersController::serverSelected: " << serverId;
    VPNServer* server = serverById(serverId);
    qDebug() << "server by id" << serverId << (server ? server->id() : -1);
    // With no server to show for the id, the choice falls back to the draw over all countries.
    if (!server) {
        countrySelected(QString());
        return;
    }
    // Here the server changes before the state, the reverse of countrySelected, so listeners to
    // currentServerChanged still read the old state.
    setCurrentServer(server);
    setState(ServerSelected);
    qDebug() << "server was  selected!!!!" << server->countryCode() << server->nameRu();
}

bool ServersController::isLastCountrySame(const QString& data)
{
    // Compares with the country name in the interface language, not with the code. Without a
    // current server that name is empty, so empty data counts as the same.
    return data.compare(currentCountryPart(), Qt::CaseInsensitive) == 0;
}

bool ServersController::isLastServerSame(int id)
{
    return m_currentServer && m_currentServer->id() == id;
}
