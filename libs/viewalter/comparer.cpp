#include "viewalter/comparer.h"

#include <algorithm>
#include <cstdlib>

namespace viewalter {

GreyPicture Reduce(const std::uint8_t* pixels, int width, int height) noexcept {
    GreyPicture grey{};
    const std::size_t stride = RowBytes(width);
    for (int sy = 0; sy < kSampleRows; ++sy) {
        const int y0 = sy * height / kSampleRows, y1 = std::max(y0 + 1, (sy + 1) * height / kSampleRows);
        for (int sx = 0; sx < kSampleColumns; ++sx) {
            const int x0 = sx * width / kSampleColumns, x1 = std::max(x0 + 1, (sx + 1) * width / kSampleColumns);
            std::uint32_t sum = 0;
            for (int y = y0; y < y1; ++y) {
                // Bottom-up: the top row of the picture is the last in memory.
                const std::uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
                    sum += (p[0] * 29u + p[1] * 150u + p[2] * 77u) >> 8;  // BGR to luma
                }
            }
            grey[static_cast<std::size_t>(sy) * kSampleColumns + sx] =
                static_cast<std::uint8_t>(sum / static_cast<std::uint32_t>((y1 - y0) * (x1 - x0)));
        }
    }
    return grey;
}

Comparison Compare(const GreyPicture& reference, const GreyPicture& current, const BlockMask& areas,
                   int threshold) noexcept {
    Comparison result;
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            if (!IsMarked(areas, column, row)) continue;
            int sum = 0;
            for (int y = 0; y < kSamples; ++y) {
                const std::size_t base = static_cast<std::size_t>(row * kSamples + y) * kSampleColumns +
                                         static_cast<std::size_t>(column) * kSamples;
                for (int x = 0; x < kSamples; ++x)
                    sum += std::abs(int{reference[base + x]} - int{current[base + x]});
            }
            const int difference = sum / (kSamples * kSamples);
            result.peak = std::max(result.peak, difference);
            if (difference > threshold) {
                Mark(result.changed, column, row, true);
                ++result.changedCount;
            }
        }
    }
    return result;
}

bool IsMarked(const BlockMask& mask, int column, int row) noexcept {
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return false;
    return (mask.rows[row] >> column) & 1u;
}

void Mark(BlockMask& mask, int column, int row, bool on) noexcept {
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return;
    const auto bit = static_cast<std::uint16_t>(1u << column);
    mask.rows[row] = static_cast<std::uint16_t>(on ? mask.rows[row] | bit : mask.rows[row] & ~bit);
}

int CountMarked(const BlockMask& mask) noexcept {
    int count = 0;
    for (std::uint16_t row : mask.rows)
        for (std::uint16_t bits = row; bits; bits = static_cast<std::uint16_t>(bits & (bits - 1)))
            ++count;
    return count;
}

SceneChangeSettings Bounded(const SceneChangeSettings& settings) noexcept {
    SceneChangeSettings s = settings;
    s.threshold = std::clamp(s.threshold, kMinThreshold, kMaxThreshold);
    s.settleMs = std::clamp(s.settleMs, 0, kMaxSettleMs);
    s.minBlocks = std::clamp(s.minBlocks, 1, kBlocks);
    s.enabled = s.enabled ? 1 : 0;
    return s;
}

SceneChangeSettings DefaultSettings(int camera) noexcept {
    SceneChangeSettings s{};
    s.header = {kRecordMagic, kKindSettings, kRecordVersion, camera, sizeof(SceneChangeSettings)};
    s.threshold = kDefaultThreshold;
    s.settleMs = kDefaultSettleMs;
    s.minBlocks = 1;
    s.enabled = 1;
    return s;
}

void Watch::Reset() noexcept {
    haveReference_ = false;
    pending_ = false;
}

std::optional<Comparison> Watch::Feed(const GreyPicture& frame, const SceneChangeSettings& settings,
                                      std::uint32_t nowMs) noexcept {
    if (!haveReference_) {
        reference_ = frame;
        haveReference_ = true;
        pending_ = false;
        return std::nullopt;
    }
    const Comparison comparison = Compare(reference_, frame, settings.areas, settings.threshold);
    if (!settings.enabled || comparison.changedCount < settings.minBlocks) {
        pending_ = false;  // gone before it settled: not a change of the scene
        return std::nullopt;
    }
    if (!pending_) {
        pending_ = true;
        pendingSince_ = nowMs;
    }
    if (nowMs - pendingSince_ < static_cast<std::uint32_t>(settings.settleMs)) return std::nullopt;
    reference_ = frame;  // the changed scene is the scene from now on
    pending_ = false;
    return comparison;
}

}  // namespace viewalter
