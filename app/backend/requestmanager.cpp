/*
 * Keeps one process-wide table of live requests by name, as a variant map for QML and a typed hash
 * for C++, with both changed together.
 */
#include "backend/requestmanager.h"

#include "backend/request.h"

RequestManager* RequestManager::instance()
{
    static RequestManager manager;
    return &manager;
}

void RequestManager::addRequest(const QString& name, Request* request)
{
    if (Request* previous = m_objects.value(name))
        disconnect(previous, &QObject::destroyed, this, nullptr);
    m_requests.insert(name, QVariant::fromValue(request));
    m_objects.insert(name, request);
    connect(request, &QObject::destroyed, this, [this, name, request] {
        // A request that no longer holds the name must not remove its successor's entry.
        if (m_objects.value(name) == request) {
            m_objects.remove(name);
            m_requests.remove(name);
        }
    });
}

Request* RequestManager::request(const QString& name) const { return m_objects.value(name); }
