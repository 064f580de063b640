#include "catalogue/servermodel.h"
#include "core/appsettings.h"
#include "catalogue/vpnserver.h"

#include <QDebug>
#include <QLocale>

namespace {

// The interface language, asked of the system only when the default locale changed: the sorted views ask
// for names thousands of times while a list loads, and the system query is slow.
QString displayLanguage()
{
    // Both statics are filled on the first call and shared by all models. A language change that
    // leaves the default QLocale equal to the cached one is not noticed here.
    static QLocale cachedLocale;
    static QString cachedLanguage = uiLanguage();
    const QLocale current;
    if (!(current == cachedLocale)) {
        cachedLocale = current;
        cachedLanguage = uiLanguage();
    }
    return cachedLanguage;
}

// Sorting by ping puts servers that never answered after every server that did: with no samples their
// figures read as the best possible, which would rank a dead server first. The favourites' sort role has no
// value, so they keep the server model's order.
class ServerSortProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        if (sortRole() == ServerModel::FavIndexRole)
            return left.row() < right.row();
        // By name without a copy of each name per comparison: sorting a large list compares it often.
        if (sortRole() == ServerModel::NameRole && !isSortLocaleAware()) {
            const auto* model = static_cast<const ServerModel*>(sourceModel());
            const QString language = displayLanguage();
            return model->serverAt(left.row())->serverPart(language).compare(
                       model->serverAt(right.row())->serverPart(language), sortCaseSensitivity())
                   < 0;
        }
        if (sortRole() == ServerModel::AveragePingRole) {
            const bool leftMeasured = left.data(ServerModel::MeasuredRole).toBool();
            const bool rightMeasured = right.data(ServerModel::MeasuredRole).toBool();
            if (leftMeasured != rightMeasured)
                return leftMeasured;
        }
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

} // namespace

ServerModel::ServerModel(QObject* parent) : SelectableModel(parent)
{
    m_sortModel = new ServerSortProxy(this);
    m_sortModel->setSourceModel(this);
    m_sortModel->setFilterRole(IsocodeRole);
    m_sortModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_sortModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setSortRole(NameRole);
    // Names column 0 as the sort column. Until a proxy has one it keeps the source order whatever
    // its sort role is; once it is set, applySortMode needs to change nothing but the role.
    m_sortModel->sort(0, Qt::AscendingOrder);

    m_favouriteModel = new ServerSortProxy(this);
    m_favouriteModel->setSourceModel(this);
    m_favouriteModel->setFilterRole(IsFavouriteRole);
    // The proxy filters on the text of the role's value, and a bool turns into "true" or "false".
    m_favouriteModel->setFilterFixedString(QStringLiteral("true"));
    m_favouriteModel->setSortRole(FavIndexRole);
    m_favouriteModel->setDynamicSortFilter(true);
    m_favouriteModel->sort(0, Qt::AscendingOrder);

    connect(this, &ServerModel::sortModeChanged, this, &ServerModel::applySortMode);
}

int ServerModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : m_servers.size();
}

QVariant ServerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_servers.size())
        return {};
    VPNServer* server = m_servers.at(index.row());
    switch (role) {
    case NameRole: {
        QString name;
        server->splitLocalizedName(displayLanguage(), nullptr, &name);
        return name;
    }
    case IsocodeRole:
        return server->countryCode();
    case PingRole:
        return QVariant::fromValue<QObject*>(server->pingData());
    case SignalStrengthRole:
        return server->pingData()->signal();
    case IdRole:
        return server->id();
    case AveragePingRole:
        // The proxy compares by the type of the value: as numbers 90 sorts before 100, as text
        // "100" would come first.
        return static_cast<uint>(server->pingData()->average());
    case IsDownRole:
        return server->pingData()->signal() == 0;
    case IsOptimalRole:
        return server->isOptimal();
    case IsFavouriteRole:
        return server->isFavourite();
    case CountryRole: {
        QString country;
        server->splitLocalizedName(displayLanguage(), &country, nullptr);
        return country;
    }
    case DemoRole:
        return server->demo();
    case MeasuredRole:
        return server->pingData()->hasSamples();
    default:
        return {};
    }
}

bool ServerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The optimal mark is the one value that can be written through the model; any other role is
    // refused, as is a row out of range.
    if (role != IsOptimalRole || !index.isValid() || index.row() < 0 || index.row() >= m_servers.size())
        return false;
    m_servers.at(index.row())->setOptimal(value.toBool());
    emit selectedChanged();
    emit dataChanged(index, index, {IsOptimalRole});
    return true;
}

Qt::ItemFlags ServerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return SelectableModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QHash<int, QByteArray> ServerModel::roleNames() const
{
    // QML delegates bind to these strings, so renaming one breaks the delegates that use it.
    return {
        {NameRole, "name"},
        {IsocodeRole, "isocode"},
        {PingRole, "ping"},
        {SignalStrengthRole, "signalStrength"},
        {IdRole, "id"},
        {AveragePingRole, "averagePing"},
        {IsDownRole, "isDown"},
        {IsOptimalRole, "isOptimal"},
        {IsFavouriteRole, "isFavourite"},
        {CountryRole, "country"},
        {FavIndexRole, "favIndex"},
        {DemoRole, "demo"},
    };
}

bool ServerModel::selected() const
{
    // An empty list counts as selected, because no server contradicts it.
    for (VPNServer* server : m_servers) {
        if (!server->isOptimal())
            return false;
    }
    return true;
}

void ServerModel::selectAll(bool select)
{
    qDebug() << "select all now";
    for (VPNServer* server : m_servers)
        server->setOptimal(select);
    // An empty list has no first or last row to report. Otherwise one signal covers the whole
    // range, sent after all marks are set so that listeners see the final state.
    if (!m_servers.isEmpty()) {
        const QModelIndex first = index(0);
        const QModelIndex last = index(m_servers.size() - 1);
        qDebug() << "select all: rows" << first.row() << last.row() << "of" << m_servers.size();
        emit dataChanged(first, last, {IsOptimalRole});
    }
    emit selectedChanged();
}

void ServerModel::setSortModel(QSortFilterProxyModel* model)
{
    // The given proxy is taken as it is: source, filter and sort role are the caller's to set, and
    // it gets no new parent, so it must outlive its use here. The current sort mode reaches it at
    // the next mode change.
    if (m_sortModel == model)
        return;
    m_sortModel = model;
    emit sortModelChanged();
}

void ServerModel::setFavouriteModel(QSortFilterProxyModel* model)
{
    if (m_favouriteModel == model)
        return;
    m_favouriteModel = model;
    emit favouriteModelChanged();
}

void ServerModel::setSortMode(CurrentSort mode)
{
    if (m_sortMode == mode)
        return;
    m_sortMode = mode;
    emit sortModeChanged();
}

void ServerModel::applySortMode()
{
    // setSortModel accepts null, so there may be no view to sort.
    if (!m_sortModel)
        return;
    switch (m_sortMode) {
    case ByNames:
        qDebug() << "Set sort by name";
        m_sortModel->setSortRole(NameRole);
        break;
    case ByPing:
        m_sortModel->setSortRole(AveragePingRole);
        break;
    case ByIsocode:
        m_sortModel->setSortRole(IsocodeRole);
        break;
    }
}

void ServerModel::adopt(VPNServer* server)
{
    server->setParent(this);
    server->setModelRow(this, m_servers.size());
    m_servers.append(server);
}

void ServerModel::appendServer(VPNServer* server)
{
    beginInsertRows(QModelIndex(), m_servers.size(), m_servers.size());
    adopt(server);
    endInsertRows();
}

void ServerModel::appendServers(const QList<VPNServer*>& servers)
{
    if (servers.isEmpty())
        return;
    // One insertion for the whole list: the sorted and filtered views then place all rows in one pass
    // instead of reworking their mapping once per server.
    beginInsertRows(QModelIndex(), m_servers.size(), m_servers.size() + servers.size() - 1);
    // With 10 rows present and 3 servers given, rows 10 to 12 were announced; exactly that many
    // must be appended before endInsertRows.
    m_servers.reserve(m_servers.size() + servers.size());
    for (VPNServer* server : servers)
        adopt(server);
    endInsertRows();
}

void ServerModel::clearServers()
{
    qDebug() << "row count servers" << m_servers.size();
    if (!m_servers.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_servers.size() - 1);
        for (VPNServer* server : qAsConst(m_servers)) {
            // The objects live on until the event loop runs; their changes must not reach us meanwhile.
            server->setModelRow(nullptr, -1);
            server->deleteLater();
        }
        m_servers.clear();
        endRemoveRows();
    }
    qDebug() << "servers cleared";
}

void ServerModel::serverPingChanged(int row)
{
    if (row < 0 || row >= m_servers.size())
        return;
    const QModelIndex idx = index(row);
    // The sorted view re-sorts on the change; the measured flag moves with the average.
    emit dataChanged(idx, idx, {IsDownRole, AveragePingRole, MeasuredRole, SignalStrengthRole});
}

void ServerModel::serverFavouriteChanged(int row)
{
    if (row >= 0 && row < m_servers.size())
        emit dataChanged(index(row), index(row), {IsFavouriteRole, FavIndexRole});
    if (m_favouriteModel)
        m_favouriteModel->sort(0, Qt::AscendingOrder);
}
