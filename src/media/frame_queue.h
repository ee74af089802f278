// The decoded-frame queue between the client library's frame callback and whoever shows the
// picture. The producer must never wait long and the consumers only ever want the latest picture,
// so the newest frame wins: older frames are thrown away, and the queue never holds more than a
// few (a stalled consumer makes the producer recycle the oldest frame instead of growing it).
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "win/guarded.h"

namespace media {

// One decoded frame as a 24-bit DIB: BGR triples, rows bottom-up, each row padded to a multiple of
// four bytes, so that a BITMAPINFOHEADER of the frame's width and height describes the pixels
// exactly. The decoder's rows are exactly width × 3 bytes; the copy pads them.
class CVideoBuffer {
  public:
    // Pixels of `width` × `height` in the decoder's layout, or null for a black frame. Throws
    // std::bad_alloc when the memory can't be had.
    CVideoBuffer(int width, int height, const std::uint8_t* pixels, const SYSTEMTIME& time);
    virtual ~CVideoBuffer() = default;

    // Refills the frame in place: its memory is kept when it is large enough. When the memory
    // can't be had it throws std::bad_alloc and the frame stays as it was.
    void Assign(int width, int height, const std::uint8_t* pixels, const SYSTEMTIME& time);

    // The DIB pixels, or null when the frame holds none.
    const std::uint8_t* GetData() const noexcept { return valid_ ? pixels_.data() : nullptr; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    int Stride() const noexcept { return stride_; }  // bytes per DIB row
    int Size() const noexcept { return stride_ * height_; }
    const SYSTEMTIME& Time() const noexcept { return time_; }

    // The header that DrawDib and the DIB functions take for these pixels.
    BITMAPINFOHEADER Header() const noexcept;

  private:
    bool valid_ = false;
    std::vector<std::uint8_t> pixels_;
    SYSTEMTIME time_{};
    int width_ = 0, height_ = 0, stride_ = 0;
};

// Bytes of a 24-bit DIB row of `width` pixels.
constexpr int DibStride(int width) noexcept {
    return (width * 3 + 3) & ~3;
}

// The largest frame the queue takes: a decoded size beyond it is a corrupt stream, not a picture.
inline constexpr int kMaxFrameSide = 8192;

namespace detail {
struct QueuedFrames {
    std::vector<std::unique_ptr<CVideoBuffer>> frames;  // oldest first
    std::unique_ptr<CVideoBuffer> spare;                // the last frame dropped, whose memory the next one reuses
};
}  // namespace detail

class CBufferControl {
  public:
    // Frames kept at most; the producer then reuses the oldest one's memory.
    static constexpr int kMaxFrames = 4;
    static constexpr auto kInfinite = std::chrono::milliseconds::max();

    // The queue, reached only while its lock is held.
    class Access {
      public:
        // Queues a copy of a frame (rows of exactly width × 3 bytes); the index of the new frame,
        // or -1 when the size is absurd or the memory ran out. The frames queued before stay.
        int AddBuffer(int width, int height, const std::uint8_t* pixels, const SYSTEMTIME& time) noexcept;
        int GetCount() const noexcept;
        // Frame i, oldest first; null when there is none.
        const CVideoBuffer* GetAt(int i) const noexcept;
        // Drops the oldest frame; false when the queue was empty.
        bool RemoveHead() noexcept;
        // Keeps only the newest frame, which becomes frame 0.
        void RemoveAllButLast() noexcept;
        void RemoveAll() noexcept;

      private:
        friend class CBufferControl;
        explicit Access(win::Guarded<detail::QueuedFrames>::Access state) noexcept : state_(std::move(state)) {}
        win::Guarded<detail::QueuedFrames>::Access state_;
    };

    CBufferControl();
    virtual ~CBufferControl();
    CBufferControl(const CBufferControl&) = delete;
    CBufferControl& operator=(const CBufferControl&) = delete;

    // Waits for the lock.
    Access Lock();
    // Gives up after `timeout` (0 only tries, kInfinite waits).
    std::optional<Access> Lock(std::chrono::milliseconds timeout);

    // Empties the queue, waiting for the lock: the stream stopped or changed.
    void Flush() noexcept;

  private:
    win::Guarded<detail::QueuedFrames> state_;
};

}  // namespace media
