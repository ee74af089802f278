#include "module/app.h"

#include <winsock2.h>
#include <objbase.h>

namespace ombrix {

BOOL COmbrixApp::InitInstance() noexcept {
    WSADATA data;
    winsockStarted_ = ::WSAStartup(kWinsockVersion, &data) == 0;
    // S_FALSE (already initialised) counts too: each success takes one uninitialisation.
    comInitialised_ = SUCCEEDED(::CoInitialize(nullptr));
    return TRUE;
}

int COmbrixApp::ExitInstance() noexcept {
    if (winsockStarted_) ::WSACleanup();
    if (comInitialised_) ::CoUninitialize();
    winsockStarted_ = comInitialised_ = false;
    return 0;
}

}  // namespace ombrix
