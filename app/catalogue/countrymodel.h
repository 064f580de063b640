#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QStringList>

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

    QSortFilterProxyModel* m_filterByName = nullptr;
    QHash<QString, QSortFilterProxyModel*> m_countryProxies;
    // Row order: the codes in the order given, so a row number names the same country everywhere.
    QStringList m_codes;
};
