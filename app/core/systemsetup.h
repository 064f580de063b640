#pragma once
#include <QString>

// What the settings' autostart and prerequisite slots ask of the system: the autostart task and the
// registry values the VPN protocols need. The system area implements it; the settings hold only this
// interface, so that the ground includes nothing above it.
class SystemSetup
{
public:
    virtual ~SystemSetup() = default;

    // The task operations block until the tool has ended; the settings run them on pool threads.
    // Whether the task exists (false when that cannot be told).
    virtual bool queryAutostart() = 0;
    // True when the task was created.
    virtual bool createAutostart() = 0;
    // True when the task may still be there.
    virtual bool removeAutostart() = 0;

    // One registry value each; a failure is only logged.
    virtual void setServiceToAutostart(const QString& service) = 0;
    virtual void setRasManParameter(const QString& name, int value) = 0;
};
