#pragma once
#include "winapi/kernel.h"

#include <QByteArray>
#include <QString>

// A function looked up at run time, for calls the oldest supported Windows lacks. Users test the
// pointer; nothing is reported when the library or the function is missing.
class WinDynamicFunction
{
public:
    WinDynamicFunction(const QString& library, const QByteArray& symbol);
    ~WinDynamicFunction();

    WinDynamicFunction(const WinDynamicFunction&) = delete;
    WinDynamicFunction& operator=(const WinDynamicFunction&) = delete;

    void* pointer() const { return m_function; }
    template<typename F>
    F as() const { return reinterpret_cast<F>(m_function); }
    explicit operator bool() const { return m_function != nullptr; }

private:
    winapi::HMODULE m_module = 0;
    void* m_function = nullptr;
};
