// The size of the last decoded frame. The frame callbacks store it and ask for a new layout when it
// changes; the layout, the switching menus and the page read it on the user-interface thread.
// Beside it, the request for the receive size nearest the fixed size, which a frame callback takes.
#pragma once

#include <atomic>

#include "win/guarded.h"

namespace media {

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

class ImageSize {
  public:
    // Stores a frame's size; true when it differs from the one stored before.
    bool Update(FrameSize size) noexcept {
        auto stored = size_.Lock();
        if (*stored == size) return false;
        *stored = size;
        return true;
    }
    FrameSize Get() noexcept { return *size_.Lock(); }
    // 0 × 0: no frame since the stream stopped.
    void Reset() noexcept { *size_.Lock() = {}; }

    // AutoChangeReceiveImgSize: whether the requests are taken at all.
    void EnableReceiveSizeRequests(bool enable) noexcept { receiveSizeEnabled_ = enable; }
    // SetInfo 136: the next frame asks for the supported resolution nearest the fixed size.
    void RequestReceiveSize() noexcept { receiveRequests_ = 1; }
    // The frame callback: true once after a request while requests are enabled; it then posts
    // WM_OCX_AUTO_RECEIVE_SIZE (0, 0).
    bool TakeReceiveSizeRequest() noexcept {
        if (!receiveSizeEnabled_) return false;
        int expected = receiveRequests_.load();
        while (expected > 0)
            if (receiveRequests_.compare_exchange_weak(expected, 0)) return true;
        return false;
    }

  private:
    win::Guarded<FrameSize> size_;
    std::atomic<bool> receiveSizeEnabled_{false};
    std::atomic<int> receiveRequests_{0};
};

}  // namespace media
