#include "core/color_static.h"

#include "win/gdi.h"

namespace core {

namespace {
constexpr int kInset = 2;  // keeps the left and right texts off the label's edges
}

ColorStatic::ColorStatic() : backBrush_(win::SolidBrush(backColour_)) {}

bool ColorStatic::Create(HWND parent, int id, const RECT& rect, DWORD style) {
    HWND h =
        ::CreateWindowExW(0, L"STATIC", L"", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), win::ThisModule(), nullptr);
    if (!h) return false;
    if (!Subclass(h)) {
        ::DestroyWindow(h);
        return false;
    }
    return true;
}

void ColorStatic::SetColors(COLORREF text, COLORREF back) {
    backBrush_ = win::SolidBrush(back);
    textColour_ = text;
    backColour_ = back;
}

void ColorStatic::SetZone(Zone Zones::*which, std::wstring_view text, COLORREF textColour, COLORREF backColour) {
    Zone zone{std::wstring(text), textColour, backColour};
    {
        auto zones = zones_.Lock();
        Zone& present = (*zones).*which;
        if (present == zone) return;
        present = std::move(zone);
    }
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ColorStatic::SetLeftText(std::wstring_view text, COLORREF textColour, COLORREF backColour) {
    SetZone(&Zones::left, text, textColour, backColour);
}

void ColorStatic::SetRightText(std::wstring_view text, COLORREF textColour, COLORREF backColour) {
    SetZone(&Zones::right, text, textColour, backColour);
}

void ColorStatic::SetMiddleText(std::wstring_view text, COLORREF textColour, COLORREF backColour) {
    SetZone(&Zones::middle, text, textColour, backColour);
}

HBRUSH ColorStatic::OnCtlColor(HDC dc) const noexcept {
    ::SetTextColor(dc, textColour_);
    ::SetBkColor(dc, backColour_);
    return backBrush_.Get();
}

void ColorStatic::Paint(HDC dc) const {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    win::FillSolid(dc, client, RGB(0, 0, 0));
    Zones zones = *zones_.Lock();  // a copy: nothing is drawn under the lock
    auto font = reinterpret_cast<HFONT>(::SendMessageW(Hwnd(), WM_GETFONT, 0, 0));
    win::SelectedObject selected(dc, font);
    auto draw = [&](const Zone& zone, UINT flags) {
        if (zone.text.empty()) return;
        win::ColourScope colours(dc, zone.textColour, zone.backColour);
        RECT r{client.left + kInset, client.top, client.right - kInset, client.bottom};
        ::DrawTextW(dc, zone.text.c_str(), static_cast<int>(zone.text.size()), &r, flags);
    };
    draw(zones.left, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    draw(zones.right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    draw(zones.middle, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

bool ColorStatic::HandleMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != WM_PAINT) return false;
    win::PaintDc dc(Hwnd());
    Paint(dc.Get());
    result = 0;
    return true;
}

}  // namespace core
