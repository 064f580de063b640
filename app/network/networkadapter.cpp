/*
 * Keeps the device name it was built with; both metric calls have empty bodies here.
 */
#include "network/networkadapter.h"

NetworkAdapter::NetworkAdapter(const QString& devNode) : m_devNode(devNode) {}

NetworkAdapter::~NetworkAdapter() = default;

QString NetworkAdapter::devNode() const { return m_devNode; }

void NetworkAdapter::setMetricToLowest() {}

void NetworkAdapter::restoreOriginalMetric() {}
