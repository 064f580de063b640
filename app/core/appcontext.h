#pragma once
#include "core/network.h"

#include <memory>

class AppData;
class AppState;
class ConnectionController;
class NetworkAdapter;
class ServersController;

// What the areas may ask of the application object: the run's state and data, the tunnel adapter,
// the network the VPN runs over, and the two controllers the tray, the test port and the speed test
// read. The application object implements it and registers itself while it is built, so the areas
// never include the application folder.
class AppContext
{
public:
    // Null before the application object is built and after it is gone.
    static AppContext* instance() { return s_instance; }

    virtual AppState& state() = 0;
    virtual AppData& data() = 0;
    virtual std::shared_ptr<NetworkAdapter> tapAdapter() = 0;
    virtual Network originalNetwork() const = 0;
    virtual ConnectionController* connectContr() const = 0;
    virtual ServersController* servContr() const = 0;

protected:
    AppContext() = default;
    virtual ~AppContext() = default;
    static void setInstance(AppContext* context) { s_instance = context; }

private:
    static inline AppContext* s_instance = nullptr;
};
