#include "message_loop.h"

#include "host_window.h"

namespace host {

namespace {

void Deliver(HostWindow& window, MSG& msg) {
    if (window.PreTranslate(msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

}  // namespace

int RunMessageLoop(HostWindow& window) {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        Deliver(window, msg);
    return static_cast<int>(msg.wParam);
}

bool PumpMessages(HostWindow& window, DWORD timeoutMs, const std::function<bool()>& done) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return done && done();
            }
            Deliver(window, msg);
            if (done && done()) return true;
        }
        if (done && done()) return true;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

}  // namespace host
