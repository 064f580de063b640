/*
 * Groups a flat server model into one list row per country. setCountries builds a filtering proxy
 * over the shared ServerModel for each code, data works out a row's values from that proxy on
 * demand, and setData writes through it to the servers. Server changes come back through the
 * proxies' dataChanged and are emitted again for the country's row. m_codes fixes the row order
 * and m_countryProxies finds the proxy by code, so both are filled and cleared together.
 */
#include "catalogue/countrymodel.h"
#include "catalogue/servermodel.h"

#include <QDebug>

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
    // Old rows go first, so the new ones start at row 0.
    if (!m_codes.isEmpty())
        clearCountries();
    // Rows find their proxy by code, so a repeated code must not make a second row: US, DE, US
    // gives US in row 0 and DE in row 1.
    QStringList unique;
    for (const QString& code : codes) {
        if (!unique.contains(code))
            unique.append(code);
    }
    // With no codes the last row passed to beginInsertRows would be -1, which is not a valid
    // range.
    if (unique.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, unique.size() - 1);
    for (const QString& code : qAsConst(unique)) {
        auto* proxy = new CountryProxy(code, this);
        proxy->setSourceModel(servers);
        proxy->setDynamicSortFilter(true);
        proxy->sort(0, Qt::AscendingOrder);
        m_countryProxies.insert(code, proxy);
        m_codes.append(code);
        // Rows are only appended here and dropped all together, so the captured number keeps
        // naming this country while it is listed.
        const int row = m_codes.size() - 1;
        connect(proxy, &QSortFilterProxyModel::dataChanged, this,
                [this, row](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                    forwardCountryChange(row, roles);
                });
    }
    endInsertRows();
}

// Turns ServerModel's roles into this model's own; changes to roles other than these two are not
// passed on.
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
        // A page may still show a dropped proxy; it stays a child of this model.
        m_countryProxies.clear();
        m_codes.clear();
        endRemoveRows();
    }
    qDebug() << "servers cleared";
}

// A row out of range makes an invalid index, for which data returns nothing and the code is empty.
QString CountryModel::countryCodeAt(int row) const
{
    return data(index(row), IsocodeRole).toString();
}
