/*
 * Keeps the library loaded for the object's lifetime, so the looked-up pointer must not be used
 * after the object is gone.
 */
#include "win/windynamicfunction.h"

WinDynamicFunction::WinDynamicFunction(const QString& library, const QByteArray& symbol)
{
    m_module = winapi::LoadLibrary(library);
    if (m_module)
        m_function = winapi::GetProcAddress(m_module, symbol);
}

WinDynamicFunction::~WinDynamicFunction()
{
    if (m_module)
        winapi::FreeLibrary(m_module);
}
