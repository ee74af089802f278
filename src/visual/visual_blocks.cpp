#include "visual/visual_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace visual {

namespace sc = streamclient;
namespace ia = iapanel;

namespace {

constexpr uint32_t kDefaultColour = 0xFFFF00;

// A server's region count from which the viewer's table takes no regions.
constexpr int32_t kNoRegionCount = 100;

int ServerCount(const sc::VisualIOConfig& config, int camera) noexcept {
    return std::clamp(config.count[camera], 0, sc::kVisualIORegions);
}
int StoreCount(const sc::PanelStoreBlock& store, int camera) noexcept {
    return std::min<int>(store.count[camera], sc::kPanelRegions);
}

// A server region at the panel's scale: the rectangle doubled, the other bytes as they came.
ia::VisualIORegion Doubled(const sc::VisualIORegion& from) noexcept {
    ia::VisualIORegion to{};
    std::memcpy(&to, &from, sizeof to);
    to.left = from.left * 2;
    to.top = from.top * 2;
    to.right = from.right * 2;
    to.bottom = from.bottom * 2;
    return to;
}

void CopyName(char (&to)[ia::kCameraNameBytes], const std::string& name) noexcept {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, name.data(), std::min(name.size(), sizeof to - 1));
}

}  // namespace

void ConvertLegacy(const sc::LegacyVisualIOConfig& legacy, sc::VisualIOConfig& config) noexcept {
    std::memset(&config, 0, sizeof config);
    config.first = legacy.first;
    config.cameraMask = legacy.cameraMask;
    config.last = legacy.last;
    for (int c = 0; c < sc::kLegacyVisualIOCameras; ++c) {
        config.colour[c] = legacy.colour[c];
        config.count[c] = legacy.count[c];
        std::memcpy(config.regions[c], legacy.regions[c], sizeof config.regions[c]);
    }
}

void FillPanelInfo(ia::PanelInfoBlock& block, const PanelFacts& facts, Source source, const sc::VisualIOConfig* config,
                   const sc::PanelStoreBlock* store, PanelRegions& regions,
                   std::array<ia::IOModuleRecord, ia::kMaxModules>& modules) noexcept {
    block.version = ia::kInfoVersion;
    block.type = ia::kBlockTypeLogin;
    const int cameras = static_cast<int>(std::min<size_t>(facts.cameras.size(), ia::kMaxCameras));
    block.cameraCount = static_cast<int32_t>(std::count_if(facts.cameras.begin(), facts.cameras.begin() + cameras,
                                                           [](const CameraFacts& c) { return c.present; }));

    if (!facts.modules) {
        block.moduleCount = 0;
    } else {
        const std::vector<ModuleFacts>& from = *facts.modules;
        block.moduleCount = static_cast<int32_t>(std::min<size_t>(from.size(), ia::kMaxModules));
        for (int m = 0; m < block.moduleCount; ++m) {
            const ModuleFacts& f = from[static_cast<size_t>(m)];
            ia::IOModuleRecord& r = block.modules[m];
            r.inputCount = std::clamp(f.inputs, 0, ia::kMaxPins);
            r.outputCount = std::clamp(f.outputs, 0, ia::kMaxPins);
            for (int k = 0; k < ia::kMaxPins; ++k) {
                r.inputEnabled[k] = k < r.inputCount && f.inputsEnabled ? 1 : 0;
                r.outputEnabled[k] = k < r.outputCount && f.outputsEnabled ? 1 : 0;
                r.outputState[k] = k < r.outputCount && ((f.outputStates >> k) & 1u) ? 1 : 0;
            }
            modules[static_cast<size_t>(m)] = r;
        }
    }

    for (int l = 0; l < ia::kMaxCameras; ++l) {
        ia::PanelCameraEntry& e = block.cameras[l];
        e = {};
        e.camera = -1;
        e.colour = kDefaultColour;
        // Without the server's I/O table no camera is described: a save then writes none.
        if (l >= cameras || !facts.cameras[static_cast<size_t>(l)].present || !facts.modules) continue;
        e.camera = l;
        CopyName(e.name, facts.cameras[static_cast<size_t>(l)].name);
        auto& slots = regions.cameras[static_cast<size_t>(l)];
        e.regions = slots.data();
        if (source == Source::ServerConfig && config) {
            e.enabled = MaskHas(config->cameraMask, l) ? 1 : 0;
            e.colour = config->colour[l];
            e.regionCount = ServerCount(*config, l);
            for (int i = 0; i < e.regionCount; ++i)
                slots[static_cast<size_t>(i)] = Doubled(config->regions[l][i]);
        } else if (source == Source::DeviceStore && StoreUsable(store) && l < sc::kPanelCameras) {
            e.enabled = MaskHas(store->cameraMask, l) ? 1 : 0;
            e.colour = store->colour[l];
            e.regionCount = StoreCount(*store, l);
            std::memcpy(slots.data(), store->regions[l],
                        sizeof(ia::VisualIORegion) * static_cast<size_t>(e.regionCount));
        }
    }
}

bool ApplyPanelSave(const ia::PanelInfoBlock& edited, sc::PanelStoreBlock& store) noexcept {
    store.magic = sc::kRecordMagic;
    store.version = sc::kRecordVersion;
    // Only the described cameras' bits change: a camera absent at this login keeps its own.
    uint32_t mask = store.cameraMask;
    bool any = false;
    for (const ia::PanelCameraEntry& e : edited.cameras) {
        const int camera = e.camera;
        if (camera < 0 || camera >= sc::kPanelCameras) continue;
        const int count = e.regions ? std::clamp(e.regionCount, 0, sc::kPanelRegions) : 0;
        store.count[camera] = static_cast<uint16_t>(count);
        std::memset(store.regions[camera], 0, sizeof store.regions[camera]);
        std::memcpy(store.regions[camera], e.regions, sizeof(sc::VisualIORegion) * static_cast<size_t>(count));
        store.colour[camera] = e.colour;
        if (e.enabled)
            mask |= 1u << camera;
        else
            mask &= ~(1u << camera);
        any = true;
    }
    store.cameraMask = mask;
    return any;
}

PanelAction ReadPanelCommand(int32_t second, int32_t third, int32_t type, int32_t value) noexcept {
    PanelAction a;
    switch (type) {
        case ia::kCommandOutputDown:
        case ia::kCommandOutputUp:
            a.kind = type == ia::kCommandOutputDown ? PanelAction::OutputDown : PanelAction::OutputUp;
            a.module = third;
            a.pin = second;
            return a;
        case 2:
        case 3:
        case 19:
        case 20:
        case 21:
        case 22:
            return a;  // not commands of this panel
        default:
            a.kind = PanelAction::PTZ;
            a.code = type;
            a.value = value;
            return a;
    }
}

RegionTable::RegionTable(const std::vector<CameraFacts>& cameras, Source source, const sc::VisualIOConfig* config,
                         const sc::PanelStoreBlock* store) {
    const size_t count = std::min<size_t>(cameras.size(), ia::kMaxCameras);
    entries_.assign(count, RegionTableEntry{});
    regions_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        RegionTableEntry& e = entries_[i];
        const int c = static_cast<int>(i);
        if (!cameras[i].present) continue;
        if (source == Source::ServerConfig && config) {
            e.valid = MaskHas(config->cameraMask, c) ? 1 : 0;
            e.colour = static_cast<int32_t>(config->colour[c]);
            // A count of 100 or more is no count at all: the viewer is given none of its regions.
            const int n = config->count[c] >= kNoRegionCount ? 0 : ServerCount(*config, c);
            for (int k = 0; k < n; ++k) {
                const ia::VisualIORegion d = Doubled(config->regions[c][k]);
                sc::VisualIORegion r{};
                std::memcpy(&r, &d, sizeof r);
                regions_[i].push_back(r);
            }
        } else if (source == Source::DeviceStore && StoreUsable(store) && c < sc::kPanelCameras) {
            e.valid = MaskHas(store->cameraMask, c) ? 1 : 0;
            e.colour = static_cast<int32_t>(store->colour[c]);
            const int n = StoreCount(*store, c);
            regions_[i].assign(store->regions[c], store->regions[c] + n);
        }
        e.count = static_cast<int32_t>(regions_[i].size());
        e.regions = regions_[i].empty() ? nullptr : reinterpret_cast<const uint8_t*>(regions_[i].data());
    }
    holder_ = {static_cast<int32_t>(count), entries_.empty() ? nullptr : entries_.data()};
}

std::wstring HoldTimeText(bool granted, int32_t seconds, std::wstring_view waitText) {
    wchar_t digits[16];
    std::swprintf(digits, std::size(digits), L"%04d", static_cast<int>(seconds));
    if (granted) return digits;
    std::wstring text(waitText);
    text += L' ';
    text += digits;
    return text;
}

io::ViewerIOStatus ViewerStatusOf(const iapanel::IOModuleRecord& record, int module) noexcept {
    io::ViewerIOStatus status{
        .module = module, .inputsEnabled = 0, .outputsEnabled = 0, .inputStates = 0, .outputStates = 0};
    const int inputs = std::clamp(record.inputCount, 0, iapanel::kMaxPins);
    const int outputs = std::clamp(record.outputCount, 0, iapanel::kMaxPins);
    for (int i = 0; i < inputs; ++i) {
        if (record.inputEnabled[i]) status.inputsEnabled |= 1u << i;
        if (record.inputState[i]) status.inputStates |= 1u << i;
    }
    for (int i = 0; i < outputs; ++i) {
        if (record.outputEnabled[i]) status.outputsEnabled |= 1u << i;
        if (record.outputState[i]) status.outputStates |= 1u << i;
    }
    return status;
}

}  // namespace visual
