#pragma once
#include "application/appcore.h"

namespace zvtest {

// The application object with its firewall application recorded instead of applied.
class RecordingCore : public AppCore
{
public:
    void applyFirewall(const FirewallParams& params) override
    {
        ++applies;
        last = params;
    }
    int applies = 0;
    FirewallParams last;
};

} // namespace zvtest
