// COmbrixApp: what the module starts for its controls and stops before it is unloaded.
#pragma once

#include <windows.h>

#include <mutex>

namespace ombrix {

class COmbrixApp {
  public:
    // Starts Winsock 2.2 and COM for the calling thread. A start that fails is not reported: the
    // module works on and the matching stop is skipped.
    BOOL InitInstance() noexcept;
    // Stops what InitInstance started.
    int ExitInstance() noexcept;

    // InitInstance once, until Stop; then ExitInstance. Safe from any thread, never under the
    // loader lock.
    void Start() noexcept;
    void Stop() noexcept;

  private:
    static constexpr WORD kWinsockVersion = MAKEWORD(2, 2);

    std::mutex mutex_;
    bool running_ = false;
    bool winsockStarted_ = false;
    bool comInitialised_ = false;
    DWORD comThread_ = 0;  // COM is uninitialised only on the thread that initialised it
};

}  // namespace ombrix
