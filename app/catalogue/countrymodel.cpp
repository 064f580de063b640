#include "catalogue/countrymodel.h"
#include "catalogue/servermodel.h"

#include "catalogue/vpnserver.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

// The rows of the server model that belong to one country, in the server model's order. Reads and writes go
// to the server model; its changes come in through the country model, which knows each row's country.
class CountryServers : public QAbstractListModel
{
public:
    CountryServers(ServerModel* source, QObject* parent) : QAbstractListModel(parent), m_source(source) {}
    // The rows go before the server model does (the country model regroups then), so a row always names a
    // live server; the role names are asked for later too.

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return inRange(index) ? m_source->data(sourceIndex(index.row()), role) : QVariant();
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        return inRange(index) && m_source->setData(sourceIndex(index.row()), value, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return inRange(index) ? m_source->flags(sourceIndex(index.row())) : Qt::NoItemFlags;
    }
    QHash<int, QByteArray> roleNames() const override { return m_source ? m_source->roleNames() : QHash<int, QByteArray>(); }

    void appendRow(int sourceRow)
    {
        beginInsertRows(QModelIndex(), rows.size(), rows.size());
        rows.append(sourceRow);
        endInsertRows();
    }
    void setRows(QVector<int> list)
    {
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
    void rowsChanged(int first, int last, const QVector<int>& roles) { emit dataChanged(index(first), index(last), roles); }

    QVector<int> rows;

private:
    bool inRange(const QModelIndex& index) const { return index.isValid() && index.row() >= 0 && index.row() < rows.size(); }
    QModelIndex sourceIndex(int row) const { return m_source->index(rows.at(row)); }

    QPointer<ServerModel> m_source;
};

namespace {

// The servers of one country: the code comes from the downloaded list and is compared as text, whole and
// ignoring case, so it can never act as a pattern ("U" is not "RU" or "US", "." is not every code).
class CountryProxy : public QSortFilterProxyModel
{
public:
    CountryProxy(const QString& code, QObject* parent) : QSortFilterProxyModel(parent), m_code(code) {}

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const QString code = sourceModel()->index(sourceRow, 0, sourceParent).data(ServerModel::IsocodeRole).toString();
        return code.compare(m_code, Qt::CaseInsensitive) == 0;
    }

private:
    QString m_code;
};

} // namespace

CountryModel::CountryModel(QObject* parent) : QAbstractListModel(parent)
{
    m_filterByName = new QSortFilterProxyModel(this);
    m_filterByName->setSourceModel(this);
    m_filterByName->setFilterRole(NameRole);
    m_filterByName->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filterByName->setSortRole(NameRole);
    // Filtering ignores case but ordering does not, so capital letters sort before small ones.
    m_filterByName->setSortCaseSensitivity(Qt::CaseSensitive);
    m_filterByName->setDynamicSortFilter(true);
    m_filterByName->sort(0, Qt::AscendingOrder);
}

int CountryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_codes.size();
}

QSortFilterProxyModel* CountryModel::proxyAt(int row) const
{
    // A row out of range gives an empty code, which finds no proxy unless an empty code was
    // listed.
    return m_countryProxies.value(m_codes.value(row));
}

// An empty proxy gives true, so a country without servers reads as down, optimal and demo at once.
bool CountryModel::allRows(QSortFilterProxyModel* proxy, int role) const
{
    for (int r = 0; r < proxy->rowCount(); ++r) {
        if (!proxy->index(r, 0).data(role).toBool())
            return false;
    }
    return true;
}

QVariant CountryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_codes.size())
        return {};
    QSortFilterProxyModel* proxy = proxyAt(index.row());
    if (!proxy)
        return {};
    switch (role) {
    case NameRole:
        // The name comes from the first server in the proxy's order.
        return proxy->rowCount() > 0 ? proxy->index(0, 0).data(ServerModel::CountryRole).toString() : QString();
    case IsocodeRole:
        return m_codes.at(index.row());
    case CountRole:
        return proxy->rowCount();
    case IsDownRole:
        return allRows(proxy, ServerModel::IsDownRole);
    case ServersRole:
        return QVariant::fromValue(proxy);
    case IsOptimalRole:
        return allRows(proxy, ServerModel::IsOptimalRole);
    case DemoRole:
        return allRows(proxy, ServerModel::DemoRole);
    default:
        return {};
    }
}

// Only the optimal flag can be written; it goes to each server the country's proxy shows.
bool CountryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != IsOptimalRole || !index.isValid() || index.row() < 0 || index.row() >= m_codes.size())
        return false;
    QSortFilterProxyModel* proxy = proxyAt(index.row());
    if (!proxy)
        return true;
    for (int r = 0; r < proxy->rowCount(); ++r) {
        qDebug() << "setting" << value;
        const bool ok = proxy->setData(proxy->index(r, 0), value, ServerModel::IsOptimalRole);
        qDebug() << "setted" << value << (ok ? "successfully" : "");
        emit dataChanged(index, index, {IsOptimalRole});
    }
    return true;
}

QHash<int, QByteArray> CountryModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {IsocodeRole, "isocode"},
        {CountRole, "count"},
        {IsDownRole, "isDown"},
        {ServersRole, "servers"},
        {IsOptimalRole, "isOptimal"},
        {DemoRole, "demo"},
    };
}

void CountryModel::setFilterByName(QSortFilterProxyModel* model)
{
    if (m_filterByName == model)
        return;
    // The replaced filter is not deleted; the one built in the constructor stays a child of this
    // model.
    m_filterByName = model;
    emit filterByNameChanged();
}

void CountryModel::setCountries(const QList<QString>& codes, ServerModel* servers)
{
    if (!m_codes.isEmpty())
        clearCountries();
    QStringList unique;
    QSet<QString> seen;
    for (const QString& code : codes) {
        if (!seen.contains(code)) {
            seen.insert(code);
            unique.append(code);
        }
    }
    if (unique.isEmpty())
        return;
    watch(servers);

    // One group per code ignoring letter case; each country view shows its group.
    QHash<QString, int> groupOfFolded;
    beginInsertRows(QModelIndex(), 0, unique.size() - 1);
    for (const QString& code : qAsConst(unique)) {
        const QString folded = code.toCaseFolded();
        auto group = groupOfFolded.constFind(folded);
        if (group == groupOfFolded.constEnd()) {
            group = groupOfFolded.insert(folded, m_groups.size());
            m_groups.append(QVector<CountryServers*>());
        }
        auto* rows = new CountryServers(servers, this);
        m_groups[*group].append(rows);
        auto* proxy = new CountryProxy(code, this);
        proxy->setSourceModel(rows);
        proxy->setDynamicSortFilter(true);
        m_countryProxies.insert(code, proxy);
        m_codes.append(code);
        const int row = m_codes.size() - 1;
        connect(proxy, &QSortFilterProxyModel::dataChanged, this,
                [this, row](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                    forwardCountryChange(row, roles);
                });
    }
    m_groupOfFolded = groupOfFolded;
    m_groupOfCode.clear(); // looked up under the groups before
    regroup();
    // Sorted once the rows are in: the sort role has no value, so each country keeps the server order.
    for (QSortFilterProxyModel* proxy : qAsConst(m_countryProxies))
        proxy->sort(0, Qt::AscendingOrder);
    endInsertRows();
}

void CountryModel::watch(ServerModel* servers)
{
    if (m_servers == servers)
        return;
    if (m_servers)
        disconnect(m_servers, nullptr, this, nullptr);
    m_servers = servers;
    if (!servers)
        return;
    // The server model only appends rows and drops them all; anything else regroups from scratch.
    connect(servers, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (first == m_rowGroup.size() && last == m_servers->rowCount() - 1)
            groupRows(first);
        else
            regroup();
    });
    connect(servers, &QAbstractItemModel::rowsRemoved, this, &CountryModel::regroup);
    connect(servers, &QAbstractItemModel::rowsMoved, this, &CountryModel::regroup);
    connect(servers, &QAbstractItemModel::modelReset, this, &CountryModel::regroup);
    connect(servers, &QAbstractItemModel::layoutChanged, this, &CountryModel::regroup);
    connect(servers, &QAbstractItemModel::dataChanged, this, &CountryModel::serversChanged);
    connect(servers, &QObject::destroyed, this, [this] {
        m_servers = nullptr;
        regroup();
    });
}

int CountryModel::groupOf(const QString& code)
{
    auto it = m_groupOfCode.constFind(code);
    if (it == m_groupOfCode.constEnd())
        it = m_groupOfCode.insert(code, m_groupOfFolded.value(code.toCaseFolded(), -1));
    return *it;
}

int CountryModel::fileRow(int row)
{
    const int group = groupOf(m_servers->serverAt(row)->countryCode());
    m_rowGroup.append(group);
    m_rowPlace.append(group < 0 ? -1 : m_groupSize[group]++);
    return group;
}

void CountryModel::groupRows(int first)
{
    const int count = m_servers ? m_servers->rowCount() : 0;
    for (int row = first; row < count; ++row) {
        const int group = fileRow(row);
        if (group >= 0) {
            for (CountryServers* rows : qAsConst(m_groups.at(group)))
                rows->appendRow(row);
        }
    }
}

void CountryModel::regroup()
{
    const int count = m_servers ? m_servers->rowCount() : 0;
    m_rowGroup.clear();
    m_rowPlace.clear();
    m_rowGroup.reserve(count);
    m_rowPlace.reserve(count);
    m_groupSize.fill(0, m_groups.size());
    QVector<QVector<int>> members(m_groups.size());
    for (int row = 0; row < count; ++row) {
        const int group = fileRow(row);
        if (group >= 0)
            members[group].append(row);
    }
    for (int group = 0; group < m_groups.size(); ++group) {
        for (CountryServers* rows : qAsConst(m_groups.at(group)))
            rows->setRows(members.at(group));
    }
}

void CountryModel::serversChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    const int first = qMax(0, topLeft.row());
    const int last = qMin(bottomRight.row(), m_rowGroup.size() - 1);
    if (first > last)
        return;
    // Per group, the span of its places that the changed rows cover: one report per country view.
    QHash<int, QPair<int, int>> spans;
    for (int row = first; row <= last; ++row) {
        const int group = m_rowGroup.at(row);
        if (group < 0)
            continue;
        const int place = m_rowPlace.at(row);
        auto it = spans.find(group);
        if (it == spans.end())
            spans.insert(group, {place, place});
        else
            it->second = place;
    }
    for (auto it = spans.constBegin(); it != spans.constEnd(); ++it) {
        for (CountryServers* rows : qAsConst(m_groups.at(it.key())))
            rows->rowsChanged(it->first, it->second, roles);
    }
}
void CountryModel::forwardCountryChange(int row, const QVector<int>& roles)
{
    if (row < 0)
        return;
    const QModelIndex idx = index(row);
    if (roles.contains(ServerModel::IsDownRole))
        emit dataChanged(idx, idx, {IsDownRole});
    if (roles.contains(ServerModel::IsOptimalRole))
        emit dataChanged(idx, idx, {IsOptimalRole});
}

void CountryModel::clearCountries()
{
    qDebug() << "row count" << m_codes.size();
    if (!m_codes.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_codes.size() - 1);
        // A page may still show a dropped view; it stays a child of this model, without rows.
        m_countryProxies.clear();
        m_codes.clear();
        for (const QVector<CountryServers*>& group : qAsConst(m_groups)) {
            for (CountryServers* rows : group)
                rows->setRows({});
        }
        m_groups.clear();
        m_groupOfCode.clear();
        m_groupOfFolded.clear();
        m_groupSize.clear();
        m_rowGroup.clear();
        m_rowPlace.clear();
        // Without countries there is nothing to file the server rows under until the next ones come.
        watch(nullptr);
        endRemoveRows();
    }
    qDebug() << "servers cleared";
}

// A row out of range makes an invalid index, for which data returns nothing and the code is empty.
QString CountryModel::countryCodeAt(int row) const
{
    return data(index(row), IsocodeRole).toString();
}
