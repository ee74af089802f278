#include "io/alarm_settings.h"

#include <windows.h>

namespace io {

bool AlarmSettings::PopupCurrentWindow(const std::wstring& title) const {
    // An empty title would name any untitled window, hidden ones of this process among them.
    if (!autoPopup_ || title.empty()) return true;
    HWND window = ::FindWindowW(nullptr, title.c_str());
    if (!window) return true;
    ::SetForegroundWindow(window);
    // The focus can be given only to a window of this thread's queue; another thread's window is
    // brought to the front instead.
    if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) ::SetFocus(window);
    ::ShowWindow(window, SW_SHOWMAXIMIZED);
    return true;
}

}  // namespace io
