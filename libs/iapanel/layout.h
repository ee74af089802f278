// Where the panel's controls lie: plain functions of the window's size, so that the tests find
// them and hold them against overlaps.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "platform/iapanel.h"

namespace iapanel {

// Visual PTZ's controls. The moves are their command codes, so that a control's id is what it sends.
enum PtzItem : int {
    kPtzLeft = kCommandLeft,
    kPtzRight = kCommandRight,
    kPtzUp = kCommandUp,
    kPtzDown = kCommandDown,
    kPtzLeftUp = kCommandLeftUp,
    kPtzLeftDown = kCommandLeftDown,
    kPtzRightUp = kCommandRightUp,
    kPtzRightDown = kCommandRightDown,
    kPtzZoomIn = kCommandZoomIn,
    kPtzZoomOut = kCommandZoomOut,
    kPtzFocusNear = kCommandFocusNear,
    kPtzFocusFar = kCommandFocusFar,
    kPtzHome = kCommandHome,
    kPtzAutoFocus = kCommandAutoFocus,
    kPtzPresetPrevious = 100,
    kPtzPresetGo,  // shows the chosen preset's name
    kPtzPresetNext,
    kPtzTourPrevious,
    kPtzTourRun,
    kPtzTourNext,
    kPtzSpeedDown,
    kPtzSpeedUp,
    kPtzSpeedText,
    kPtzTime,  // the count-down, not a control
};

// The editor's strip.
enum EditItem : int {
    kEditDelete = 200,
    kEditOutput,  // links the chosen region to the next output (or none)
    kEditReload,
    kEditSave,
    kEditNote,  // the count and what happened last, not a control
};

struct Item {
    int id;
    RECT rect;
};

inline constexpr int kBarHeight = 22;  // a row of the PTZ bar and the editor's strip
inline constexpr int kArrowSize = 30;
inline constexpr int kMinRegionSide = 4;  // window pixels: a smaller drag adds nothing

bool IsHeldPtz(int id) noexcept;  // moves, zoom and focus: held until let go
std::vector<Item> PtzLayout(int width, int height);
std::vector<Item> EditorLayout(int width, int height);
// The editor's picture: the window less its strip.
RECT EditorPicture(int width, int height) noexcept;
const Item* Find(const std::vector<Item>& items, int id) noexcept;
const Item* Hit(const std::vector<Item>& items, POINT point) noexcept;

// Where a badge of `size` goes in a window of `width` by `height`: the first corner, from the top
// right clockwise, that meets none of `avoid`; when each meets one, the corner that covers least.
RECT CornerPlace(int width, int height, SIZE size, std::span<const RECT> avoid) noexcept;

// Between the frame's pixels and a picture area of the window.
struct Mapping {
    RECT area;
    int frameWidth, frameHeight;
    RECT ToWindow(const VisualIORegion& region) const noexcept;
    POINT ToFrame(POINT window) const noexcept;
};

}  // namespace iapanel
