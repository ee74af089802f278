#include "detect/motion_blocks.h"

#include <algorithm>

namespace detect {

using streamclient::kMotionBlocks;
using streamclient::kMotionPacketHasBlocks;
using streamclient::MotionBlock;
using streamclient::MotionRegionPacket;

namespace {

// A window edge from this column on is taken to the window's right edge: the video's last cell
// may end a little short of it.
constexpr int32_t kRightSnap = 352;

// A coordinate that a server's word makes far too large still converts to a number, not to
// what an out-of-range float conversion would give.
int32_t Truncate(float value) noexcept {
    if (!(value > 0)) return 0;
    return value >= 32767.0f ? 32767 : static_cast<int32_t>(value);
}

// The conversions are the server's single-precision arithmetic, step by step. The x87 unit keeps
// intermediates wider than a float, and a wider quotient can fall on the other side of a whole
// pixel or of a half cell: each step goes through memory, which rounds it to a float.
float Single(float value) noexcept {
    volatile float stored = value;
    return stored;
}

}  // namespace

std::optional<VideoScale> ScaleFor(int32_t videoWidth, int32_t videoHeight) noexcept {
    if (videoWidth <= 0 || videoHeight <= 0) return std::nullopt;
    return VideoScale{Single(static_cast<float>(videoWidth) / static_cast<float>(kEditWidth)),
                      Single(static_cast<float>(videoHeight) / static_cast<float>(kEditHeight))};
}

int32_t CellToWindow(uint16_t cell, float scale) noexcept {
    if (!(scale > 0)) return 0;
    return Truncate(Single(static_cast<float>(cell * kCellPixels) / scale));
}

uint16_t WindowToCell(int32_t pixel, float scale) noexcept {
    const float w = Single(scale * static_cast<float>(std::max(pixel, 0)));
    const int32_t n = Truncate(w) / kCellPixels;
    // Rounded to the nearer cell; an exact half goes down.
    const float fraction = Single(Single(w / static_cast<float>(kCellPixels)) - static_cast<float>(n));
    const int32_t cell = fraction > 0.5f ? n + 1 : n;
    return static_cast<uint16_t>(std::min(cell, 0xFFFF));
}

BlockTable LoadBlocks(const MotionRegionPacket& packet, VideoScale scale) noexcept {
    BlockTable table{};
    if (!(packet.blockBits & kMotionPacketHasBlocks)) return table;
    size_t next = 0;
    for (int k = 0; k < kMotionBlocks; ++k) {
        if (!(packet.blockBits & (1u << k))) continue;
        const MotionBlock& b = packet.blocks[k];
        WindowBlock& out = table[next++];
        out.used = true;
        out.rect.left = CellToWindow(b.left, scale.x);
        out.rect.top = CellToWindow(b.top, scale.y);
        out.rect.right = CellToWindow(b.right, scale.x);
        out.rect.bottom = CellToWindow(b.bottom, scale.y);
        if (out.rect.right >= kRightSnap) out.rect.right = kEditWidth;
        if (out.rect.bottom >= kEditHeight) out.rect.bottom = kEditHeight;
        out.sensitivity = b.sensitivity;
    }
    return table;
}

MotionRegionPacket StoreBlocks(const BlockTable& table, VideoScale scale) noexcept {
    MotionRegionPacket packet{};
    int n = 0;
    for (const WindowBlock& entry : table) {
        if (!entry.used) continue;
        MotionBlock b{};
        b.left = WindowToCell(entry.rect.left, scale.x);
        b.right = WindowToCell(entry.rect.right, scale.x);
        b.top = WindowToCell(entry.rect.top, scale.y);
        b.bottom = WindowToCell(entry.rect.bottom, scale.y);
        b.sensitivity = static_cast<uint16_t>(std::clamp(entry.sensitivity, 0, 0xFFFF));
        if (!b.left && !b.right && !b.top && !b.bottom && !b.sensitivity) continue;
        packet.blocks[n] = b;
        packet.blockBits |= 1u << n;
        ++n;
    }
    if (n) packet.blockBits |= kMotionPacketHasBlocks;
    return packet;
}

BlockRect Normalise(int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

bool Overlaps(const BlockRect& a, const BlockRect& b) noexcept {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool TouchesAnyBlock(const BlockTable& table, const BlockRect& rect) noexcept {
    return std::any_of(table.begin(), table.end(),
                       [&](const WindowBlock& entry) { return entry.used && Overlaps(entry.rect, rect); });
}

bool MakeRoom(BlockTable& table) noexcept {
    for (WindowBlock& entry : table) {
        if (entry.used && (entry.rect.left == entry.rect.right || entry.rect.top == entry.rect.bottom)) {
            entry.used = false;
            break;
        }
    }
    return std::any_of(table.begin(), table.end(), [](const WindowBlock& entry) { return !entry.used; });
}

bool AddBlock(BlockTable& table, const BlockRect& rect, int32_t sensitivity) noexcept {
    for (WindowBlock& entry : table) {
        if (entry.used) continue;
        entry = {true, rect, sensitivity};
        return true;
    }
    return false;
}

void DeleteBlocks(BlockTable& table, const BlockRect& rect) noexcept {
    for (WindowBlock& entry : table)
        if (entry.used && Overlaps(entry.rect, rect)) entry.used = false;
}

void ClearBlocks(BlockTable& table) noexcept {
    for (WindowBlock& entry : table)
        entry.used = false;
}

uint32_t CapabilityOf(const streamclient::MotionStatusBlock& status, int32_t camera) noexcept {
    if (camera < 0 || camera >= 32) return 0;
    const uint32_t bit = 1u << camera;
    return (status.editable & bit ? kCanSaveBlocks : 0) | (status.mask48 & bit ? kCapability48 : 0) |
           (status.mask52 & bit ? kCapability52 : 0);
}

}  // namespace detect
