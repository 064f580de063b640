#pragma once
#include "core/systemsetup.h"

// The autostart task through the Task Scheduler and the prerequisite values in the machine's registry.
class WinSystemSetup : public SystemSetup
{
public:
    // Lives for the whole run: the settings' pool threads may still use it while the program quits.
    static WinSystemSetup* instance();

    bool queryAutostart() override;
    bool createAutostart() override;
    bool removeAutostart() override;
    void setServiceToAutostart(const QString& service) override;
    void setRasManParameter(const QString& name, int value) override;
};
