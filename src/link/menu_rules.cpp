#include "link/menu_rules.h"

#include <algorithm>
#include <span>

#include "core/menu_items.h"
#include "win/text.h"

namespace link {

namespace {

// Server versions from which the server offers what an item opens.
constexpr int32_t kAlarmNotifyVersion = 6100;
constexpr int32_t kStreamSettingsVersion = 6100;
constexpr int32_t kCameraNameVersion = 7020;
constexpr int32_t kRemoteConfigVersion = 7021;

constexpr uint32_t kFirstListMax = core::kFirstListCameraLast - core::kFirstListCamera + 1;
constexpr uint32_t kSecondListMax = core::kSecondListCameraLast - core::kSecondListCamera + 1;

ItemState Enabled(bool enabled) {
    return ItemState{enabled, std::nullopt};
}

std::span<const streamclient::CameraEntry> List(const streamclient::CameraEntry* entries, uint32_t count,
                                                uint32_t max) {
    if (!entries) return {};
    return {entries, std::min(count, max)};
}

std::wstring NameOf(const streamclient::CameraEntry& entry) {
    return win::FromAnsi(entry.name);
}

}  // namespace

std::optional<ItemState> OptionItemState(UINT id, const MenuFacts& f) {
    switch (id) {
        case core::kServerList:
            return Enabled(!f.recording);
        case core::kAlarmNotify:
            if (!f.playing) return Enabled(false);
            if (f.deviceMode) return Enabled(true);
            return Enabled(f.serverVersion >= kAlarmNotifyVersion && !f.secondList);
        case core::kStreamSettings:
            return Enabled(f.playing && (f.deviceMode || f.serverVersion >= kStreamSettingsVersion));
        case core::kRemoteConfig:
            return Enabled(f.playing && f.usable && (f.deviceMode || f.serverVersion >= kRemoteConfigVersion));
        case core::kImageEnhance:
            return Enabled(f.playing);
        case core::kShowCameraName:
            if (f.displayMode == kCameraNameDisplayMode) return Enabled(true);
            if (!f.playing) return ItemState{false, false};
            if (!f.usable) return Enabled(false);
            return ItemState{f.deviceMode || f.serverVersion >= kCameraNameVersion, f.cameraNameShown};
        default:
            return std::nullopt;
    }
}

bool TurnsMotionNotifyOff(const MenuFacts& f) noexcept {
    return f.playing && !f.deviceMode && f.serverVersion < kAlarmNotifyVersion;
}

CameraMenuPlan PlanCameraMenu(const streamclient::ServerInfo* info, bool rightToLeft, bool secondListShown) {
    CameraMenuPlan plan;
    if (!info) return plan;
    plan.firstListCount = info->cameraCount;

    auto first = List(info->cameras, info->cameraCount, kFirstListMax);
    for (uint32_t i = 0; i < first.size(); ++i) {
        if (!first[i].valid) continue;
        std::wstring text = NameOf(first[i]);
        if (!rightToLeft) text += L" (" + std::to_wstring(i + 1) + L")";
        plan.items.push_back({core::kFirstListCamera + i, std::move(text)});
    }
    if (!secondListShown || plan.items.empty()) return plan;

    auto second = List(info->subCameras, info->subCameraCount, kSecondListMax);
    bool separated = false;
    for (uint32_t i = 0; i < second.size(); ++i) {
        if (!(second[i].valid & 1)) continue;
        if (!separated) plan.items.push_back({});
        separated = true;
        plan.items.push_back({core::kSecondListCamera + i, NameOf(second[i])});
    }
    return plan;
}

}  // namespace link
