#pragma once
#include "appcore.h"

// The Windows application object: applies the firewall parameters as WFP filters and finds the
// TAP adapter. Until that layer exists it is the portable AppCore.
class WinAppCore : public AppCore
{
    Q_OBJECT
public:
    explicit WinAppCore(QObject* parent = nullptr);
    ~WinAppCore() override;
};
