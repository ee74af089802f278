// The detector's arithmetic, free of windows: a frame reduced to a small grey picture, its blocks
// compared with a reference picture, and the rule that a change must last the settle time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/viewalter.h"

namespace viewalter {

// Each block is kSamples x kSamples grey samples, each the mean of its part of the frame.
inline constexpr int kSamples = 4;
inline constexpr int kSampleColumns = kGridColumns * kSamples;
inline constexpr int kSampleRows = kGridRows * kSamples;
inline constexpr int kMinFrameWidth = kGridColumns;
inline constexpr int kMinFrameHeight = kGridRows;
inline constexpr int kMaxFrameSide = 4096;
inline constexpr int kBlocks = kGridColumns * kGridRows;

using GreyPicture = std::array<std::uint8_t, kSampleColumns * kSampleRows>;

// The bytes of one row of a 24-bit frame, padded to 4.
constexpr std::size_t RowBytes(int width) noexcept {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

// Reduces a bottom-up 24-bit BGR frame to grey samples, row 0 at the top. The caller has checked
// the size against the limits above.
GreyPicture Reduce(const std::uint8_t* pixels, int width, int height) noexcept;

struct Comparison {
    BlockMask changed{};
    int changedCount = 0;
    int peak = 0;  // the largest difference of a watched block
};
// Each watched block's mean absolute difference against the reference, above `threshold`.
Comparison Compare(const GreyPicture& reference, const GreyPicture& current, const BlockMask& areas,
                   int threshold) noexcept;

bool IsMarked(const BlockMask& mask, int column, int row) noexcept;
void Mark(BlockMask& mask, int column, int row, bool on) noexcept;
int CountMarked(const BlockMask& mask) noexcept;

// Settings with every value cut to its range.
SceneChangeSettings Bounded(const SceneChangeSettings& settings) noexcept;
SceneChangeSettings DefaultSettings(int camera) noexcept;

// One camera's watch: the reference, and since when the watched blocks have been changed.
class Watch {
  public:
    // Drops the reference: the next frame becomes it.
    void Reset() noexcept;
    // Compares a frame taken at `nowMs`; answers the change once it has lasted the settle time,
    // after which the frame is the new reference.
    std::optional<Comparison> Feed(const GreyPicture& frame, const SceneChangeSettings& settings,
                                   std::uint32_t nowMs) noexcept;

  private:
    bool haveReference_ = false;
    GreyPicture reference_{};
    bool pending_ = false;
    std::uint32_t pendingSince_ = 0;
};

}  // namespace viewalter
