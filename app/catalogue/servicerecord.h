#pragma once
#include <QHostAddress>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

// One service of a server as the server list describes it.
struct ServiceRecord
{
    qint32 serviceId = 0;
    qint32 port = 0;
    QString name;
    QHostAddress ip;
    QHostAddress vpnSubnet;
};

Q_DECLARE_METATYPE(ServiceRecord)

// The services of one server by name, in the order the names first came; a later record of a name replaces
// the earlier. A server has three or four: a short list costs less than a hash and is searched as fast.
class ServiceList
{
public:
    using Entry = QPair<QString, ServiceRecord>;

    void insert(const QString& name, const ServiceRecord& record)
    {
        for (Entry& entry : m_entries) {
            if (entry.first == name) {
                entry.second = record;
                return;
            }
        }
        m_entries.append({name, record});
    }
    // Null when the list has no service of that name.
    const ServiceRecord* find(const QString& name) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.first == name)
                return &entry.second;
        }
        return nullptr;
    }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    const QVector<Entry>& entries() const { return m_entries; }

private:
    QVector<Entry> m_entries;
};
