// What the control's menus show, as plain logic: the state of the option menu's items when the
// menu opens, and the items of the camera menu for a server.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/server_info.h"

namespace link {

// What the option menu's items depend on, read as the menu opens.
struct MenuFacts {
    bool playing = false;
    bool usable = true;  // the video is not lost, the camera not off, the server not closed
    bool deviceMode = false;
    int32_t serverVersion = 0;
    bool recording = false;   // a local recording runs
    bool secondList = false;  // the second camera list is streamed
    int32_t displayMode = 0;
    bool cameraNameShown = false;
};

struct ItemState {
    bool enabled = true;
    std::optional<bool> checked;  // nothing: the check mark stays as it is
    bool operator==(const ItemState&) const = default;
};

// The state of option menu item `id`; nothing for an item without a rule.
std::optional<ItemState> OptionItemState(UINT id, const MenuFacts& facts);
// The option menu opened while playing from a server too old for alarm notification: motion
// notification is switched off as the item is greyed.
bool TurnsMotionNotifyOff(const MenuFacts& facts) noexcept;

// Display mode in which the camera name item is always offered.
inline constexpr int32_t kCameraNameDisplayMode = 10;

// One item of the camera menu; id 0 is a separator.
struct CameraMenuItem {
    UINT id = 0;
    std::wstring text;
    bool operator==(const CameraMenuItem&) const = default;
};

struct CameraMenuPlan {
    std::vector<CameraMenuItem> items;
    uint32_t firstListCount = 0;  // the cameras the server has in its first list
};

// The camera menu for `info` (none: an empty menu). The first list's valid cameras come first,
// numbered unless the texts read right to left; with `secondListShown`, the second list's valid
// entries follow after a separator, but only when the first list gave an item.
CameraMenuPlan PlanCameraMenu(const streamclient::ServerInfo* info, bool rightToLeft, bool secondListShown);

}  // namespace link
