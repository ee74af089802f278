// CMacSliderCtrl: a trackbar of a dialog that draws its own thumb and channel in a colour scheme of
// its own (face, window and highlight colours, and the shades derived from them). The tick marks
// stay the trackbar's. The dialog hands the trackbar's custom-draw notification back to it with
// ReflectNotify, so that the slider needs nothing else of its parent.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>

#include "win/handle.h"
#include "win/window.h"

namespace win {

// The amount the derived shades step by.
inline constexpr int kSliderShadeStep = 51;

// Each of red, green and blue plus `amount`, where the sum stays within 255; a channel that would
// pass 255 is left as it is.
COLORREF LightenColor(COLORREF colour, int amount) noexcept;
// Each channel minus `amount`, where the channel is at least `amount`; others are left as they are.
COLORREF DarkenColor(COLORREF colour, int amount) noexcept;
// The channel-wise midpoint.
COLORREF MidColor(COLORREF a, COLORREF b) noexcept;

// The system colours the shades are mixed with.
struct SliderSystemColours {
    COLORREF buttonFace;
    COLORREF buttonShadow;
    COLORREF darkShadow;
    COLORREF buttonHighlight;
    COLORREF windowFrame;
    static SliderSystemColours Current() noexcept;
};

struct SliderPalette {
    COLORREF face, window, highlight;
    COLORREF light1, light2, dark1, dark2;
    COLORREF faceShadow;    // midpoint of the button face and button shadow
    COLORREF shadowDark;    // midpoint of the button shadow and the 3-D dark shadow
    COLORREF buttonLight;   // the system button highlight
    COLORREF windowFrame;   // the thumb's outline
    COLORREF disabledFace;  // the channel of a disabled slider
};
SliderPalette MakeSliderPalette(COLORREF face, COLORREF window, COLORREF highlight,
                                const SliderSystemColours& system) noexcept;

// Sent by ReflectNotify to the control a WM_NOTIFY came from, with the same parameters.
inline constexpr UINT WM_REFLECTED_NOTIFY = WM_APP + 0x204E;
// A parent's WM_NOTIFY handed back to the control it came from: true, with `result` set, when that
// control handled it.
bool ReflectNotify(LPARAM lp, LRESULT& result) noexcept;

class CMacSliderCtrl final : public Window {
  public:
    CMacSliderCtrl();

    // Takes over a dialog's trackbar.
    bool Attach(HWND trackbar);

    // Setting the face or highlight colour redraws the slider at once; the window colour is seen
    // at the next drawing.
    void SetFaceColor(COLORREF colour);
    void SetHighlightColor(COLORREF colour);
    void SetWindowColor(COLORREF colour);

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    LRESULT OnCustomDraw(const NMCUSTOMDRAW& draw);
    void Derive();
    void DrawThumb(HDC dc, const RECT& rect, bool pressed);
    void DrawChannel(HDC dc, const RECT& rect);
    HPEN Pen(COLORREF colour) const noexcept;

    COLORREF face_, window_, highlight_;
    SliderPalette palette_{};
    // One 1-pixel pen per derived colour and one for the face, made again with the colours.
    struct ColourPen {
        COLORREF colour = 0;
        UniquePen pen;
    };
    std::array<ColourPen, 10> pens_;
};

}  // namespace win
