#pragma once
#include <QWindow>

namespace zvtest {

// Sends what a window manager sends when the user clicks the window's close button
// (WM_DELETE_WINDOW on the X display). False when the display cannot be reached.
bool sendCloseRequest(WId window);

} // namespace zvtest
