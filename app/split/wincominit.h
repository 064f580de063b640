#pragma once
#include "winapi/errors.h"

#include <QObject>

// Enters the creating thread into COM's multithreaded apartment and leaves it again on destruction,
// when entering succeeded. A thread already in a single-threaded apartment keeps it (COM usable).
class WinComInit : public QObject
{
    Q_OBJECT
public:
    explicit WinComInit(QObject* parent = nullptr);
    ~WinComInit() override;

    bool initialized() const { return m_initialized; }
    winapi::HRESULT result() const { return m_result; }

private:
    winapi::HRESULT m_result = winapi::S_OK;
    bool m_initialized = false;
};
