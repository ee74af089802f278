// How a worker or callback thread hands work to the user-interface thread: a private message
// posted (never sent) to the control's window. Posting never waits for that thread, so a thread
// that posts can always be joined by it.
#pragma once

#include <windows.h>

#include <atomic>

#include "core/private_messages.h"

namespace core {

class MessagePoster {
  public:
    // False when there is no window (yet, or any more) or its queue refused the message.
    virtual bool Post(ombrix::PrivateMessage message, WPARAM wp = 0, LPARAM lp = 0) noexcept = 0;
    // Asks the window to paint itself again; never waits for it.
    virtual void Repaint() noexcept = 0;

  protected:
    ~MessagePoster() = default;
};

// Posts to the control's window while it exists: it is attached when the window is created and
// detached before it goes, so that a late post is dropped rather than reaching a reused handle.
class WindowPoster final : public MessagePoster {
  public:
    void Attach(HWND window) noexcept { window_ = window; }
    void Detach() noexcept { window_ = nullptr; }

    bool Post(ombrix::PrivateMessage message, WPARAM wp = 0, LPARAM lp = 0) noexcept override {
        HWND window = window_.load();
        return window && ::PostMessageW(window, message, wp, lp);
    }
    void Repaint() noexcept override {
        if (HWND window = window_.load()) ::InvalidateRect(window, nullptr, FALSE);
    }

  private:
    std::atomic<HWND> window_{nullptr};
};

}  // namespace core
