// Where the pane's own windows (the multicast and the update window) first appear.
#pragma once

#include <windows.h>

#include <algorithm>

namespace viewpane {

// Puts `window` beside the top left of `anchor`, inside the work area of the anchor's monitor.
inline void PlaceBeside(HWND window, HWND anchor) noexcept {
    RECT box{}, area{};
    ::GetWindowRect(window, &box);
    ::GetWindowRect(anchor, &area);
    MONITORINFO monitor{sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromWindow(anchor, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int x = std::clamp<int>(area.left + 24, work.left, std::max<int>(work.left, work.right - w));
    const int y = std::clamp<int>(area.top + 36, work.top, std::max<int>(work.top, work.bottom - h));
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace viewpane
