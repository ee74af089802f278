#include "config/page_close.h"

#include <cwchar>
#include <iterator>

namespace config {

void CloseConfigDialog(HWND page) noexcept {
    HWND tabs = page ? ::GetParent(page) : nullptr;
    HWND dialog = tabs ? ::GetParent(tabs) : nullptr;
    if (!dialog || (::GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD)) return;
    wchar_t className[16] = {};
    ::GetClassNameW(dialog, className, static_cast<int>(std::size(className)));
    if (std::wcscmp(className, L"#32770") != 0) return;  // the dialog class, not a host's frame
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
}

}  // namespace config
