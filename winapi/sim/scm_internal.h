#pragma once
#include <QString>

#include <functional>

// Links between simulated services inside this process. Simulation only.
namespace winapi::sim {

// Calls fn(running) whenever this process sees the named service become running or stop being running
// (its own changes and, while notifications are outstanding, other processes'), before any notification
// of that change is queued. fn must not call the service manager.
void watchServiceRunning(const QString& name, std::function<void(bool running)> fn);

// Starts or stops the named service at once; used by simulations that stand for a service.
void setServiceRunning(const QString& name, bool running);

} // namespace winapi::sim
