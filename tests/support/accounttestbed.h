#pragma once
#include "accountlinks.h"
#include "fakebackend.h"
#include "testenv.h"

#include <QString>
#include <QStringList>

namespace zvtest {

// Collects what reaches Qt's message logger while it lives (still passing it on), so a test can
// show that no secret is written there.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QString text() const;
    const QStringList& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList m_messages;
    QtMessageHandler m_previous;
};

// What a test of the account controller stands on: its own working directory, a fake backend
// the settings point at, and the recorder behind the controller's links.
struct AccountTestBed
{
    TestWorkDir dir;
    FakeBackend backend;
    AccountLinksRecorder links;

    // Starts the backend, points "Service" at it (and at the in-tunnel fake when given) and
    // empties the application log.
    bool start(const QString& inTunnelAddress = QString());
};

} // namespace zvtest
