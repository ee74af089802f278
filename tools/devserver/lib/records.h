// The development server's checks of the I/O and detection records a client stores, and the
// visual-I/O regions it starts with. A record that fails its check is refused whole: the kept one
// stays as it was.
#pragma once

#include <memory>

#include "platform/io_records.h"

namespace devserver {

// Blocks only in records 0 to 7 with their bits, each within the picture's cells (`cellsWide` x
// `cellsHigh`), not inverted, with a sensitivity of 1 to 3.
bool ValidMotionPacket(const streamclient::MotionRegionPacket& packet, int cellsWide, int cellsHigh) noexcept;

// Magic and version; a camera mask of cameras 0 to 15; each camera's size 0, or for cameras 0 to 7 a
// region-data block that fits its slot and whose header agrees with its size.
bool ValidMaskRecord(const streamclient::MaskRegionRecord& record) noexcept;

// Magic and version; a camera mask of cameras 0 to 3; at most 15 regions per camera.
bool ValidPanelStore(const streamclient::PanelStoreBlock& block) noexcept;

// The visual-I/O regions a server starts with: camera 0 has a region on each of `outputs` (at most
// kVisualIORegions) side by side along the top, camera 1 one on the first output; both yellow.
std::unique_ptr<streamclient::VisualIOConfig> FirstVisualIOConfig(int outputs);

// The older servers' layout of the same regions: cameras 0 to 15.
// A device's panel store as it starts: camera 1 has one red region on the first output, the others
// none.
std::unique_ptr<streamclient::PanelStoreBlock> FirstPanelStore();
std::unique_ptr<streamclient::LegacyVisualIOConfig> ToLegacy(const streamclient::VisualIOConfig& config);

}  // namespace devserver
