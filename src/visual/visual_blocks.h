// The visual-I/O records as the control turns them over: the server's settings block (and the
// smaller one of older servers), a device's panel store block, the description the analytics panel
// is given, the panel's saved regions written back into the store, and the region table the viewer
// is given. Every count, camera and mask bit that comes from a server or the panel is bounded by
// the tables here before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_control.h"
#include "platform/iapanel.h"
#include "platform/io_records.h"
#include "platform/viewpane.h"

namespace visual {

static_assert(sizeof(iapanel::VisualIORegion) == sizeof(streamclient::VisualIORegion));

// The block the panel is given describes its regions as copies the control owns: each camera's,
// from whichever block they came, at the panel's scale.
struct PanelRegions {
    std::array<std::array<iapanel::VisualIORegion, iapanel::kMaxRegions>, iapanel::kMaxCameras> cameras{};
};

// Where a login's regions come from.
enum class Source { ServerConfig, DeviceStore };

// What the server information says of a camera and an I/O module.
struct CameraFacts {
    bool present = false;
    std::string name;  // ANSI, as the server sent it
};
struct ModuleFacts {
    int inputs = 0;
    int outputs = 0;
    bool inputsEnabled = true;
    bool outputsEnabled = true;
    uint16_t outputStates = 0;  // bit k: output k on
};
struct PanelFacts {
    std::vector<CameraFacts> cameras;
    std::optional<std::vector<ModuleFacts>> modules;  // none without the server's I/O table
};

// Bit `camera` of a 32-bit camera mask: false for a camera the mask has no bit for.
constexpr bool MaskHas(uint32_t mask, int camera) noexcept {
    return camera >= 0 && camera < 32 && ((mask >> camera) & 1u) != 0;
}

// The answer of a server below kVisualIOVersion, laid out in the full block: first word, mask and
// last word as they came; cameras 0-15 their colour, count and regions; the others zero.
void ConvertLegacy(const streamclient::LegacyVisualIOConfig& legacy, streamclient::VisualIOConfig& config) noexcept;

// Whether the store block carries its magic.
inline bool StoreUsable(const streamclient::PanelStoreBlock* store) noexcept {
    return store && store->magic == streamclient::kRecordMagic;
}

// Fills the block at login (type kBlockTypeLogin) from the facts and the source's block; the
// regions the block points at are copied into `regions` (the server's rectangles doubled: it keeps
// them at half the panel's scale). Counts are cut to the slots: 32 per camera from the server, 15 per
// camera and cameras 0-3 from a store. Module records are also copied into `modules`.
void FillPanelInfo(iapanel::PanelInfoBlock& block, const PanelFacts& facts, Source source,
                   const streamclient::VisualIOConfig* config, const streamclient::PanelStoreBlock* store,
                   PanelRegions& regions, std::array<iapanel::IOModuleRecord, iapanel::kMaxModules>& modules) noexcept;

// A device's module as its viewer is shown it at login: bit i of each mask is the record's i-th
// flag or state, for the pins the record counts.
io::ViewerIOStatus ViewerStatusOf(const iapanel::IOModuleRecord& record, int module) noexcept;

// The panel's Save written into the store: magic, version, and for every present camera entry
// below kPanelCameras its count (cut to kPanelRegions), regions, colour and mask bit; the bits of
// cameras not described stay as they were. False when the block described no camera the store can keep.
bool ApplyPanelSave(const iapanel::PanelInfoBlock& edited, streamclient::PanelStoreBlock& store) noexcept;

// The output hold's count-down as the panel shows it: the seconds held ("0042"), or waited for
// after the wait text ("Wait 0042").
std::wstring HoldTimeText(bool granted, int32_t seconds, std::wstring_view waitText);

// What a panel command asks for.
struct PanelAction {
    enum Kind { None, OutputDown, OutputUp, PTZ } kind = None;
    int module = 0;
    int pin = 0;
    int code = 0;  // PTZ: the panel's type
    int value = 0;
};
PanelAction ReadPanelCommand(int32_t second, int32_t third, int32_t type, int32_t value) noexcept;

// The viewer's region table: a holder and one entry per camera of the server information.
using RegionTableEntry = viewpane::VisualIORegionEntry;
using RegionTableHolder = viewpane::VisualIORegionTable;
static_assert(sizeof(streamclient::VisualIORegion) == viewpane::kVisualIORegionBytes);

class RegionTable {
  public:
    // An empty holder.
    RegionTable() = default;
    // One entry per camera (at most 64): from the server's block (rectangles doubled) or the store.
    RegionTable(const std::vector<CameraFacts>& cameras, Source source, const streamclient::VisualIOConfig* config,
                const streamclient::PanelStoreBlock* store);
    const RegionTableHolder* Holder() const noexcept { return &holder_; }
    int Count() const noexcept { return holder_.cameraCount; }
    const RegionTableEntry& Entry(int camera) const { return entries_.at(static_cast<size_t>(camera)); }

  private:
    std::vector<RegionTableEntry> entries_;
    std::vector<std::vector<streamclient::VisualIORegion>> regions_;
    RegionTableHolder holder_{0, nullptr};
};

}  // namespace visual
