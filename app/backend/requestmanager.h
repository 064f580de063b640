#pragma once
#include <QHash>
#include <QObject>
#include <QVariantMap>

class Request;

// Publishes some request objects to QML by name, so pages can follow their progress and errors.
class RequestManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap requests READ requests CONSTANT)
public:
    static RequestManager* instance();

    QVariantMap requests() const { return m_requests; }
    // Stores the request under the name (an existing entry is overwritten). The entry goes when
    // the request is destroyed, so the map never holds a dangling object.
    void addRequest(const QString& name, Request* request);
    Request* request(const QString& name) const;

private:
    RequestManager() = default;
    QVariantMap m_requests;
    QHash<QString, Request*> m_objects;
};
