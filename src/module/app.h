// COmbrixApp: what the module starts when it is loaded and stops when it is unloaded.
#pragma once

#include <windows.h>

namespace ombrix {

class COmbrixApp {
  public:
    // Starts Winsock 2.2 and COM for the loading thread. A start that fails is not reported: the
    // module loads anyway and the matching stop is skipped.
    BOOL InitInstance() noexcept;
    // Stops what InitInstance started.
    int ExitInstance() noexcept;

  private:
    static constexpr WORD kWinsockVersion = MAKEWORD(2, 2);

    bool winsockStarted_ = false;
    bool comInitialised_ = false;
};

}  // namespace ombrix
