// The Close button of a remote-configuration page ends the whole dialog, never the page alone and
// never a window that merely hosts the page.
#pragma once

#include <windows.h>

namespace config {

// Posts WM_CLOSE to the dialog whose tab control holds `page`: the page's parent's parent, when that
// is a top-level dialog. A page shown anywhere else closes nothing.
void CloseConfigDialog(HWND page) noexcept;

}  // namespace config
