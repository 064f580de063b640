#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QStringList>

class CountryServers;
class ServerModel;

// One row per country code, each with a view of that country's servers.
class CountryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QSortFilterProxyModel* filterByName READ filterByName WRITE setFilterByName NOTIFY filterByNameChanged)
public:
    enum Roles {
        NameRole = Qt::UserRole + 1, // 257
        IsocodeRole,
        CountRole,
        IsDownRole,
        ServersRole,
        IsOptimalRole,
        DemoRole,
    };

    explicit CountryModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    QSortFilterProxyModel* filterByName() const { return m_filterByName; }
    void setFilterByName(QSortFilterProxyModel* model);

    void setCountries(const QList<QString>& codes, ServerModel* servers);
    void clearCountries();
    QString countryCodeAt(int row) const;

signals:
    void filterByNameChanged();

private:
    void forwardCountryChange(int row, const QVector<int>& roles);
    QSortFilterProxyModel* proxyAt(int row) const;
    bool allRows(QSortFilterProxyModel* proxy, int role) const;
    void watch(ServerModel* servers);
    // Files the server rows from `first` on under their countries.
    void groupRows(int first);
    int groupOf(const QString& code);
    // Notes the next server row's group and place in it; returns the group, -1 for none.
    int fileRow(int row);
    void regroup();
    void serversChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    QSortFilterProxyModel* m_filterByName = nullptr;
    QHash<QString, QSortFilterProxyModel*> m_countryProxies;
    // Row order: the codes in the order given, so a row number names the same country everywhere.
    QStringList m_codes;

    // The servers grouped by country once, in one pass over the server rows: each country's view stands on
    // the rows of its own country instead of filtering every server, so building the countries costs the
    // number of servers, not countries times servers. Codes that differ only in letter case share a group.
    ServerModel* m_servers = nullptr;
    QVector<QVector<CountryServers*>> m_groups;   // group -> the country views that show it
    QHash<QString, int> m_groupOfFolded;           // country code in folded case -> group
    QHash<QString, int> m_groupOfCode;             // country code as given -> group, -1 for none
    QVector<int> m_rowGroup;                       // server row -> group, -1 for none
    QVector<int> m_rowPlace;                       // server row -> its place within the group
    QVector<int> m_groupSize;
};
