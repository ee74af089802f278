// The size of the last decoded frame. The frame callbacks store it and ask for a new layout when it
// changes; the layout, the switching menus and the page read it on the user-interface thread.
#pragma once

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

  private:
    win::Guarded<FrameSize> size_;
};

}  // namespace media
