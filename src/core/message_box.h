// The one way the control and its dialogs show a message box.
#pragma once

#include <windows.h>

#include <string_view>

namespace core {

// Owned by `owner` only while that is still a window; otherwise ownerless. A right-to-left
// language adds MB_RTLREADING, and nothing else is added to `type`. Returns the box's result.
int ShowMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type, bool rightToLeft);

}  // namespace core
