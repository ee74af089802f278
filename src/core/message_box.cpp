#include "core/message_box.h"

#include <string>

namespace core {

int ShowMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type, bool rightToLeft) {
    std::wstring t(text), c(caption);
    if (owner && !::IsWindow(owner)) owner = nullptr;
    if (rightToLeft) type |= MB_RTLREADING;
    return ::MessageBoxW(owner, t.c_str(), c.c_str(), type);
}

}  // namespace core
