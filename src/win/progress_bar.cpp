#include "win/progress_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "win/gdi.h"

namespace win {

namespace {

// The filled length: the position scaled to the bar's extent. Every user sets the lower bound 0,
// so the position is scaled as it is; a range without width, or a position outside it, fills
// nothing or everything.
int FilledLength(int extent, int position, int lower, int upper) {
    if (upper <= lower || extent <= 0) return 0;
    float scale = static_cast<float>(extent) / static_cast<float>(upper - lower);
    float length = std::trunc(static_cast<float>(position) * scale);
    return static_cast<int>(std::clamp(length, 0.0f, static_cast<float>(extent)));
}

}  // namespace

BarColour BarColour::Darker() const noexcept {
    auto step = [](uint16_t c) -> uint16_t { return c < 4 ? 0 : static_cast<uint16_t>(c - 4); };
    return {step(red), step(green), step(blue)};
}

KRProgressCtrl::KRProgressCtrl() noexcept
    : textColour_(::GetSysColor(COLOR_WINDOWTEXT)), backColour_(BarColour::FromRef(::GetSysColor(COLOR_WINDOW))) {}

bool KRProgressCtrl::RegisterClass() noexcept {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
    return ::InitCommonControlsEx(&icc) != FALSE;
}

bool KRProgressCtrl::Create(HWND parent, int id, const RECT& rect, DWORD style) {
    RegisterClass();
    HWND h = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               ThisModule(), nullptr);
    if (!h) return false;
    if (!Subclass(h)) {
        ::DestroyWindow(h);
        return false;
    }
    return true;
}

int KRProgressCtrl::Pos() const noexcept {
    return static_cast<int>(::SendMessageW(Hwnd(), PBM_GETPOS, 0, 0));
}

std::pair<int, int> KRProgressCtrl::Range() const noexcept {
    PBRANGE range{};
    ::SendMessageW(Hwnd(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    return {range.iLow, range.iHigh};
}

void KRProgressCtrl::SetPos(int position) {
    if (position == Pos()) return;
    ::SendMessageW(Hwnd(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    if (!UpdateText()) Invalidate();
}

void KRProgressCtrl::SetRange(int lower, int upper) {
    if (Range() == std::pair(lower, upper)) return;
    ::SendMessageW(Hwnd(), PBM_SETRANGE, 0, MAKELPARAM(lower, upper));  // 16-bit bounds
    if (!UpdateText()) Invalidate();
}

void KRProgressCtrl::SetBarColour(BarColour colour) noexcept {
    if (colour == barColour_) return;
    barColour_ = colour;
    Invalidate();
}

void KRProgressCtrl::SetTextColour(COLORREF colour) noexcept {
    if (colour == textColour_) return;
    textColour_ = colour;
    Invalidate();
}

void KRProgressCtrl::SetText(UINT stringId) {
    const wchar_t* text = nullptr;
    int length = ::LoadStringW(ThisModule(), stringId, reinterpret_cast<LPWSTR>(&text), 0);
    std::wstring_view loaded(text, text ? static_cast<size_t>(std::max(length, 0)) : 0);
    if (loaded == caption_) return;
    SetText(loaded);
}

void KRProgressCtrl::SetText(std::wstring_view text) {
    caption_.assign(text);
    ::SetWindowTextW(Hwnd(), caption_.c_str());
    Invalidate();
}

bool KRProgressCtrl::UpdateText() {
    int length = ::GetWindowTextLengthW(Hwnd());
    std::wstring present(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    present.resize(static_cast<size_t>(std::max(::GetWindowTextW(Hwnd(), present.data(), length + 1), 0)));
    if (present == caption_) return false;
    ::SetWindowTextW(Hwnd(), caption_.c_str());
    Invalidate();
    return true;
}

void KRProgressCtrl::DrawVerticalBar(HDC dc, const RECT& rect, BarColour colour) {
    int bands = (rect.bottom - rect.top) / 2;
    int top = rect.top;
    for (int k = 0; k < bands; ++k) {
        FillSolid(dc, RECT{rect.left, top, rect.right, top + 2}, colour.Ref());
        colour = colour.Darker();
        if (colour.IsBlack()) break;  // the rest, this band included, goes black below
        top += 2;
    }
    // What the bands left, but for the last pixel row.
    if (rect.bottom - 1 - top > 0) FillSolid(dc, RECT{rect.left, top, rect.right, rect.bottom - 1}, colour.Ref());
}

void KRProgressCtrl::DrawHorizontalBar(HDC dc, const RECT& rect, BarColour colour) {
    int bands = (rect.right - rect.left) / 2;
    int left = rect.left;
    for (int k = 0; k < bands; ++k) {
        FillSolid(dc, RECT{left, rect.top, left + 2, rect.bottom}, colour.Ref());
        colour = colour.Darker();
        if (colour.IsBlack()) break;
        left += 2;
    }
    if (rect.right - 1 - left > 0) FillSolid(dc, RECT{left, rect.top, rect.right - 1, rect.bottom}, colour.Ref());
}

void KRProgressCtrl::DrawText(HDC dc, const RECT& rect) const {
    int length = ::GetWindowTextLengthW(Hwnd());
    if (length <= 0) return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(std::max(::GetWindowTextW(Hwnd(), text.data(), length + 1), 0)));
    if (text.empty()) return;
    SelectedObject font(dc, reinterpret_cast<HFONT>(::SendMessageW(Hwnd(), WM_GETFONT, 0, 0)));
    ColourScope colours(dc, textColour_, std::nullopt);
    RECT r = rect;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void KRProgressCtrl::Paint(HDC dc) const {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    auto [lower, upper] = Range();
    int position = Pos();
    if (::GetWindowLongW(Hwnd(), GWL_STYLE) & PBS_VERTICAL) {
        int length = FilledLength(client.bottom - client.top, position, lower, upper);
        DrawHorizontalBar(dc, RECT{client.left, client.top, client.right, client.top + length}, barColour_);
        DrawHorizontalBar(dc, RECT{client.left, client.top + length, client.right, client.bottom}, backColour_);
    } else {
        int length = FilledLength(client.right - client.left, position, lower, upper);
        DrawVerticalBar(dc, RECT{client.left, client.top, client.left + length, client.bottom}, barColour_);
        DrawVerticalBar(dc, RECT{client.left + length, client.top, client.right, client.bottom}, backColour_);
    }
    DrawText(dc, client);
}

bool KRProgressCtrl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_PAINT: {
            PaintDc dc(Hwnd());
            Paint(dc.Get());
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wp));
            result = 0;
            return true;
        case WM_SETFONT:
            font_ = reinterpret_cast<HFONT>(wp);
            result = DefaultProc(msg, wp, lp);
            if (LOWORD(lp)) Invalidate();
            return true;
        case WM_GETFONT:  // a font given before this object took the control over is the control's
            result = font_ ? reinterpret_cast<LRESULT>(font_) : DefaultProc(msg, wp, lp);
            return true;
        default:
            return false;
    }
}

}  // namespace win
