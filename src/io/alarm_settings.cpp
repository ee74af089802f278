#include "io/alarm_settings.h"

#include <windows.h>

namespace io {

bool AlarmSettings::PopupCurrentWindow(const std::wstring& title) const {
    if (!autoPopup_) return true;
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
