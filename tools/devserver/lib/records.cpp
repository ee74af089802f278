/*
 * Checks the records a client wants stored and builds the ones a server starts with. The checks
 * only answer yes or no and change nothing, so the caller must run them before it overwrites its
 * kept copy. The builders return zero-filled heap records with a few regions filled in, and
 * ToLegacy copies the current visual-I/O layout into the smaller one.
 */
#include "records.h"

#include <algorithm>
#include <cstring>

namespace devserver {

using namespace streamclient;

bool ValidMotionPacket(const MotionRegionPacket& packet, int cellsWide, int cellsHigh) noexcept {
    const std::uint32_t used = packet.blockBits & ~kMotionPacketHasBlocks;
    // With the flag bit taken out, only bits 0 to 7 may remain, one per block; the loop below
    // shifts by that number.
    if (used & ~0xFFu) return false;
    // Block bits without the flag are refused, while the flag with no block bits is accepted as an
    // empty set.
    if (used && !(packet.blockBits & kMotionPacketHasBlocks)) return false;
    for (int k = 0; k < kMotionBlocks; ++k) {
        if (!(used & (1u << k))) continue;
        const MotionBlock& b = packet.blocks[k];
        // Right and bottom may equal the grid's size: on a grid 20 cells wide, right = 20 passes
        // and 21 fails.
        if (b.left > b.right || b.top > b.bottom || b.right > cellsWide || b.bottom > cellsHigh) return false;
        if (b.sensitivity < 1 || b.sensitivity > 3) return false;
    }
    return true;
}

bool ValidMaskRecord(const MaskRegionRecord& record) noexcept {
    if (record.magic != kRecordMagic || record.version != kRecordVersion) return false;
    // The shift drops the bits of known cameras, so anything left names a camera that the record
    // has no place for.
    if (record.cameraMask >> kMaskCameras) return false;
    for (int n = 0; n < kMaskCameras; ++n)
        if (!RegionDataFits(record, n)) return false;
    return true;
}

bool ValidPanelStore(const PanelStoreBlock& block) noexcept {
    if (block.magic != kRecordMagic || block.version != kRecordVersion) return false;
    if (block.cameraMask >> kPanelCameras) return false;
    return std::all_of(std::begin(block.count), std::end(block.count),
                       [](std::uint16_t c) { return c <= kPanelRegions; });
}

std::unique_ptr<VisualIOConfig> FirstVisualIOConfig(int outputs) {
    auto config = std::make_unique<VisualIOConfig>();  // zero-filled
    constexpr std::uint32_t kYellow = 0xFFFF00;
    std::fill(std::begin(config->colour), std::end(config->colour), kYellow);
    const auto region = [](int index) {
        VisualIORegion r{};
        // At half the panel's scale: a 40 x 30 box per output, 10 apart.
        r.left = 5 + index * 50;
        r.top = 5;
        // Index 2 gives left 5 + 2 * 50 = 105 and right 145.
        r.right = r.left + 40;
        r.bottom = 35;
        // The words at 48, 52 and 56: as in a fresh region, but linked to output `index` of module 0.
        const std::int32_t tail[3] = {2, 0, index};
        std::memcpy(r.rest + 32, tail, sizeof tail);
        return r;
    };
    const int count = std::clamp(outputs, 0, kVisualIORegions);
    for (int i = 0; i < count; ++i)
        config->regions[0][i] = region(i);
    config->count[0] = count;
    config->regions[1][0] = region(0);
    // Region 0 of camera 1 is written in any case; with no outputs this count and the mask below
    // stay 0.
    config->count[1] = count > 0 ? 1 : 0;
    config->cameraMask = count > 0 ? 0x3 : 0;
    return config;
}

std::unique_ptr<PanelStoreBlock> FirstPanelStore() {
    auto block = std::make_unique<PanelStoreBlock>();  // zero-filled
    block->magic = kRecordMagic;
    block->version = kRecordVersion;
    block->cameraMask = 1u << 1;
    std::fill(std::begin(block->colour), std::end(block->colour), 0xFFFF00u);
    block->colour[1] = 0x0000FF;
    VisualIORegion& r = block->regions[1][0];
    r = {200, 100, 300, 180, {}};
    const std::int32_t tail[3] = {2, 0, 0};
    std::memcpy(r.rest + 32, tail, sizeof tail);
    block->count[1] = 1;
    return block;
}

std::unique_ptr<LegacyVisualIOConfig> ToLegacy(const VisualIOConfig& config) {
    auto legacy = std::make_unique<LegacyVisualIOConfig>();
    legacy->first = config.first;
    legacy->cameraMask = config.cameraMask & 0xFFFF;
    legacy->last = config.last;
    for (int c = 0; c < kLegacyVisualIOCameras; ++c) {
        legacy->colour[c] = config.colour[c];
        legacy->count[c] = config.count[c];
        // Copies a camera's whole row of regions at once, so the region layout and the row length
        // must agree in both records.
        std::memcpy(legacy->regions[c], config.regions[c], sizeof legacy->regions[c]);
    }
    return legacy;
}

}  // namespace devserver
