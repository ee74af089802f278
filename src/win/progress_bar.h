// KRProgressCtrl: the progress bar that paints itself as a gradient of 2-pixel stripes, darker
// step by step across its thickness, with its caption centred over it. It takes over a common
// progress control (a dialog's, or one it creates); position and range live in that control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "win/window.h"

namespace win {

// Channels of 0 to 255; painting uses their low bytes.
struct BarColour {
    uint16_t red = 0, green = 0, blue = 0;

    COLORREF Ref() const noexcept { return RGB(red & 0xFF, green & 0xFF, blue & 0xFF); }
    bool IsBlack() const noexcept { return (red & 0xFF) == 0 && (green & 0xFF) == 0 && (blue & 0xFF) == 0; }
    // One stripe darker: each channel less 4, none below 0.
    BarColour Darker() const noexcept;
    static BarColour FromRef(COLORREF c) noexcept { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }
    friend bool operator==(const BarColour&, const BarColour&) = default;
};

class KRProgressCtrl : public Window {
  public:
    KRProgressCtrl() noexcept;

    // Makes the common control's class known; a dialog template that holds one needs it first.
    static bool RegisterClass() noexcept;
    // A child progress control of its own.
    bool Create(HWND parent, int id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE | PBS_SMOOTH);

    // Each setter repaints only when a value actually changes.
    void SetPos(int position);
    void SetRange(int lower, int upper);
    void SetBarColour(BarColour colour) noexcept;
    void SetTextColour(COLORREF colour) noexcept;
    void SetText(UINT stringId);
    void SetText(std::wstring_view text);

    int Pos() const noexcept;
    std::pair<int, int> Range() const noexcept;

    // The whole bar onto `dc`, over the client rectangle: what WM_PAINT draws.
    void Paint(HDC dc) const;

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool UpdateText();
    void DrawText(HDC dc, const RECT& rect) const;
    // Stripes advancing from top to bottom (a horizontal bar's look), and from left to right.
    static void DrawVerticalBar(HDC dc, const RECT& rect, BarColour colour);
    static void DrawHorizontalBar(HDC dc, const RECT& rect, BarColour colour);
    void Invalidate() const noexcept { ::InvalidateRect(Hwnd(), nullptr, TRUE); }

    COLORREF textColour_;
    BarColour barColour_{120, 120, 255};
    BarColour backColour_;
    std::wstring caption_;
    HFONT font_ = nullptr;  // as given with WM_SETFONT; not owned
};

}  // namespace win
