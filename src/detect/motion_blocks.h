// The motion blocks of one camera as the editing window holds them, and the conversions between
// the window's pixels and the server's 16-pixel cells of the video. Plain functions of the table:
// the dialog and the server exchange go through them, so they are tested without a window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "detect/mask_region.h"  // the editing window's size, kEditWidth × kEditHeight
#include "platform/io_records.h"

namespace detect {

// The server's blocks are counted in cells of this many video pixels.
inline constexpr int kCellPixels = 16;
inline constexpr int kMinSensitivity = 1;
inline constexpr int kMaxSensitivity = 3;
inline constexpr int kDefaultSensitivity = 2;

// A rectangle in window pixels, left and top inclusive.
struct BlockRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BlockRect&) const = default;
};

struct WindowBlock {
    bool used = false;
    BlockRect rect;
    int32_t sensitivity = 0;
    bool operator==(const WindowBlock&) const = default;
};

using BlockTable = std::array<WindowBlock, streamclient::kMotionBlocks>;

// Video pixels per window pixel, across and down. There is none before the video's format is
// known: no conversion is made without it.
struct VideoScale {
    float x = 0, y = 0;
};
std::optional<VideoScale> ScaleFor(int32_t videoWidth, int32_t videoHeight) noexcept;

// One coordinate each way. A window edge near the video's last whole cell is drawn to the window's
// edge, so that a block that reaches the right or bottom of the video is seen to.
int32_t CellToWindow(uint16_t cell, float scale) noexcept;
uint16_t WindowToCell(int32_t pixel, float scale) noexcept;

// The blocks a packet carries, in window pixels, packed from entry 0; a packet that carries none
// (or without its marker) gives an empty table.
BlockTable LoadBlocks(const streamclient::MotionRegionPacket& packet, VideoScale scale) noexcept;
// The packet for the table: the used blocks packed into records 0..n-1, their bits set with the
// marker; with no block the word is 0 and every record is zero.
streamclient::MotionRegionPacket StoreBlocks(const BlockTable& table, VideoScale scale) noexcept;

// The rectangle from a drag's start to its end, with left <= right and top <= bottom.
BlockRect Normalise(int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept;
// Whether the two rectangles share any pixel.
bool Overlaps(const BlockRect& a, const BlockRect& b) noexcept;
bool TouchesAnyBlock(const BlockTable& table, const BlockRect& rect) noexcept;

// Makes room for one more block: a block of no width or height (the first such) is given up, and
// the answer is whether an entry is then free.
bool MakeRoom(BlockTable& table) noexcept;
// Puts the rectangle into the first free entry; false when none is free.
bool AddBlock(BlockTable& table, const BlockRect& rect, int32_t sensitivity) noexcept;
// Frees every used entry that the rectangle touches.
void DeleteBlocks(BlockTable& table, const BlockRect& rect) noexcept;
void ClearBlocks(BlockTable& table) noexcept;

// What the motion-status reply says of one camera: bit 0 when its blocks may be saved, bits 1
// and 2 the reply's two further masks. A camera beyond the masks' 32 bits has none.
inline constexpr uint32_t kCanSaveBlocks = 1;
inline constexpr uint32_t kCapability48 = 2;
inline constexpr uint32_t kCapability52 = 4;
uint32_t CapabilityOf(const streamclient::MotionStatusBlock& status, int32_t camera) noexcept;

}  // namespace detect
