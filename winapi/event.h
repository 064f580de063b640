#pragma once
#include "winapi/errors.h"

#include <QObject>

// Kernel event objects and the notifier that turns a signalled event into a call on its thread
// (QWinEventNotifier's role on Windows).
namespace winapi {

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~quintptr(0));

// Null on failure (last error set).
HANDLE CreateEventW(bool manualReset, bool initialState);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
// Closes an event handle; false with ERROR_INVALID_HANDLE for anything else.
bool CloseHandle(HANDLE handle);

class EventNotifier : public QObject
{
    Q_OBJECT
public:
    // Enabled from construction; activated() is emitted on the thread the notifier lives in.
    explicit EventNotifier(HANDLE event, QObject* parent = nullptr);
    ~EventNotifier() override;

    HANDLE handle() const { return m_event; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void activated(winapi::HANDLE event);

private:
    void check();

    HANDLE m_event;
    bool m_enabled = true;
    friend struct EventTable;
};

} // namespace winapi
