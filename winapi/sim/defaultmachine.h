#pragma once
#include <QList>
#include <QString>

// The services a fresh simulated machine has, shared by the registry (their configuration keys) and the
// service manager (their run state). Simulation only.
namespace winapi::sim {

struct DefaultService
{
    QString name;
    QString displayName;
    QString imagePath;  // as the registry holds it, unexpanded
    quint32 type = 0x20;
    quint32 startType = 2;
    QString objectName; // the account
    bool running = true;
};

const QList<DefaultService>& defaultServices();

QString servicesKeyPath(); // "SYSTEM\CurrentControlSet\Services"

} // namespace winapi::sim
