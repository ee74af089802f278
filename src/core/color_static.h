// ColorStatic: the caption label, a static control with three zones of text (left, middle and
// right), each in its own colours, on black. The presentation thread sets the zones; the label
// paints them on the user-interface thread.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "win/guarded.h"
#include "win/handle.h"
#include "win/window.h"

namespace core {

class ColorStatic : public win::Window {
  public:
    ColorStatic();

    // A static control of its own, taken over at once.
    bool Create(HWND parent, int id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);

    // The colours its parent's control-colour message hands out, and the back brush with them.
    void SetColors(COLORREF text, COLORREF back);
    // Each sets one zone, and repaints the label when the zone changed.
    void SetLeftText(std::wstring_view text, COLORREF textColour, COLORREF backColour);
    void SetRightText(std::wstring_view text, COLORREF textColour, COLORREF backColour);
    void SetMiddleText(std::wstring_view text, COLORREF textColour, COLORREF backColour);

    // The parent's WM_CTLCOLORSTATIC for this label, which it passes on: sets the colours in the
    // device context and returns the back brush.
    HBRUSH OnCtlColor(HDC dc) const noexcept;

    // Black over the client area, then each zone that has text.
    void Paint(HDC dc) const;

  private:
    struct Zone {
        std::wstring text;
        COLORREF textColour = 0xCFECE0;
        COLORREF backColour = 0;
        friend bool operator==(const Zone&, const Zone&) = default;
    };
    struct Zones {
        Zone left, right, middle;
    };

    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void SetZone(Zone Zones::*which, std::wstring_view text, COLORREF textColour, COLORREF backColour);

    COLORREF textColour_ = 0xCFECE0;
    COLORREF backColour_ = 0;
    win::UniqueBrush backBrush_;
    mutable win::Guarded<Zones> zones_;  // painting reads it too
};

}  // namespace core
