#include "module/app.h"

#include <winsock2.h>
#include <objbase.h>

namespace ombrix {

BOOL COmbrixApp::InitInstance() noexcept {
    WSADATA data;
    winsockStarted_ = ::WSAStartup(kWinsockVersion, &data) == 0;
    // S_FALSE (already initialised) counts too: each success takes one uninitialisation.
    comInitialised_ = SUCCEEDED(::CoInitialize(nullptr));
    comThread_ = ::GetCurrentThreadId();
    return TRUE;
}

int COmbrixApp::ExitInstance() noexcept {
    if (winsockStarted_) ::WSACleanup();
    // On another thread the uninitialisation would take that thread's count, not ours.
    if (comInitialised_ && comThread_ == ::GetCurrentThreadId()) ::CoUninitialize();
    winsockStarted_ = comInitialised_ = false;
    return 0;
}

void COmbrixApp::Start() noexcept {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
    InitInstance();
}

void COmbrixApp::Stop() noexcept {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    ExitInstance();
}

}  // namespace ombrix
