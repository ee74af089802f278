// Device contexts and GDI state as scopes: what a scope selects or sets is put back when it ends.
#pragma once

#include <windows.h>

#include <optional>

#include "win/handle.h"

namespace win {

// BeginPaint/EndPaint for a WM_PAINT handler.
class PaintDc {
  public:
    explicit PaintDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { ::EndPaint(hwnd_, &ps_); }

    HDC Get() const noexcept { return dc_; }
    const RECT& UpdateRect() const noexcept { return ps_.rcPaint; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// GetDC/ReleaseDC: drawing on a window's client area outside WM_PAINT.
class ClientDc {
  public:
    explicit ClientDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
    ClientDc(const ClientDc&) = delete;
    ClientDc& operator=(const ClientDc&) = delete;
    ~ClientDc() {
        if (dc_) ::ReleaseDC(hwnd_, dc_);
    }

    HDC Get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

  private:
    HWND hwnd_;
    HDC dc_;
};

// Selects a pen, brush, font or bitmap into a device context and selects the previous one back.
class SelectedObject {
  public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept
        : dc_(dc), previous_(object ? ::SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (previous_) ::SelectObject(dc_, previous_);
    }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Text colour and background for drawing text; no back colour means a transparent background.
class ColourScope {
  public:
    ColourScope(HDC dc, COLORREF text, std::optional<COLORREF> back) noexcept
        : dc_(dc), text_(::SetTextColor(dc, text)), back_(::GetBkColor(dc)), mode_(::GetBkMode(dc)) {
        if (back) {
            ::SetBkColor(dc, *back);
            ::SetBkMode(dc, OPAQUE);
        } else {
            ::SetBkMode(dc, TRANSPARENT);
        }
    }
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;
    ~ColourScope() {
        ::SetTextColor(dc_, text_);
        ::SetBkColor(dc_, back_);
        ::SetBkMode(dc_, mode_);
    }

  private:
    HDC dc_;
    COLORREF text_, back_;
    int mode_;
};

inline UniqueBrush SolidBrush(COLORREF colour) noexcept {
    return UniqueBrush(::CreateSolidBrush(colour));
}

// Fills with a brush of its own, made and deleted for this one fill.
inline void FillSolid(HDC dc, const RECT& rect, COLORREF colour) noexcept {
    if (UniqueBrush brush = SolidBrush(colour)) ::FillRect(dc, &rect, brush.Get());
}

// A filled ellipse or rectangle in `r` with an edge one pixel wide, as the small pictures of lists draw.
inline void DrawShape(HDC dc, bool ellipse, const RECT& r, COLORREF fill, COLORREF edge) noexcept {
    UniqueBrush brush = SolidBrush(fill);
    UniquePen pen(::CreatePen(PS_SOLID, 1, edge));
    SelectedObject b(dc, brush.Get());
    SelectedObject p(dc, pen.Get());
    if (ellipse)
        ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else
        ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

inline void DrawLine(HDC dc, POINT from, POINT to, COLORREF colour, int width = 1) noexcept {
    UniquePen pen(::CreatePen(PS_SOLID, width, colour));
    SelectedObject p(dc, pen.Get());
    ::MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to.x, to.y);
}

}  // namespace win
