// The panel's items and where they lie: a plain table of what each button does and a function of
// the font's measures, so that the tests can hold the layout against overlaps and clipping.
#pragma once

#include <windows.h>

#include <array>
#include <span>

namespace domectl {

// Child window ids of the panel.
enum ItemId : int {
    kItemPower = 100,
    kItemLeftUp,
    kItemUp,
    kItemRightUp,
    kItemLeft,
    kItemHome,
    kItemRight,
    kItemLeftDown,
    kItemDown,
    kItemRightDown,
    kItemZoomOut,
    kItemZoomIn,
    kItemFocusNear,
    kItemFocusFar,
    kItemIrisClose,
    kItemIrisOpen,
    kItemAutoFocus,
    kItemAux,
    kItemZoomLabel,
    kItemFocusLabel,
    kItemIrisLabel,
    kItemTime,  // drawn by the panel itself
    kItemSpeedLabel,
    kItemSpeed,
    kItemSpeedValue,
    kItemPresetLabel,
    kItemPresets,
    kItemPresetGo,
    kItemPresetSet,
    kItemTourLabel,
    kItemTours,
    kItemTourRun,
    kItemEnd
};
inline constexpr int kItemCount = kItemEnd - kItemPower;

enum class ButtonKind {
    Hold,    // the move runs from the press to its stop
    Click,   // one event when let go over the button
    Toggle,  // on and off, one event at each change
};

// The picture buttons: what each reports, its picture in the resource folder, the short name shown
// when the picture is missing, its tip and the capability word it needs (-1: none).
struct ButtonDef {
    int id;
    ButtonKind kind;
    int event;  // the press's event (Toggle: switching on)
    int stop;   // Hold: the stop's event; Toggle: switching off
    const wchar_t* picture;
    const wchar_t* shortName;
    const wchar_t* tip;
    int capability;
};
std::span<const ButtonDef> Buttons() noexcept;
const ButtonDef* FindButton(int id) noexcept;

// What the layout needs to know of the font, in pixels.
struct Metrics {
    int textHeight;   // a line of the panel's font
    int labelWidth;   // the widest of the row labels ("Zoom", "Focus", "Iris", "Speed", "Preset", "Tour")
    int wordWidth;    // the widest text button's caption ("Go", "Set", "Run")
    int digitsWidth;  // "0000" in the count-down's font
    int digitsHeight;
};

struct Layout {
    SIZE client{};
    std::array<RECT, kItemCount> items{};
    const RECT& operator[](int id) const { return items[id - kItemPower]; }
    RECT& operator[](int id) { return items[id - kItemPower]; }
};

Layout ComputeLayout(const Metrics& m) noexcept;

}  // namespace domectl
