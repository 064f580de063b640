#pragma once
#include <QString>

namespace zvtest {

// An http address on 127.0.0.1 whose port nobody listens on at the time of the call.
QString closedLoopbackAddress();

// Points the backend and in-tunnel addresses of the settings file in the working directory at a
// closed loopback port, for tests that build the whole AppCore without a fake backend: its
// account controller sends requests at once and must never reach the deployment's address.
void keepServiceOnLoopback();

} // namespace zvtest
