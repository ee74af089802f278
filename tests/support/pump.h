// Runs this thread's messages for a while, as a window of a test needs to paint, time and answer.
#pragma once

#include <windows.h>

namespace test {

// Dispatches every message of this thread for `milliseconds`, napping `nap` between rounds.
inline void PumpFor(int milliseconds, DWORD nap = 2) {
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(nap);
    } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

}  // namespace test
