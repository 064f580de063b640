/*
 * Passes the parent to AppCore and adds no behaviour of its own.
 */
#include "winappcore.h"

WinAppCore::WinAppCore(QObject* parent) : AppCore(parent) {}

WinAppCore::~WinAppCore() = default;
