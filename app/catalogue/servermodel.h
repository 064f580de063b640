#pragma once
#include "catalogue/selectablemodel.h"

#include <QList>
#include <QSortFilterProxyModel>

class VPNServer;

// One row per catalogue server; the model owns the servers it holds.
class ServerModel : public SelectableModel
{
    Q_OBJECT
    Q_PROPERTY(QSortFilterProxyModel* sortModel READ sortModel WRITE setSortModel NOTIFY sortModelChanged)
    Q_PROPERTY(QSortFilterProxyModel* favouriteModel READ favouriteModel WRITE setFavouriteModel NOTIFY favouriteModelChanged)
    Q_PROPERTY(CurrentSort sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
public:
    // applySortMode maps these to NameRole, AveragePingRole and IsocodeRole.
    enum CurrentSort { ByNames = 0, ByPing = 1, ByIsocode = 2 };
    Q_ENUM(CurrentSort)

    enum Roles {
        // The roles count up from here, so IsocodeRole is 258 and DemoRole 268; one inserted in
        // between shifts all that follow.
        NameRole = Qt::UserRole + 1, // 257
        IsocodeRole,
        PingRole,
        SignalStrengthRole,
        IdRole,
        AveragePingRole,
        IsDownRole,
        IsOptimalRole,
        IsFavouriteRole,
        CountryRole,
        FavIndexRole,
        DemoRole,
        // Not for QML: whether the server ever answered, so unmeasured servers sort after measured ones.
        MeasuredRole,
    };

    explicit ServerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool selected() const override;

    QSortFilterProxyModel* sortModel() const { return m_sortModel; }
    void setSortModel(QSortFilterProxyModel* model);
    QSortFilterProxyModel* favouriteModel() const { return m_favouriteModel; }
    void setFavouriteModel(QSortFilterProxyModel* model);
    CurrentSort sortMode() const { return m_sortMode; }
    void setSortMode(CurrentSort mode);

    void appendServer(VPNServer* server);
    void appendServers(const QList<VPNServer*>& servers);
    void clearServers();
    VPNServer* serverAt(int row) const { return m_servers.value(row); }
    // From the server in that row.
    void serverPingChanged(int row);
    void serverFavouriteChanged(int row);

public slots:
    void selectAll(bool select) override;

signals:
    void sortModelChanged();
    void favouriteModelChanged();
    void sortModeChanged();

private:
    void applySortMode();
    void adopt(VPNServer* server);

    // In order of insertion, which is also the order of the favourites view.
    QList<VPNServer*> m_servers;
    // Must agree with the sort role set in the constructor, because applySortMode runs only when
    // the mode changes.
    CurrentSort m_sortMode = ByNames;
    QSortFilterProxyModel* m_sortModel = nullptr;
    QSortFilterProxyModel* m_favouriteModel = nullptr;
};
