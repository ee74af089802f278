// How the library calls its user back: one callback object per pane, never called after Close.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/viewpane.h"

namespace viewpane {

// The callback object and the rule that none is called after Close. No lock is held while the
// callback runs: a call is counted under way, and Clear waits for the calls under way on other
// threads (one on its own thread is the call that is closing the object).
class CallbackSlot {
  public:
    void Set(CViewPaneCallBack* callback) noexcept;
    void Clear() noexcept;
    BOOL Notify(int code, int value, void* data) noexcept;
    BOOL SizeNotify(int code, void* data) noexcept;
    BOOL MulticastRequest(int code, int value, void* data) noexcept;
    BOOL PtzButton(int code, int value) noexcept;
    // An output button: the code with {module, pin}.
    BOOL OutputButton(int code, int module, int pin) noexcept;

  private:
    template <typename Call>
    BOOL Run(Call call) noexcept;

    std::mutex mutex_;
    std::condition_variable done_;
    CViewPaneCallBack* callback_ = nullptr;
    std::vector<DWORD> callers_;  // the thread of each call under way
};

}  // namespace viewpane
