#include "media/frame_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace media {

CVideoBuffer::CVideoBuffer(int width, int height, const std::uint8_t* pixels, const SYSTEMTIME& time) {
    Assign(width, height, pixels, time);
}

void CVideoBuffer::Assign(int width, int height, const std::uint8_t* pixels, const SYSTEMTIME& time) {
    const int stride = DibStride(width);
    // The only step that can fail, and it changes nothing when it does: the frame stays as it was.
    pixels_.resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
    const size_t row = static_cast<size_t>(width) * 3;
    if (!pixels) {
        std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    } else if (static_cast<size_t>(stride) == row) {
        std::memcpy(pixels_.data(), pixels, pixels_.size());
    } else {
        // The decoder's rows are tight; a DIB row ends on a four-byte boundary.
        for (int y = 0; y < height; ++y) {
            std::uint8_t* to = pixels_.data() + static_cast<size_t>(y) * stride;
            std::memcpy(to, pixels + static_cast<size_t>(y) * row, row);
            std::memset(to + row, 0, stride - row);
        }
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
    time_ = time;
    valid_ = true;
}

BITMAPINFOHEADER CVideoBuffer::Header() const noexcept {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width_;
    header.biHeight = height_;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(Size());
    return header;
}

CBufferControl::CBufferControl() = default;
CBufferControl::~CBufferControl() = default;

CBufferControl::Access CBufferControl::Lock() {
    return Access(state_.Lock());
}

std::optional<CBufferControl::Access> CBufferControl::Lock(std::chrono::milliseconds timeout) {
    if (timeout == kInfinite) return Lock();
    auto state = state_.TryLock(timeout);
    if (!state) return std::nullopt;
    return Access(std::move(*state));
}

void CBufferControl::Flush() noexcept {
    Lock().RemoveAll();
}

int CBufferControl::Access::AddBuffer(int width, int height, const std::uint8_t* pixels,
                                      const SYSTEMTIME& time) noexcept {
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return -1;
    auto& frames = state_->frames;
    try {
        if (static_cast<int>(frames.size()) >= kMaxFrames) {
            // The oldest frame's memory serves the new one, which then moves to the back. A refill
            // that fails leaves the oldest frame as it was, so the queue keeps all it had.
            frames.front()->Assign(width, height, pixels, time);
            std::rotate(frames.begin(), frames.begin() + 1, frames.end());
        } else {
            // Else the memory of the frame dropped last, when there is one.
            std::unique_ptr<CVideoBuffer> frame = std::move(state_->spare);
            if (frame)
                frame->Assign(width, height, pixels, time);
            else
                frame = std::make_unique<CVideoBuffer>(width, height, pixels, time);
            frames.push_back(std::move(frame));
        }
    } catch (const std::bad_alloc&) {
        ::OutputDebugStringA("Add Node Error \n");
        return -1;
    }
    return static_cast<int>(frames.size()) - 1;
}

int CBufferControl::Access::GetCount() const noexcept {
    return static_cast<int>(state_->frames.size());
}

const CVideoBuffer* CBufferControl::Access::GetAt(int i) const noexcept {
    const auto& frames = state_->frames;
    if (i < 0 || i >= static_cast<int>(frames.size())) return nullptr;
    return frames[i].get();
}

bool CBufferControl::Access::RemoveHead() noexcept {
    auto& frames = state_->frames;
    if (frames.empty()) return false;
    state_->spare = std::move(frames.front());
    frames.erase(frames.begin());
    return true;
}

void CBufferControl::Access::RemoveAllButLast() noexcept {
    auto& frames = state_->frames;
    if (frames.size() <= 1) return;
    state_->spare = std::move(frames.front());
    frames.erase(frames.begin(), frames.end() - 1);
}

void CBufferControl::Access::RemoveAll() noexcept {
    // A stopped stream gives its memory back: the next one may have another size.
    state_->frames.clear();
    state_->spare.reset();
}

}  // namespace media
