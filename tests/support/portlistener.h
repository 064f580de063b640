#pragma once
#include <QString>

namespace zvtest {

// The process listening for TCP on port of 127.0.0.1 (also through the any-address), read from this host's
// socket tables: 0 when nobody listens, -1 when the socket is found but not its process.
qint64 tcpListenerPid(quint16 port);

// Empty when expectedPid is the one listening on the port; otherwise what to fail with, naming the holder.
// A test sends nothing to a listener it did not start: it may be a user's own copy of the program.
QString foreignListener(quint16 port, qint64 expectedPid);

} // namespace zvtest
