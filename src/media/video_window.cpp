/*
 * Draws decoded frames into a child window, together with its border, background, caption and a
 * small tip window for the camera. Frames come straight from the presenting thread through
 * DrawFrame, while the remaining drawing happens in the window's message handler. The two sides
 * share state under locks: the presenting side tries them and gives up when they are busy, so it
 * does not wait for the window's thread. Create has to come first, as it opens the DrawDib context
 * and, through WM_CREATE, makes the tip. Changes to look or text are stored first and then drawn
 * by an invalidation or a posted message.
 */
#include "media/video_window.h"

#include <algorithm>
#include <utility>

#include "win/gdi.h"

namespace media {

namespace {

constexpr wchar_t kVideoClass[] = L"OmbrixVideoWindow";
constexpr wchar_t kTipClass[] = L"OmbrixCameraTip";

// DrawDib's halftoning only matters on palette displays; the background palette keeps the
// picture from taking the foreground palette from the host.
constexpr UINT kDrawFlags = DDF_HALFTONE | DDF_BACKGROUNDPAL;

// Where the window sits before the first layout places it.
constexpr RECT kInitialRect{19, 40, 341, 282};
constexpr RECT kInitialTipRect{1, 1, 60, 20};

int Width(const RECT& r) noexcept {
    return r.right - r.left;
}
int Height(const RECT& r) noexcept {
    return r.bottom - r.top;
}

// The events of each mouse message, in the order they are fired.
struct MouseEvents {
    UINT msg;
    core::EventId first;
    std::optional<core::EventId> second;
};
using E = core::EventId;
// The order within a pair differs: a left press fires MouseLButtonDown before OnLButtonDown, but a
// right press fires OnRButtonDown before MouseRButtonDown. Pages may depend on it, so entries
// should not be evened out.
constexpr MouseEvents kMouseEvents[] = {
    {WM_LBUTTONDOWN, E::MouseLButtonDown, E::OnLButtonDown}, {WM_LBUTTONUP, E::MouseLButtonUp, std::nullopt},
    {WM_LBUTTONDBLCLK, E::OnDBClick, E::MouseLButtonDblClk}, {WM_RBUTTONDOWN, E::OnRButtonDown, E::MouseRButtonDown},
    {WM_RBUTTONUP, E::MouseRButtonUp, std::nullopt},         {WM_RBUTTONDBLCLK, E::MouseRButtonDblClk, std::nullopt},
    {WM_MOUSEMOVE, E::OCXMouseMove, std::nullopt},
};

}  // namespace

// Takes over the three size fields and leaves the rest of the format, such as bit depth and
// compression, as it was.
void KeepFormatSize(BITMAPINFOHEADER& format, const BITMAPINFOHEADER& frame) noexcept {
    if (format.biWidth != frame.biWidth || format.biHeight != frame.biHeight ||
        format.biSizeImage != frame.biSizeImage) {
        format.biWidth = frame.biWidth;
        format.biHeight = frame.biHeight;
        format.biSizeImage = frame.biSizeImage;
    }
}

bool DrawPicture(HDRAWDIB drawDib, HDC dc, const RECT& target, const BITMAPINFOHEADER& header, const void* pixels,
                 const RECT& source) noexcept {
    // Empty or inverted rectangles are refused here, for example when the window is less than
    // three pixels wide and the target inside its border vanishes.
    if (!drawDib || !dc || !pixels || Width(target) <= 0 || Height(target) <= 0 || Width(source) <= 0 ||
        Height(source) <= 0)
        return false;
    // DrawDibDraw takes a pointer to a writable header, so it is given a copy.
    BITMAPINFOHEADER h = header;
    return ::DrawDibDraw(drawDib, dc, target.left, target.top, Width(target), Height(target), &h,
                         const_cast<void*>(pixels), source.left, source.top, Width(source), Height(source),
                         kDrawFlags) != FALSE;
}

// CTipWnd

bool CTipWnd::Create(HWND parent, bool rightToLeft) {
    const DWORD exStyle = rightToLeft ? WS_EX_LAYOUTRTL | WS_EX_RTLREADING : 0;
    // Created without WS_VISIBLE, so the tip stays hidden until WM_VIDEO_SHOW_TIP shows it. For a
    // child window the menu argument carries the control id.
    return win::Window::Create(kTipClass, exStyle, WS_CHILD, L"", kInitialTipRect.left, kInitialTipRect.top,
                               Width(kInitialTipRect), Height(kInitialTipRect), parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTipLabelId))) != nullptr;
}

void CTipWnd::SetText(std::wstring_view text) {
    // The lock ends with this statement, before the repaint is asked for; the other setters do the
    // same.
    tip_.Lock()->text = text;
    Repaint();
}

void CTipWnd::SetTextColor(COLORREF colour) {
    tip_.Lock()->textColour = colour;
    Repaint();
}

void CTipWnd::SetBkColor(COLORREF colour) {
    tip_.Lock()->backColour = colour;
    Repaint();
}

void CTipWnd::SetRect(const RECT& rect) {
    // Stores the place only. The window itself is moved at its next paint.
    tip_.Lock()->rect = rect;
    Repaint();
}

std::wstring CTipWnd::Text() {
    return tip_.Lock()->text;
}

void CTipWnd::Repaint() const noexcept {
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

bool CTipWnd::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_ERASEBKGND:
            // Reporting the background as erased avoids flicker, since the paint fills the whole
            // client area anyway.
            result = 1;
            return true;
        case WM_PAINT: {
            // Comes before the lock attempt because it validates the window; returning without it
            // would bring WM_PAINT back at once.
            win::PaintDc paint(Hwnd());
            auto tip = tip_.TryLock();
            if (!tip) return true;  // a writer has it: its repaint follows
            const Tip& t = **tip;
            // The window's present place is converted from screen to parent coordinates, the ones
            // SetRect uses, so that it is moved only when the two really differ.
            RECT now{};
            ::GetWindowRect(Hwnd(), &now);
            ::MapWindowPoints(nullptr, ::GetParent(Hwnd()), reinterpret_cast<POINT*>(&now), 2);
            if (!::EqualRect(&now, &t.rect))
                ::MoveWindow(Hwnd(), t.rect.left, t.rect.top, Width(t.rect), Height(t.rect), TRUE);
            // Read after the move, so the fill covers the new size.
            RECT client{};
            ::GetClientRect(Hwnd(), &client);
            HDC dc = paint.Get();
            if (t.text.empty()) {
                win::FillSolid(dc, client, kEmptyFill);
                return true;
            }
            win::FillSolid(dc, client, t.backColour);
            win::SelectedObject font(dc, ::GetStockObject(DEFAULT_GUI_FONT));
            win::ColourScope colours(dc, t.textColour, std::nullopt);
            // The text starts one pixel in from the left, and DT_NOPREFIX shows an ampersand in a
            // camera name as it is.
            RECT text = client;
            text.left += 1;
            ::DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &text,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            return true;
        }
        default:
            (void)wp;
            (void)lp;
            return false;
    }
}

// CCurWnd

CCurWnd::CCurWnd(const ViewState& state, VideoMouseSink& mouse, bool rightToLeft) noexcept
    : state_(state), mouse_(mouse), rightToLeft_(rightToLeft) {}

bool CCurWnd::Create(HWND parent) {
    drawDib_.Reset(::DrawDibOpen());
    // CS_DBLCLKS is needed for the double-click events in kMouseEvents: without it Windows sends a
    // second press instead. The WM_VIDEO_SHOW posted afterwards leaves the window hidden until it
    // is shown on purpose.
    HWND hwnd = win::Window::Create(kVideoClass, 0, WS_CHILD | WS_CLIPCHILDREN, L"", kInitialRect.left,
                                    kInitialRect.top, Width(kInitialRect), Height(kInitialRect), parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kVideoWindowId)), nullptr, CS_DBLCLKS);
    if (!hwnd) return false;
    ::PostMessageW(hwnd, WM_VIDEO_SHOW, FALSE, 0);
    return true;
}

// Returns true when the frame was drawn or a tap took it, false when it was dropped.
bool CCurWnd::DrawFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    if (state_.closing) return false;
    // Held until the method returns, which keeps WM_DESTROY from closing DrawDib during a draw. If
    // Show or the destroy has the lock, the frame is dropped; waiting could block both threads.
    auto shown = shown_.TryLock();
    if (!shown || !**shown || !Hwnd()) return false;
    // The tap comes before any drawing; a frame it takes does not appear in this window.
    if (FrameTap* tap = tap_.load(); tap && tap->TakeFrame(header, pixels)) return true;
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    win::ClientDc dc(Hwnd());
    if (!dc) return false;
    // One pixel stays free all round for the border, and the frame's outermost pixels go with it.
    const RECT target{1, 1, client.right - 1, client.bottom - 1};
    // Top-down bitmaps have a negative height, hence the absolute value. A 320 x 240 frame gives
    // the corners 1, 1, 319 and 239, that is 318 x 238 pixels.
    const RECT source{1, 1, header.biWidth - 1, std::abs(header.biHeight) - 1};
    if (!DrawPicture(drawDib_.Get(), dc.Get(), target, header, pixels, source)) return false;
    // A busy look (the page changing it) leaves the border to the message that change posts.
    if (auto look = look_.TryLock(); look && BorderColour(**look) != drawnBorder_)
        ::PostMessageW(Hwnd(), WM_VIDEO_BORDER, 0, 0);
    return true;
}

void CCurWnd::SetCaption(std::wstring_view text, COLORREF textColour, COLORREF backColour) {
    Caption caption{std::wstring(text), textColour, backColour};
    {
        auto present = caption_.Lock();
        // An unchanged caption causes no repaint. The inner block releases the lock before Repaint
        // is reached.
        if (*present == caption) return;
        *present = std::move(caption);
    }
    Repaint();
}

void CCurWnd::SetTipText(std::wstring_view text, COLORREF textColour, COLORREF backColour) {
    SIZE extent{};
    RECT client{};
    if (Hwnd()) {
        ::GetClientRect(Hwnd(), &client);
        win::ClientDc dc(Hwnd());
        if (dc) {
            // Must be the font that the tip paints with, or the measured extent would not fit the
            // text.
            win::SelectedObject font(dc.Get(), ::GetStockObject(DEFAULT_GUI_FONT));
            ::GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &extent);
        }
    }
    tip_.SetText(text);
    tip_.SetTextColor(textColour);
    tip_.SetBkColor(backColour);
    // The width is cut to the window: with a client area 320 wide, a text of 400 pixels ends at
    // 318, while one of 100 ends at 100.
    tip_.SetRect(RECT{1, 1, std::min<LONG>(extent.cx, client.right - 2), extent.cy});
}

void CCurWnd::SetTipColours(COLORREF textColour, COLORREF backColour) {
    tip_.SetTextColor(textColour);
    tip_.SetBkColor(backColour);
}

void CCurWnd::SetBackColour(COLORREF colour) {
    // Once set, this colour outranks the alternate background, both in the fill and behind the
    // caption.
    look_.Lock()->back = colour;
    Repaint();
}

void CCurWnd::SetBorderColour(COLORREF colour) {
    look_.Lock()->border = colour;
    // Asks for the border alone; invalidating the window could paint the background over the last
    // picture.
    if (Hwnd()) ::PostMessageW(Hwnd(), WM_VIDEO_BORDER, 0, 0);
}

void CCurWnd::SetAlternateBackground(bool on) {
    // No repaint follows, so the change shows the next time the background is drawn.
    look_.Lock()->alternate = on;
}

void CCurWnd::Repaint() const noexcept {
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

void CCurWnd::Show(bool show) {
    // Held across ShowWindow, so DrawFrame cannot draw between the change of visibility and the
    // flag that records it.
    auto shown = shown_.Lock();
    ::ShowWindow(Hwnd(), show ? SW_SHOW : SW_HIDE);
    *shown = show;
}

bool CCurWnd::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_CREATE:
            tip_.Create(Hwnd(), rightToLeft_);
            return false;
        case WM_DESTROY: {
            // The presenting thread draws only under the show lock.
            auto shown = shown_.Lock();
            *shown = false;
            // Closed while the lock is still held. Frames arriving later find the flag false and
            // stop before they use the context.
            drawDib_.Reset();
            return false;
        }
        case WM_ERASEBKGND:
            result = 1;  // the paint decides whether the picture stays
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            // While closing nothing is drawn, but the paint object above has still validated the
            // window.
            if (!state_.closing) Paint(dc.Get());
            return true;
        }
        case WM_VIDEO_SHOW:
            Show(wp != 0);
            return true;
        case WM_VIDEO_BORDER: {
            if (state_.closing) return true;
            win::ClientDc dc(Hwnd());
            RECT client{};
            ::GetClientRect(Hwnd(), &client);
            if (dc) DrawBorder(dc.Get(), client);
            return true;
        }
        case WM_VIDEO_SHOW_TIP:
            // SW_SHOWNA shows the tip without activating it, so the focus stays where it is.
            if (tip_.Hwnd()) ::ShowWindow(tip_.Hwnd(), wp ? SW_SHOWNA : SW_HIDE);
            return true;
        case WM_VIDEO_PANEL_SIZE:
        case WM_VIDEO_NO_EFFECT:
            return true;
        default:
            return FireMouse(msg, wp, lp);
    }
}

// Fires one or two events for a listed message and returns false in every case, so default
// handling is never suppressed.
bool CCurWnd::FireMouse(UINT msg, WPARAM wp, LPARAM lp) {
    const auto found = std::find_if(std::begin(kMouseEvents), std::end(kMouseEvents),
                                    [msg](const MouseEvents& e) { return e.msg == msg; });
    if (found == std::end(kMouseEvents)) return false;
    // Coordinates are signed: with the mouse captured left of the window, a low word of 65535 has
    // to become -1.
    const int x = static_cast<short>(LOWORD(lp));
    const int y = static_cast<short>(HIWORD(lp));
    mouse_.OnVideoMouse(found->first, wp, x, y);
    if (found->second) mouse_.OnVideoMouse(*found->second, wp, x, y);
    // The default processing follows (the window object is kept alive meanwhile).
    return false;
}

void CCurWnd::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    const bool shown = state_.videoShown;
    const bool listening = state_.listening;
    // The last picture stays through repaints unless the page asked otherwise; while audio is
    // listened to, a picture is never painted over.
    const bool background = keepLastFrame_ ? !shown : !listening;
    // With keepLastFrame_ set and a picture shown, this step is left out; as nothing was erased
    // either, the picture stays and just the border is redrawn.
    if (background) DrawBackground(dc, client);
    DrawBorder(dc, client);
}

void CCurWnd::DrawBackground(HDC dc, const RECT& client) {
    // Works on a copy, so the lock is not held while drawing; the caption below is copied
    // likewise.
    Look look = *look_.Lock();
    const COLORREF fill = look.back ? *look.back : look.alternate ? kAlternateBackground : kBackground;
    win::FillSolid(dc, client, fill);
    Caption caption = *caption_.Lock();
    if (caption.text.empty()) return;
    // Follows the same order as the fill except at the end: with neither a page colour nor the
    // alternate background, the text stands on the caption's own colour.
    const COLORREF back = look.back ? *look.back : look.alternate ? kAlternateBackground : caption.backColour;
    win::SelectedObject font(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    win::ColourScope colours(dc, caption.textColour, back);
    RECT text = client;
    ::DrawTextW(dc, caption.text.c_str(), static_cast<int>(caption.text.size()), &text,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

COLORREF CCurWnd::BorderColour(const Look& look) const noexcept {
    // A colour the page chose wins over the recording's red.
    return look.border ? *look.border : state_.recording ? kRecordingBorder : kBorder;
}

void CCurWnd::DrawBorder(HDC dc, const RECT& client) {
    const COLORREF colour = BorderColour(*look_.Lock());
    win::UniqueBrush brush = win::SolidBrush(colour);
    ::FrameRect(dc, &client, brush.Get());
    // DrawFrame compares this with the colour now due and posts WM_VIDEO_BORDER if they differ,
    // which is how the border turns red once a recording starts.
    drawnBorder_ = colour;
}

}  // namespace media
