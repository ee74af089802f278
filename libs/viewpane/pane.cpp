/*
 * Draws the video pane of a camera viewer and turns clicks in it into requests to the control.
 * Calls such as SendVideo and ViewerInfo may come from another thread: they change the state under
 * its lock, then invalidate the window or post a private message, and the window's own thread does
 * layout, dialogs and painting. ComputeLayout divides the client area for both drawing and hit
 * testing, so the two agree. Requests go out through callback_ with the state's lock let go, since
 * the control may call back into the pane or close it. Code that goes on after a callback or a
 * modal loop therefore often tests closed_ again or holds a shared pointer to the pane.
 */
#include "viewpane/pane.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/server_info.h"
#include "viewpane/resource_ids.h"
#include "win/gdi.h"
#include "win/text.h"

namespace viewpane {

namespace {

constexpr wchar_t kPaneClass[] = L"ViewPaneWindow";
constexpr wchar_t kFullScreenClass[] = L"ViewPaneFullScreen";

// Private messages of the pane window.
constexpr UINT kMsgApply = WM_APP + 1;         // work asked for by another thread
constexpr UINT kMsgDestroy = WM_APP + 2;       // Close from another thread
constexpr UINT kMsgMulticast = WM_APP + 3;     // a request of a multicast window, told to the control
constexpr UINT kMsgUpdate = WM_APP + 4;        // the update library reported: the update window follows
constexpr UINT kMsgUpdateAction = WM_APP + 5;  // a button of the update window (wParam: UpdateAction)

// Bar heights in pixels. ComputeLayout cuts them off the client area, and ApplyPending measures
// their sum through ComputeLayout instead of adding these numbers up again.
constexpr int kToolbarHeight = 30;
// Relayout centres a button in the bar: (30 - 26) / 2 leaves 2 pixels above and below it.
constexpr int kButtonSize = 26;
constexpr int kStatusHeight = 22;
constexpr int kEditHeight = 26;
constexpr int kIconSize = 16;
// The edit box's child id, by which WM_COMMAND tells its EN_CHANGE from other notifications.
constexpr int kEditId = 100;

constexpr COLORREF kBackground = RGB(16, 16, 20);
constexpr COLORREF kBarColour = RGB(44, 46, 52);
constexpr COLORREF kBarText = RGB(225, 228, 232);
constexpr COLORREF kButtonOn = RGB(70, 110, 170);
constexpr COLORREF kButtonDown = RGB(30, 32, 36);
constexpr COLORREF kNoticeText = RGB(255, 220, 90);
constexpr COLORREF kSelected = RGB(255, 200, 40);

// The longest camera list taken from a server's record.
constexpr std::uint32_t kMaxCameras = 256;

// Picture index in toolbar.bmp of each item shown, and its tip.
struct ItemLook {
    // The code as the control puts it in the toolbar list; LookOf searches by it.
    int item;
    int icon;
    const wchar_t* tip;
    bool shown;  // items of features built later are kept in the list but not shown
};
// Each row ties an item to its picture in the strip. DrawStatus uses pictures 3 and 4, those of
// Listen and Talk, by number for its level meters, so moving pictures in the bitmap means changing
// both places.
constexpr ItemLook kItems[] = {
    {kItemSnapshot, 0, L"Snapshot", true},
    {kItemRecord, 1, L"Record", true},
    {kItemFullScreen, 2, L"Full screen", true},
    {kItemListen, 3, L"Listen", true},
    {kItemTalk, 4, L"Talk", true},
    {kItemCounter, 5, L"People count", false},
    {kItemGps, 6, L"GPS position", false},
    {kItemPtz, 7, L"PTZ", true},
    {kItemOutputs, 8, L"Outputs", false},
    {kItemUpdate, 9, L"Check for updates", true},
    {kItemCameraSettings, 10, L"Camera settings", false},
    {kItemMulticast, 11, L"Multicast relay", true},
};

// The multi-viewer's context menu.
enum MenuCommand : UINT { kMenuReception = 1, kMenuEndReception = 2 };

// Null means a code without a row; ShownItems uses that to leave unknown codes off the bar. The
// table is static, so a returned pointer stays valid.
const ItemLook* LookOf(int item) noexcept {
    for (const ItemLook& look : kItems)
        if (look.item == item) return &look;
    return nullptr;
}

// Null for an unknown code lets ViewerInfo keep the notice already on screen instead of blanking
// it.
const wchar_t* NoticeText(int notice) noexcept {
    switch (notice) {
        case kNoticeStopped:
            return L"Stop";
        case kNoticeInvalidVersion:
            return L"Server version not supported";
        case kNoticeLoginFailed:
            return L"Login failed. Please check the user name and password.";
        case kNoticePasswordChange:
            return L"Password change required";
        case kNoticeEncryptionMissing:
            return L"RSA encryption is not available.";
        case kNoticeCameraAccess:
            return L"Cannot access the camera";
        case kNoticeCannotConnect:
            return L"Cannot connect to the server.";
        case kNoticeServerClosed:
            return L"The server closed the connection";
        case kNoticeTooManyUsers:
            return L"Too many users connected";
        case kNoticeNoValidCamera:
            return L"No valid camera";
        case kNoticeLinkEnded:
            return L"The connection was ended";
        default:
            return nullptr;
    }
}

// An inverted rectangle gives a negative number here and in Height, which is why callers test for
// <= 0 or > 0 rather than for zero.
int Width(const RECT& r) noexcept {
    return r.right - r.left;
}
int Height(const RECT& r) noexcept {
    return r.bottom - r.top;
}

// A NUL-terminated ANSI text of at most `limit` bytes.
std::wstring BoundedText(const char* text, std::size_t limit) {
    // The limit matters for fixed-size fields: one filled to its last byte has no terminator, and
    // strnlen then stops at the field's end.
    if (!text) return {};
    return win::FromAnsi({text, ::strnlen(text, limit)});
}

// The peak of a level buffer, 0 to 1: 16-bit samples, or unsigned 8-bit ones.
float PeakOf(const void* data, int length, int sampleBits) noexcept {
    if (!data || length <= 0) return 0;
    // The length counts bytes, not samples, and is cut to kLevelBytes whatever the caller reports.
    const int n = std::min(length, kLevelBytes);
    int peak = 0;
    // Unsigned 8-bit samples rest at 128, so the distance from 128 is the loudness: a sample of 0
    // gives 128 / 128 = 1.0, and one of 192 gives 64 / 128 = 0.5.
    if (sampleBits == 8) {
        const auto* s = static_cast<const std::uint8_t*>(data);
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::abs(int(s[i]) - 128));
        return std::min(1.0f, peak / 128.0f);
    }
    // Samples are copied out with memcpy because the buffer need not be aligned for 16-bit reads.
    std::int16_t sample;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The test on i + 1 drops an odd last byte: with n = 5 the samples at 0 and 2 are read and
    // byte 4 is left alone.
    for (int i = 0; i + 1 < n; i += 2) {
        std::memcpy(&sample, bytes + i, 2);
        // Widened to int before abs, since the negative of -32768 does not fit in 16 bits; that
        // sample gives 32768 / 32768 = 1.0.
        peak = std::max(peak, std::abs(int(sample)));
    }
    return std::min(1.0f, peak / 32768.0f);
}

// The picture's size a rectangle asks for, within the sides the pane takes.
SIZE PictureSizeOf(const RECT& r) noexcept {
    // An inverted or empty rectangle gives a side of 0, which ApplyPending takes as no size asked
    // for.
    return {std::clamp<LONG>(r.right - r.left, 0, kMaxPictureSide),
            std::clamp<LONG>(r.bottom - r.top, 0, kMaxPictureSide)};
}

}  // namespace

// Centres the picture in the area with its proportions kept. DrawChannel draws by it and
// ShownRegions places the output regions by it, so regions stay over the right part of the
// picture.
RECT FitPicture(const RECT& area, int width, int height) noexcept {
    // Without a usable picture or area there is no proportion to keep, and the divisions below
    // would be by zero; the area is returned as it is.
    if (width <= 0 || height <= 0 || Width(area) <= 0 || Height(area) <= 0) return area;
    // The larger of the two sides that keep the picture's shape within the area.
    const long long w = Width(area), h = Height(area);
    // The products are formed in 64 bits because two large sides multiplied can pass the range of
    // a 32-bit LONG.
    long long fitW = w, fitH = h;
    // Compares the proportions by cross-multiplying, without fractions. A 1920 x 1080 picture in a
    // 400 x 300 area: 400 * 1080 = 432000 is not above 300 * 1920 = 576000, so the width stays
    // 400, the height becomes 400 * 1080 / 1920 = 225, and the top band is (300 - 225) / 2 = 37
    // pixels.
    if (w * height > h * width)
        fitW = h * width / height;
    else
        fitH = w * height / width;
    const LONG left = area.left + static_cast<LONG>((w - fitW) / 2);
    const LONG top = area.top + static_cast<LONG>((h - fitH) / 2);
    return {left, top, left + static_cast<LONG>(fitW), top + static_cast<LONG>(fitH)};
}

namespace {

// An opaque ExtTextOut without text paints the rectangle in the background colour, so no brush has
// to be made and freed. The DC keeps that background colour afterwards; the text drawn here uses
// the transparent mode and is not affected.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
    ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// `colour` laid over `r` with the opacity `alpha` (0 to 255).
void Veil(HDC dc, const RECT& r, COLORREF colour, BYTE alpha) {
    // The colour is a single pixel that GdiAlphaBlend stretches over the rectangle, so the source
    // stays 1 x 1 whatever the size of r.
    win::UniqueDc source(::CreateCompatibleDC(dc));
    win::UniqueBitmap pixel(::CreateCompatibleBitmap(dc, 1, 1));
    // If GDI gives no DC or bitmap the veil is left out and what lies beneath stays at full
    // strength.
    if (!source || !pixel) return;
    // Declared after the DC and the bitmap, so it is destroyed first, while both still exist.
    win::SelectedObject selected(source.Get(), pixel.Get());
    ::SetPixelV(source.Get(), 0, 0, colour);
    // The last field is 0, so the pixel's own alpha is ignored and the constant alpha alone sets
    // the strength.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    ::GdiAlphaBlend(dc, r.left, r.top, Width(r), Height(r), source.Get(), 0, 0, 1, 1, blend);
}

// The four strips lie inside r, so a frame does not reach into a neighbouring cell or past the
// part being drawn.
void Frame(HDC dc, const RECT& r, COLORREF colour, int thickness) {
    Fill(dc, {r.left, r.top, r.right, r.top + thickness}, colour);
    Fill(dc, {r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    Fill(dc, {r.left, r.top, r.left + thickness, r.bottom}, colour);
    Fill(dc, {r.right - thickness, r.top, r.right, r.bottom}, colour);
}

// Text with a dark shadow, readable over any picture.
void ShadowText(HDC dc, const std::wstring& text, RECT r, UINT format, COLORREF colour) {
    ::SetBkMode(dc, TRANSPARENT);
    // The black copy is drawn first, one pixel to the right and down; in the other order it would
    // cover the text.
    RECT shadow = r;
    ::OffsetRect(&shadow, 1, 1);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
    ::SetTextColor(dc, colour);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

std::wstring TimeText(const SYSTEMTIME& t) {
    // A four-digit year gives 19 characters, well within the 48.
    wchar_t text[48];
    std::swprintf(text, 48, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Fourteen digits of local time from year to second, a dot and the extension. Names sort by time,
// and two made within the same second are equal; the dialog's overwrite prompt then asks.
std::wstring DefaultFileName(const wchar_t* extension) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    wchar_t text[64];
    std::swprintf(text, 64, L"%04u%02u%02u%02u%02u%02u.%ls", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                  extension);
    return text;
}

// The Save-As dialog; an empty text when cancelled.
std::wstring AskPath(HWND owner, const wchar_t* filter, const wchar_t* extension) {
    std::wstring name = DefaultFileName(extension);
    // Starts as zeros and is filled with at most MAX_PATH - 1 characters, so the suggested name
    // has its terminator. The dialog writes the chosen path back into the same buffer.
    wchar_t file[MAX_PATH] = {};
    name.copy(file, MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    // The dialog reads pairs of description and pattern up to a double NUL: callers end the
    // literal with \0 and the compiler adds the second one.
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // Appended by the dialog when the user types a name without an extension.
    ofn.lpstrDefExt = extension;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    // FALSE also stands for a dialog that failed to open, so callers treat both as nothing chosen.
    if (!::GetSaveFileNameW(&ofn)) return {};
    return file;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The on-screen PTZ buttons

namespace {

constexpr int kPadCell = 26;
constexpr int kPadGap = 3;
constexpr int kPadMargin = 8;
// The speed the buttons move at (the control's default, 2), reported as speed + 1.
constexpr int kPadValue = 3;
constexpr COLORREF kPadFace = RGB(40, 44, 52);
constexpr COLORREF kPadEdge = RGB(150, 160, 175);
constexpr COLORREF kPadHeld = RGB(70, 110, 170);
constexpr COLORREF kPadTimeRunning = RGB(255, 255, 0);
constexpr COLORREF kPadTimeWaiting = RGB(255, 0, 0);

// The direction each pad cell points to (dx, dy), by the code of its move.
struct PadDirection {
    int code;
    int dx, dy;
};
// The pad's directions in the order PtzPad lists them. DrawPtzPad searches the same table by code
// to aim its arrows, so cell and arrow cannot differ.
constexpr PadDirection kPadDirections[] = {
    {kPtzLeftUp, -1, -1}, {kPtzUp, 0, -1},       {kPtzRightUp, 1, -1}, {kPtzLeft, -1, 0},
    {kPtzRight, 1, 0},    {kPtzLeftDown, -1, 1}, {kPtzDown, 0, 1},     {kPtzRightDown, 1, 1},
};

// Null marks a direction button, for which DrawPtzPad draws an arrow instead of a text.
const wchar_t* PadLabel(int code) noexcept {
    switch (code) {
        case kPtzHome:
            return L"H";
        case kPtzZoomIn:
            return L"Z+";
        case kPtzZoomOut:
            return L"Z-";
        case kPtzFocusNear:
            return L"F+";
        case kPtzFocusFar:
            return L"F-";
        default:
            return nullptr;
    }
}

// Columns count from the picture's left and rows from the top of a three-row block that sits on
// its bottom margin. With the bottom at 480, row 2 starts at 480 - 8 - 26 = 446 and row 0 at 480 -
// 8 - 78 - 6 = 388; column 4 starts 8 + 4 * 29 = 124 pixels from the left.
RECT PadCell(const RECT& picture, int column, int row) noexcept {
    const int left = picture.left + kPadMargin + column * (kPadCell + kPadGap);
    const int top = picture.bottom - kPadMargin - (3 - row) * kPadCell - (2 - row) * kPadGap;
    return {left, top, left + kPadCell, top + kPadCell};
}

}  // namespace

// Lists the pad's 13 buttons for drawing, hit testing and release. The order counts as well as the
// content: ptzHeld_ keeps an index into this array, so each call has to give the same button at
// the same place. Only the rectangles depend on the picture.
std::array<PtzPadButton, kPtzPadButtons> PtzPad(const RECT& picture) noexcept {
    std::array<PtzPadButton, kPtzPadButtons> pad{};
    std::size_t i = 0;
    // The offsets -1 to 1 become columns and rows 0 to 2. The stop codes are derived by offset
    // from kPtzLeft, so the move codes and their stops must run in the same order.
    for (const PadDirection& d : kPadDirections)
        // A direction's stop is the first of the pan and tilt stops plus its place among the moves.
        pad[i++] = {d.code, kPtzStopPanTiltFirst + (d.code - kPtzLeft), PadCell(picture, d.dx + 1, d.dy + 1)};
    // Home has no stop: the 0 tells PressPtz to send the code once and hold nothing.
    pad[i++] = {kPtzHome, 0, PadCell(picture, 1, 1)};
    // Zoom and focus in two columns beside the directions, a gap apart.
    pad[i++] = {kPtzZoomIn, kPtzStopZoomIn, PadCell(picture, 4, 1)};
    pad[i++] = {kPtzZoomOut, kPtzStopZoomOut, PadCell(picture, 4, 2)};
    pad[i++] = {kPtzFocusNear, kPtzStopFocusNear, PadCell(picture, 5, 1)};
    pad[i++] = {kPtzFocusFar, kPtzStopFocusFar, PadCell(picture, 5, 2)};
    return pad;
}

// A strip 18 pixels high, one gap above the top row and as wide as the pad's six columns. With the
// picture's bottom at 480 it runs from 367 to 385.
RECT PtzPadTime(const RECT& picture) noexcept {
    const RECT first = PadCell(picture, 0, 0);
    const RECT last = PadCell(picture, 5, 0);
    return {first.left, first.top - kPadGap - 18, last.right, first.top - kPadGap};
}

// ---------------------------------------------------------------------------------------------

// The picture over the whole screen, closed by a click or a key.
class FullScreenWindow final : public win::Window {
  public:
    // The reference is plain because the pane owns this window through fullScreen_ and resets it
    // in its destructor, before its own members go.
    explicit FullScreenWindow(Pane& pane) : pane_(pane) {}

    // Covers the monitor that holds most of the owner, including the task bar's strip, since
    // rcMonitor is used and not the work area.
    void Open(HWND owner) {
        const HMONITOR monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{sizeof(info)};
        ::GetMonitorInfoW(monitor, &info);
        const RECT& r = info.rcMonitor;
        Create(kFullScreenClass, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, L"", r.left, r.top, Width(r), Height(r), owner,
               nullptr);
        ::SetTimer(Hwnd(), 1, 40, nullptr);
    }

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (msg) {
            case WM_PAINT: {
                win::PaintDc paint(Hwnd());
                RECT client;
                ::GetClientRect(Hwnd(), &client);
                // Drawn by the pane itself from the same state. The true leaves out what belongs
                // to the small view: the right-click hint, the typed text and the coloured frame.
                pane_.DrawPictures(paint.Get(), client, true);
                result = 0;
                return true;
            }
            // Reporting the background as erased keeps Windows from painting it before the
            // picture, which would flicker at each timer tick.
            case WM_ERASEBKGND:
                result = 1;
                return true;
            // New pictures invalidate the pane's window and not this one, so a 40 ms timer
            // repaints it, about 25 times a second at most.
            case WM_TIMER:
                ::InvalidateRect(Hwnd(), nullptr, FALSE);
                return true;
            // The close is posted, not done here, so this handler returns before the window goes.
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_KEYDOWN:
                ::PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
                result = 0;
                return true;
        }
        return win::Window::HandleMessage(msg, wp, lp, result);
    }

  private:
    Pane& pane_;
};

// ---------------------------------------------------------------------------------------------

Pane::Pane(PaneKind kind) : kind_(kind) {
    // Kinds other than the viewer have no toolbar or status line.
    if (kind_ != PaneKind::Viewer) state_.Lock()->style = kStylePictureOnly;
    // In a grid the names tell the channels apart, so they are shown from the start; MV_NAME_TIP
    // can switch them off.
    if (kind_ == PaneKind::MultiViewer) state_.Lock()->showName = true;
}

// The object serves as a counted hold and offers no interface; the out pointer is still cleared,
// as COM requires on failure.
HRESULT Pane::DispatchHold::QueryInterface(REFIID, void** out) noexcept {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Pane::DispatchHold::Release() noexcept {
    // Until the last hold is given back the pane stays alive, however many are nested.
    if (--depth_ > 0) return depth_;
    // The hold is a member of the pane, so letting go of the last reference destroys this very
    // object. Moving the pointer into a local delays that to the end of the function, after which
    // no member is touched.
    const std::shared_ptr<Pane> last = std::move(self_);  // may be the pane's last reference
    return 0;
}

// Hands out a counted hold on the pane. The first takes the shared pointer and nested ones only
// raise the count; whoever receives the pointer must call Release once for it.
IUnknown* Pane::KeepAlive() noexcept {
    if (!hold_.Held()) {
        std::shared_ptr<Pane> self = weak_from_this().lock();
        if (!self) return nullptr;  // being destroyed: its last messages need no hold
        hold_.Take(std::move(self));
    }
    hold_.AddRef();
    return &hold_;
}

Pane::~Pane() {
    // Harmless if the pane is closed already: Close does its work once.
    Close();
    // The lock is a temporary that lasts to the end of the statement, so the wipe runs under it.
    SecureZeroMemory(&state_.Lock()->updateServer, sizeof(updater::UpdateServerDescriptor));  // its password
    // Goes before the members are destroyed, because the full-screen window paints through a
    // reference to this pane.
    fullScreen_.reset();
    if (icons_) ::ImageList_Destroy(icons_);
}

// Creates the window on the first call and afterwards shows, hides or raises it. Returns null for
// a closed pane, a missing parent or a failed creation; exceptions stop here and also give null.
HWND Pane::Show(HWND parent, bool show) noexcept {
    try {
        if (closed_) return nullptr;
        if (!IsWindow()) {
            if (!parent || !::IsWindow(parent)) return nullptr;
            // The creating thread owns the window. Close, HostWindow and the release of the mouse
            // capture compare against this id, because those calls work on the owning thread only.
            thread_ = ::GetCurrentThreadId();
            INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
            ::InitCommonControlsEx(&controls);
            RECT client;
            ::GetClientRect(parent, &client);
            // Negative heights ask for the character height in pixels, without the internal
            // leading.
            font_.Reset(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                                      L"Tahoma"));
            noticeFont_.Reset(
                ::CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma"));
            // Created without WS_VISIBLE, so ShowWindow below decides. CS_DBLCLKS is needed for
            // the double-click messages: without it a second quick click arrives as a plain button
            // press.
            if (!Create(kPaneClass, 0, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, L"", 0, 0, Width(client),
                        Height(client), parent, nullptr, nullptr, CS_DBLCLKS))
                return nullptr;
            // Published after the creation succeeded; from here on Post and Invalidate on other
            // threads have a window to reach.
            window_ = Hwnd();
            drawDib_.Reset(::DrawDibOpen());
            // The strip is cut into pictures 16 pixels wide, and its magenta becomes the
            // transparent part.
            icons_ = ::ImageList_LoadImageW(win::ThisModule(), MAKEINTRESOURCEW(IDB_VIEWPANE_TOOLBAR), kIconSize, 0,
                                            RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
            // The viewer alone has a toolbar, so the other kinds need no tooltip.
            if (kind_ == PaneKind::Viewer) {
                tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                                             0, Hwnd(), nullptr, win::ThisModule(), nullptr);
            }
            // The line typed here is drawn over the picture by DrawPictures; EN_CHANGE causes the
            // repaint.
            if (kind_ == PaneKind::TextOverlay) {
                edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"Text over the picture",
                                          WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, Hwnd(),
                                          reinterpret_cast<HMENU>(kEditId), win::ThisModule(), nullptr);
                ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
            }
            Relayout();
        }
        ::ShowWindow(Hwnd(), show ? SW_SHOW : SW_HIDE);
        if (!show) {
            // A hidden pane's settings go with it, and so does the hold of the control that no
            // button on screen could let go any more.
            CloseMulticastWindow();
            EndPtzHold();
        }
        if (show) ::SetWindowPos(Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return Hwnd();
    } catch (...) {
        return nullptr;
    }
}

// Usable from another thread: InvalidateRect accepts any window, and window_ is atomic and null
// before creation and once closing has begun.
void Pane::Invalidate() noexcept {
    if (HWND w = window_.load()) ::InvalidateRect(w, nullptr, FALSE);
}

// Marks the picture alone, so a new frame does not redraw the bars: Paint tests them against the
// update rectangle.
void Pane::InvalidatePicture() noexcept {
    HWND w = window_.load();
    if (!w) return;
    try {
        RECT client;
        ::GetClientRect(w, &client);
        const RECT picture = ComputeLayout(client).picture;
        ::InvalidateRect(w, &picture, FALSE);
    } catch (...) {
        // If the layout cannot be worked out, the whole window is redrawn, which costs more but
        // loses no frame.
        Invalidate();
    }
}

// Without a window the message is dropped. Flags such as wantLayout_ stay set in that case and are
// taken up by the next kMsgApply.
void Pane::Post(UINT msg) noexcept {
    if (HWND w = window_.load()) ::PostMessageW(w, msg, 0, 0);
}

// Stores one frame for a channel and asks for a repaint. Time and name are optional, and leaving
// them out keeps the earlier ones.
bool Pane::SendVideo(int channel, const BITMAPINFOHEADER* header, const void* pixels, const SYSTEMTIME* time,
                     const char* name, int nameLength) noexcept {
    // The channel indexes a fixed array, so the range is tested before anything is touched.
    if (closed_ || channel < 0 || channel >= kMaxChannels) return false;
    try {
        {
            auto state = state_.Lock();
            Channel& c = state->channels[channel];
            // A refused picture ends the call before the channel is marked live or its notice
            // cleared.
            if (!StorePicture(c.picture, header, pixels)) return false;
            c.live = true;
            if (time) c.time = *time;
            // The name need not be terminated: it is read up to nameLength, up to
            // kChannelNameBytes or up to a NUL, whichever comes first.
            if (name && nameLength > 0)
                c.name = BoundedText(name, static_cast<std::size_t>(std::min(nameLength, kChannelNameBytes)));
            // The highest channel seen sets the size of the grid: a first frame on channel 5 makes
            // it 6 cells, and cells without a picture show that they wait.
            state->channelCount = std::max(state->channelCount, channel + 1);
            state->notice.clear();  // a picture ends every notice
            c.notice.clear();
        }
        // Comes after the lock's scope, because ComputeLayout takes the state's lock itself.
        InvalidatePicture();
        return true;
    } catch (...) {
        return false;
    }
}

// Takes one piece of information by id, stores it under the lock and leaves the consequences for
// afterwards. Dialogs, layout and saving are flagged for the window's thread. Unknown ids are
// accepted; false means a closed pane or an exception.
bool Pane::ViewerInfo(int id, int value, const void* data) noexcept {
    if (closed_) return false;
    try {
        // Noted under the lock and acted on after it is let go: callbacks into the control must
        // not run while the state is held.
        bool layout = false;
        bool update = false;  // the update window follows
        bool padHidden = false;
        int outputHold = 0;  // 1: the output buttons were shown, -1: they went
        {
            auto state = state_.Lock();
            switch (id) {
                case VI_SERVER_INFO:
                    if (data) {
                        const auto* info = static_cast<const streamclient::ServerInfo*>(data);
                        state->cameraNames.clear();
                        // The count comes from outside, so it is capped before the loop. A null
                        // camera array gives an empty list, whereas null data leaves the old names
                        // in place.
                        const std::uint32_t count = std::min(info->cameraCount, kMaxCameras);
                        for (std::uint32_t i = 0; info->cameras && i < count; ++i)
                            state->cameraNames.push_back(
                                BoundedText(info->cameras[i].name, sizeof(info->cameras[i].name)));
                    }
                    break;
                case VI_TOOLBAR: {
                    // The list is replaced as a whole: null data or a count of 0 empties the bar.
                    // Codes are kept even if unknown, as ShownItems filters them.
                    state->toolbar.clear();
                    const auto* ids = static_cast<const int*>(data);
                    for (int i = 0; ids && i < std::min(value, kMaxToolbarItems); ++i)
                        state->toolbar.push_back(ids[i]);
                    layout = true;
                    break;
                }
                case VI_TOOLBAR_ITEM: {
                    const int* item = static_cast<const int*>(data);
                    auto& bar = state->toolbar;
                    // Clearing needs no item, while adding and removing do. An item already
                    // present is not added twice, and a full bar takes no more.
                    if (value == kToolbarClear) {
                        bar.clear();
                    } else if (item && value == kToolbarAdd) {
                        if (std::find(bar.begin(), bar.end(), *item) == bar.end() && bar.size() < kMaxToolbarItems)
                            bar.push_back(*item);
                    } else if (item && value == kToolbarRemove) {
                        bar.erase(std::remove(bar.begin(), bar.end(), *item), bar.end());
                    }
                    layout = true;
                    break;
                }
                case VI_CAMERA_NAME_TIP:
                    state->showName = value != 0;
                    break;
                case VI_WINDOW_RECT:
                    if (data) {
                        state->pictureSize = PictureSizeOf(*static_cast<const RECT*>(data));
                        layout = true;
                    }
                    break;
                case VI_VIDEO_LOST:
                    state->notice = L"Video Lost";
                    break;
                case VI_NOTICE:
                    // Only a known code changes the text.
                    if (const wchar_t* text = NoticeText(value)) state->notice = text;
                    break;
                case VI_CONNECTING:
                    state->notice = L"Connecting to server...";
                    break;
                case VI_RECONNECTING:
                    state->notice = L"Reconnecting...";
                    break;
                case VI_STREAM_STOPPED:
                    state->notice = L"Camera Off";
                    break;
                case VI_SERVER_CHANGING:
                    state->notice = L"Server IP address changed";
                    break;
                case VI_SERVER_CHANGED:
                    state->notice = L"Firmware Update";
                    break;
                case VI_DISCONNECTED:
                    state->notice = value == 2 ? L"The PTZ library is missing" : L"The server closed the connection";
                    break;
                case VI_FORMAT_CHANGING:
                    state->notice = L"Changing the picture...";
                    break;
                case VI_RATES:
                    if (data) {
                        const auto* rates = static_cast<const float*>(data);
                        // A rate that is infinite or not a number would end up as text in the
                        // status line, so it counts as 0.
                        state->byteRate = std::isfinite(rates[0]) ? rates[0] : 0;
                        state->frameRate = std::isfinite(rates[1]) ? rates[1] : 0;
                    }
                    break;
                case VI_LISTEN_RATE:
                    state->listening = value != 0;
                    // When listening ends no more levels come in, so the meter is set to rest
                    // here.
                    if (!state->listening) state->speakerLevel = 0;
                    break;
                case VI_TALK_RATE:
                    state->talking = value != 0;
                    if (!state->talking) state->micLevel = 0;
                    break;
                case VI_SPEAKER_SAMPLES:
                    // Decides how PeakOf reads later speaker levels; a value other than 8 means
                    // 16-bit samples.
                    state->speakerSampleBits = value == 8 ? 8 : 16;
                    break;
                case VI_SPEAKER_LEVEL:
                    // The value is the length of the data in bytes.
                    state->speakerLevel = PeakOf(data, value, state->speakerSampleBits);
                    break;
                case VI_MIC_LEVEL:
                    state->micLevel = PeakOf(data, value, 16);
                    break;
                case VI_CAMERA:
                    if (value >= 0) state->camera = value;
                    break;
                case VI_RECORD:
                    if (value == kRecordByViewer || value == kRecordByControl) state->recording = true;
                    if (value == kRecordStopped) state->recording = false;
                    // The request to ask for a file is only flagged, since the dialog belongs on
                    // the window's thread.
                    if (value == kRecordAsk) wantRecordAsk_ = true;
                    break;
                case VI_SNAPSHOT:
                    // The path is kept until ApplyPending saves the picture, so a second one
                    // arriving earlier replaces the first. Its lock is taken inside the state's
                    // lock; code holding the path must therefore not go on to take the state, or
                    // two threads could wait for each other.
                    if (value == 1 && data) {
                        *snapshotPath_.Lock() = BoundedText(static_cast<const char*>(data), kPathBytes);
                    } else if (value == 0) {
                        wantSnapshotAsk_ = true;
                    }
                    break;
                case VI_FULL_SCREEN:
                    if (value == 1) wantFullScreen_ = true;
                    break;
                case VI_QUALITY:
                    // DrawStatus uses the value as an index into three words, so it is kept within
                    // 0 to 2.
                    state->quality = std::clamp(value, 0, 2);
                    break;
                case VI_FRAME_STYLE:
                    state->style = std::clamp(value, 0, 2);
                    layout = true;
                    break;
                case VI_RECT_COLOUR:
                    if (data) {
                        state->frameColour = *static_cast<const COLORREF*>(data);
                        state->frameColourSet = true;
                    }
                    break;
                case VI_GPS_STATE:
                    state->gpsOn = value != 0;
                    break;
                case VI_PTZ_HOLD_TIME:
                    // The pad's time appears with the first of these messages and stays from then
                    // on; without data it shows 0.
                    state->ptzTimeKnown = true;
                    state->ptzRunning = value != 0;
                    state->ptzSeconds = data ? *static_cast<const std::int32_t*>(data) : 0;
                    break;
                case VI_VISUAL_IO: {
                    // The table is optional: without one the earlier regions stay and only the
                    // on/off state changes.
                    if (const auto* table = static_cast<const VisualIORegionTable*>(data); table && table->entries) {
                        state->ioRegions.clear();
                        const int cameras = std::clamp(table->cameraCount, 0, kMaxVisualIOCameras);
                        for (int c = 0; c < cameras; ++c) {
                            const VisualIORegionEntry& e = table->entries[c];
                            // An entry is added even for a camera without valid regions, because
                            // ShownRegions looks regions up by camera number.
                            std::vector<OutputRegion>& regions = state->ioRegions.emplace_back();
                            const int count = e.valid && e.regions ? std::clamp(e.count, 0, kMaxVisualIORegions) : 0;
                            for (int k = 0; k < count; ++k) {
                                // The record is copied out in 32-bit words, as it need not be
                                // aligned. Words 0 to 3 are the rectangle, 13 the module and 14
                                // the pin.
                                std::int32_t words[15];
                                std::memcpy(words, e.regions + k * kVisualIORegionBytes, sizeof words);
                                // The colour as the analytics panel takes it: 0x00BBGGRR.
                                const COLORREF rgb = static_cast<COLORREF>(e.colour);
                                regions.push_back(
                                    {{words[0], words[1], words[2], words[3]}, words[13], words[14], rgb & 0xFFFFFF});
                            }
                        }
                    }
                    // Compared with the earlier value, so that a repeated message does not ask the
                    // control for the hold a second time.
                    const bool was = std::exchange(state->visualIO, value != 0);
                    if (was != state->visualIO) outputHold = state->visualIO ? 1 : -1;
                    break;
                }
                case VI_VISUAL_PTZ:
                    state->visualPtz = value != 0;
                    // The pad stays while the toolbar's PTZ button holds it on, and a held move
                    // then goes on.
                    padHidden = !state->visualPtz && !state->ptzOn;
                    break;
                case VI_GUEST_TIME: {
                    wchar_t text[64];
                    // At 0 or below the remaining time has run out and the text says so.
                    if (value > 0)
                        std::swprintf(text, 64, L"Guest time left: %d s", value);
                    else
                        std::swprintf(text, 64, L"Viewing time limit reached");
                    state->statusText = text;
                    break;
                }
                case VI_UPDATE_SERVER:
                    if (data) {
                        // Copied whole, password included; the destructor wipes it.
                        std::memcpy(&state->updateServer, data, sizeof state->updateServer);
                        state->updateServerKnown = true;
                        state->updateServerFlag = value;
                        update = true;
                    }
                    break;
                case VI_UPDATE_PROGRESS:
                    // The record's own size field must match this structure, so a record of
                    // another layout is ignored instead of misread.
                    if (data && static_cast<const updater::UpdateProgress*>(data)->size ==
                                    static_cast<std::int32_t>(sizeof(updater::UpdateProgress))) {
                        state->updateProgress = *static_cast<const updater::UpdateProgress*>(data);
                        update = true;
                    }
                    break;
                case VI_UPDATE_RESULT:
                    if (data && static_cast<const updater::UpdateReport*>(data)->size ==
                                    static_cast<std::int32_t>(sizeof(updater::UpdateReport))) {
                        state->updateReport = *static_cast<const updater::UpdateReport*>(data);
                        // A result ends the check or download in progress, so the update window no
                        // longer shows it as busy.
                        state->updateBusy = false;
                        update = true;
                    }
                    break;
                case VI_COUNTER:
                    if (data) {
                        std::int32_t in = 0, out = 0;
                        // Two 32-bit counts are copied from bytes 36 and 40, so the record has to
                        // be at least 44 bytes long.
                        std::memcpy(&in, static_cast<const std::uint8_t*>(data) + 36, 4);
                        std::memcpy(&out, static_cast<const std::uint8_t*>(data) + 40, 4);
                        wchar_t text[64];
                        std::swprintf(text, 64, L"In %d  Out %d", in, out);
                        state->statusText = text;
                    }
                    break;
                default:
                    break;  // accepted: the records of features the viewer does not show yet
            }
        }
        // A move held on the buttons ends with them.
        if (padHidden) ReleasePtz();
        // The output buttons hold the server's outputs while they are shown.
        if (outputHold < 0) {
            ReleaseOutput();
            callback_.PtzButton(kPtzOutputHoldOff, 0);
        } else if (outputHold > 0) {
            callback_.PtzButton(kPtzOutputHoldOn, 0);
        }
        if (layout) wantLayout_ = true;
        // The flags are set before the message is posted, so its handler finds them. VI_SNAPSHOT
        // is tested by id because a stored path has no flag of its own.
        if (layout || wantFullScreen_ || wantSnapshotAsk_ || wantRecordAsk_ || id == VI_SNAPSHOT) Post(kMsgApply);
        if (update) Post(kMsgUpdate);
        Invalidate();
        return true;
    } catch (...) {
        return false;
    }
}

// The multi-viewer's counterpart of ViewerInfo, with the same pattern: store under the lock, flag
// what the window's thread has to do, then post and repaint.
bool Pane::MultiViewerInfo(int id, int value, int value2, const void* data, const char* name) noexcept {
    if (closed_) return false;
    try {
        bool layout = false;
        {
            auto state = state_.Lock();
            switch (id) {
                case MV_STREAM_NAME: {
                    if (!data) break;
                    state->notice.clear();
                    const char* text = static_cast<const char*>(data);
                    // The raw bytes are kept beside the converted text because filters are
                    // compared as bytes, while the channels show the wide text. An empty filter
                    // takes every stream.
                    const std::string heard(text, ::strnlen(text, kChannelNameBytes - 1));
                    const std::wstring name = BoundedText(text, kChannelNameBytes - 1);
                    // The channels whose announcement join hears this stream take its name; a
                    // filter is compared as far as the name could be handed over.
                    for (const MulticastJoin& join : state->joins)
                        if (join.announcements &&
                            (join.filter.empty() || join.filter.substr(0, kChannelNameBytes - 1) == heard))
                            state->channels[join.channel].announced = name;
                    break;
                }
                case MV_NAME_TIP:
                    state->showName = value != 0;
                    break;
                case MV_WINDOW_RECT:
                    if (data) {
                        state->pictureSize = PictureSizeOf(*static_cast<const RECT*>(data));
                        layout = true;
                    }
                    break;
                case MV_SNAPSHOT:
                    wantSnapshotAsk_ = true;
                    break;
                case MV_FULL_SCREEN:
                    if (value == 1) wantFullScreen_ = true;
                    break;
                case MV_CHANNEL_NOTICE:
                    if (value >= 0 && value < kMaxChannels)
                        state->channels[value].notice = BoundedText(static_cast<const char*>(data), kChannelNameBytes);
                    break;
                case MV_SELECT:
                    // Out-of-range numbers become -1, which means no cell is selected.
                    state->selected = value >= 0 && value < kMaxChannels ? value : -1;
                    break;
                case MV_SINGLE:
                    // Here -1 means the grid and any other number shows that channel alone.
                    state->single = value >= 0 && value < kMaxChannels ? value : -1;
                    break;
                case MV_COLUMNS:
                    // 0 lets DrawPictures pick the columns from the number of channels.
                    state->columns = std::clamp(value, 0, kMaxChannels);
                    break;
                case MV_CHANNEL_STATE:
                    if (value >= 0 && value < kMaxChannels) {
                        // The state comes from the data if there is some, otherwise from value2.
                        std::int32_t live = value2;
                        if (data) std::memcpy(&live, data, sizeof live);
                        state->channels[value].live = live != 0;
                    }
                    break;
                case MV_SHOW_TIME:
                    state->showTime = value != 0;
                    break;
                default:
                    break;
            }
            (void)name;
        }
        if (layout) wantLayout_ = true;
        if (layout || wantFullScreen_ || wantSnapshotAsk_) Post(kMsgApply);
        Invalidate();
        return true;
    } catch (...) {
        return false;
    }
}

// Translates three ids to the viewer's and leaves the rest of the work to ViewerInfo. Other ids
// change nothing and are accepted as long as the pane is open.
bool Pane::OverlayInfo(int id, int value, const void* data) noexcept {
    switch (id) {
        case OV_SERVER_INFO:
            return ViewerInfo(VI_SERVER_INFO, value, data);
        case OV_VIDEO_LOST:
            return ViewerInfo(VI_VIDEO_LOST, value, data);
        case OV_NOTICE:
            return ViewerInfo(VI_NOTICE, value, data);
        default:
            return !closed_;
    }
}

// Takes a settings window into the host area: measure it, make it a child, then lay it out and
// show it. False leaves the window as it was.
bool Pane::HostWindow(HWND window) noexcept {
    if (closed_ || !IsWindow() || !window || !::IsWindow(window) || window == Hwnd()) return false;
    // Parent and child on different threads would have their input queues tied together, so one
    // slow thread would block the other's input.
    if (::GetWindowThreadProcessId(window, nullptr) != thread_) return false;  // a window of our thread only
    hosted_ = window;
    // The window's own width, as it came: the host area keeps it, so that its controls are not cut.
    RECT own{};
    ::GetClientRect(window, &own);
    // Measured before the style and the parent change, while the window still has the size it came
    // with.
    hostedWidth_ = Width(own);
    LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    // SetParent does not change styles, so the popup, caption and border bits are removed and the
    // child bit is set beforehand.
    style = (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME)) | WS_CHILD;
    ::SetWindowLongPtrW(window, GWL_STYLE, style);
    ::SetParent(window, Hwnd());
    Relayout();
    ::ShowWindow(window, SW_SHOW);
    return true;
}

// Ends the pane once, from whichever thread calls. Later calls return at the exchange.
void Pane::Close() noexcept {
    if (closed_.exchange(true)) return;
    // Comes before the callbacks are cleared, so that the control still hears the stop of a held
    // move and the end of the PTZ hold.
    EndPtzHold();
    callback_.Clear();
    if (!IsWindow()) return;
    if (::GetCurrentThreadId() == thread_) {
        CloseMulticastWindow();
        fullScreen_.reset();
        // Cleared before the destruction, so other threads stop posting to a window that is going.
        window_ = nullptr;
        Destroy();
    } else {
        ::PostMessageW(Hwnd(), kMsgDestroy, 0, 0);
    }
}

// Closes the pane and, when called from another thread, waits until the window is gone or about 5
// seconds have passed. False means the window still exists.
bool Pane::CloseAndWait() noexcept {
    Close();
    HWND w = window_.load();
    if (!w || ::GetCurrentThreadId() == thread_) return true;
    // Close has posted the same message already. A sent one is handled ahead of posted ones, so
    // the window is destroyed while this call waits, and the posted message goes with it.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(w, kMsgDestroy, 0, 0, SMTO_NORMAL, 5000, &answer);
    return !::IsWindow(w);
}

// Cuts the parts off the client area one after another and gives the picture what remains. Parts a
// kind or style lacks stay empty rectangles, which callers recognise by a height or width of 0. It
// takes the state's lock for the style.
Pane::Layout Pane::ComputeLayout(const RECT& client) const {
    Layout l;
    int style;
    {
        auto state = state_.Lock();
        style = state->style;
    }
    RECT rest = client;
    // The toolbar needs the full style; the status line is also there in the style between.
    if (kind_ == PaneKind::Viewer && style == kStyleFull) {
        l.toolbar = {rest.left, rest.top, rest.right, rest.top + kToolbarHeight};
        rest.top = l.toolbar.bottom;
    }
    if (kind_ == PaneKind::Viewer && style >= kStyleStatusLine) {
        // In a window lower than the bar the top is held at what is left, so the status line
        // shrinks and the picture's height does not turn negative.
        l.status = {rest.left, std::max(rest.top, rest.bottom - kStatusHeight), rest.right, rest.bottom};
        rest.bottom = l.status.top;
    }
    if (kind_ == PaneKind::TextOverlay) {
        // Four pixels of margin surround the edit box, and Paint fills them in the bar's colour.
        l.edit = {rest.left + 4, std::max(rest.top, rest.bottom - kEditHeight - 4), rest.right - 4, rest.bottom - 4};
        rest.bottom = std::max(rest.top, l.edit.top - 4);
    }
    if (kind_ == PaneKind::OsdConfig || kind_ == PaneKind::PaintDetect) {
        // Two fifths of the pane, or the hosted window's own width if it needs more, while the
        // picture keeps a fifth.
        const int hostWidth = std::min(std::max(Width(rest) * 2 / 5, hostedWidth_ + 8), Width(rest) - Width(rest) / 5);
        l.host = {rest.right - hostWidth, rest.top, rest.right, rest.bottom};
        rest.right = l.host.left;
    }
    l.picture = rest;
    return l;
}

// The multicast button is left out because Relayout places it by itself at the bar's right end.
std::vector<int> Pane::ShownItems() const {
    std::vector<int> items;
    auto state = state_.Lock();
    for (int item : state->toolbar)
        if (const ItemLook* look = LookOf(item); look && look->shown && item != kItemMulticast) items.push_back(item);
    return items;
}

// Works out where buttons, tooltips and child windows go. It has to follow a change of size,
// toolbar or style, since clicks are tested against the rectangles stored here.
void Pane::Relayout() {
    if (!IsWindow()) return;
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    const Layout l = ComputeLayout(client);
    buttons_.clear();
    int x = l.toolbar.left + 4;
    // Without a toolbar buttons_ stays empty, and clicks at the top go to the picture.
    if (Height(l.toolbar) > 0) {
        for (int item : ShownItems()) {
            const int top = l.toolbar.top + (kToolbarHeight - kButtonSize) / 2;
            buttons_.push_back({item, {x, top, x + kButtonSize, top + kButtonSize}});
            x += kButtonSize + 4;
        }
        // The relay's button at the right end, when it fits beside the control's items.
        const int right = l.toolbar.right - 4 - kButtonSize;
        const int top = l.toolbar.top + (kToolbarHeight - kButtonSize) / 2;
        if (kind_ == PaneKind::Viewer && right >= x)
            buttons_.push_back({kItemMulticast, {right, top, right + kButtonSize, top + kButtonSize}});
    }
    if (tooltip_) {
        // Old tools are removed before new ones are added. Deleting the first moves the rest up,
        // so index 0 is read until none remain.
        while (::SendMessageW(tooltip_, TTM_GETTOOLCOUNT, 0, 0) > 0) {
            TOOLINFOW info{sizeof(info)};
            ::SendMessageW(tooltip_, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info));
            ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            TOOLINFOW info{sizeof(info)};
            // The tooltip control subclasses the pane to watch the mouse, so no messages have to
            // be relayed to it.
            info.uFlags = TTF_SUBCLASS;
            info.hwnd = Hwnd();
            info.uId = i + 1;
            info.rect = buttons_[i].rect;
            // LookOf is not null here: ShownItems passes only items with a row, and the multicast
            // item has one too.
            info.lpszText = const_cast<wchar_t*>(LookOf(buttons_[i].item)->tip);
            ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    if (edit_) ::MoveWindow(edit_, l.edit.left, l.edit.top, Width(l.edit), Height(l.edit), TRUE);
    // The hosted window belongs to someone else and may have been destroyed meanwhile, so the
    // handle is tested before use.
    if (hosted_ && ::IsWindow(hosted_))
        ::MoveWindow(hosted_, l.host.left + 4, l.host.top + 4, std::max(0, Width(l.host) - 8),
                     std::max(0, Height(l.host) - 8), TRUE);
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

// Items without a lasting state, such as Snapshot, are never on. The caller passes a locked state
// or its own copy.
bool Pane::ButtonOn(int item, const PaneState& state) const {
    switch (item) {
        case kItemRecord:
            return state.recording;
        case kItemListen:
            return state.listening;
        case kItemTalk:
            return state.talking;
        case kItemGps:
            return state.gpsOn;
        case kItemMulticast:
            return state.relaying;
        case kItemPtz:
            return state.ptzOn;
        default:
            return false;
    }
}

void Pane::DrawToolbar(HDC dc, const RECT& bar) {
    Fill(dc, bar, kBarColour);
    // Only the flags ButtonOn reads are copied, so the lock is short and the drawing runs without
    // it.
    PaneState copy;
    {
        auto state = state_.Lock();
        copy.recording = state->recording;
        copy.listening = state->listening;
        copy.talking = state->talking;
        copy.gpsOn = state->gpsOn;
        copy.relaying = state->relaying;
        copy.ptzOn = state->ptzOn;
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        // Pressed takes precedence over on, and its icon moves by one pixel to look pushed in.
        const bool down = pressed_ == static_cast<int>(i);
        if (down || ButtonOn(b.item, copy)) Fill(dc, b.rect, down ? kButtonDown : kButtonOn);
        const ItemLook* look = LookOf(b.item);
        if (icons_ && look)
            ::ImageList_Draw(icons_, look->icon, dc, b.rect.left + (kButtonSize - kIconSize) / 2 + (down ? 1 : 0),
                             b.rect.top + (kButtonSize - kIconSize) / 2 + (down ? 1 : 0), ILD_TRANSPARENT);
    }
}

void Pane::DrawStatus(HDC dc, const RECT& bar, const PaneState& state) {
    Fill(dc, bar, kBarColour);
    win::SelectedObject font(dc, font_.Get());
    // The level meters at the right end: speaker, then microphone.
    constexpr int kMeterWidth = 50;
    // Two groups of icon and track, 50 + 26 = 76 pixels each, so the meters take the rightmost 152
    // pixels and the text ends before them.
    RECT meters{bar.right - 2 * (kMeterWidth + 26), bar.top, bar.right, bar.bottom};
    // The camera's name is over the picture; the line holds the rates and what is running.
    wchar_t rates[64];
    // Bytes per second become kilobits: 250000 * 8 / 1000 shows as 2000 kbps.
    std::swprintf(rates, 64, L"%.0f kbps  %.1f fps", state.byteRate * 8 / 1000, state.frameRate);
    std::wstring text = rates;
    if (state.recording) text += L"  REC";
    static constexpr const wchar_t* kQuality[] = {L"Low", L"Good", L"Best"};
    // A negative quality adds no word.
    if (state.quality >= 0) text += std::wstring(L"  ") + kQuality[state.quality];
    if (!state.statusText.empty()) text += L"  " + state.statusText;
    // The window's text is its status line, for tools that read windows instead of pixels.
    if (text != statusLine_) {
        statusLine_ = text;
        ::SetWindowTextW(Hwnd(), text.c_str());
    }
    RECT textRect{bar.left + 6, bar.top, meters.left - 4, bar.bottom};
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kBarText);
    ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    const struct {
        int icon;
        float level;
        bool on;
    } meter[] = {{3, state.speakerLevel, state.listening}, {4, state.micLevel, state.talking}};
    int x = meters.left;
    for (const auto& m : meter) {
        const int iconTop = bar.top + (kStatusHeight - kIconSize) / 2;
        if (icons_) ::ImageList_Draw(icons_, m.icon, dc, x, iconTop, ILD_TRANSPARENT);
        // An idle direction's icon is faded into the bar's own colour.
        if (icons_ && !m.on) Veil(dc, {x, iconTop, x + kIconSize, iconTop + kIconSize}, kBarColour, 150);
        RECT track{x + 20, bar.top + 7, x + 20 + kMeterWidth, bar.bottom - 7};
        Fill(dc, track, RGB(20, 20, 24));
        RECT level = track;
        // The level is cut to 0 to 1 first, so the bar cannot leave its track; 0.5 fills 25 of the
        // 50 pixels.
        level.right = level.left + static_cast<int>(kMeterWidth * std::clamp(m.level, 0.0f, 1.0f));
        if (level.right > level.left) Fill(dc, level, RGB(80, 200, 90));
        x += kMeterWidth + 26;
    }
}

void Pane::DrawChannel(HDC dc, const RECT& cell, const Channel& channel, const std::wstring& name, bool selected,
                       bool showTime) {
    // Draws one channel into a cell: picture, name, time, notice, frame. The channel is the shared
    // one and not a copy, so the caller holds the state's lock throughout.
    if (!channel.picture.Empty() && drawDib_) {
        const RECT shown = FitPicture(cell, channel.picture.width, channel.picture.height);
        // Only the bands beside the picture are filled: the picture covers the rest.
        if (shown.top > cell.top) Fill(dc, {cell.left, cell.top, cell.right, shown.top}, kBackground);
        if (shown.bottom < cell.bottom) Fill(dc, {cell.left, shown.bottom, cell.right, cell.bottom}, kBackground);
        if (shown.left > cell.left) Fill(dc, {cell.left, shown.top, shown.left, shown.bottom}, kBackground);
        if (shown.right < cell.right) Fill(dc, {shown.right, shown.top, cell.right, shown.bottom}, kBackground);
        BITMAPINFOHEADER header = channel.picture.Header();
        if (Width(shown) == channel.picture.width && Height(shown) == channel.picture.height) {
            // At its own size the picture is copied as it is, without DrawDib's stretching.
            ::SetDIBitsToDevice(dc, shown.left, shown.top, channel.picture.width, channel.picture.height, 0, 0, 0,
                                channel.picture.height, channel.picture.rows.data(),
                                reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
        } else {
            ::DrawDibDraw(drawDib_.Get(), dc, shown.left, shown.top, Width(shown), Height(shown), &header,
                          const_cast<std::uint8_t*>(channel.picture.rows.data()), 0, 0, channel.picture.width,
                          channel.picture.height, DDF_HALFTONE | DDF_BACKGROUNDPAL);
        }
    } else {
        Fill(dc, cell, kBackground);
    }
    win::SelectedObject font(dc, font_.Get());
    RECT inner{cell.left + 6, cell.top + 4, cell.right - 6, cell.bottom - 4};
    // NOLINTNEXTLINE(misc-redundant-expression): DT_LEFT and DT_TOP are both 0, named for the reader
    if (!name.empty()) ShadowText(dc, name, inner, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_END_ELLIPSIS, kBarText);
    if (showTime && channel.live)
        ShadowText(dc, TimeText(channel.time), inner, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, kBarText);
    if (!channel.notice.empty())
        ShadowText(dc, channel.notice, inner, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS, kNoticeText);
    if (selected) Frame(dc, cell, kSelected, 2);
}

// Draws the grid or the single picture for the pane and for the full-screen window. The state
// stays locked during the drawing, so the pixels cannot be replaced halfway; SendVideo waits that
// long.
void Pane::DrawPictures(HDC dc, const RECT& target, bool fullScreen) {
    if (Width(target) <= 0 || Height(target) <= 0) return;
    auto state = state_.Lock();
    if (kind_ == PaneKind::MultiViewer) {
        // At least one cell is drawn, so a grid without streams still shows its hint.
        int first = 0, count = std::max(1, state->channelCount);
        if (state->single >= 0) first = state->single, count = 1;
        // The automatic grid is as near to square as it can be: 5 channels give ceil(2.24) = 3
        // columns and (5 + 2) / 3 = 2 rows. The click handling in HandleMessage repeats this rule,
        // and the two must stay alike.
        const int columns =
            state->columns > 0 ? state->columns : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const int rows = (count + columns - 1) / columns;
        for (int i = 0; i < count; ++i) {
            const int channel = first + i;
            const int cx = i % columns, cy = i / columns;
            // Multiplying before dividing makes neighbours share their edge and leaves no
            // remainder at the far side: 100 pixels in 3 columns are cut at 0, 33, 66 and 100.
            RECT cell{target.left + Width(target) * cx / columns, target.top + Height(target) * cy / rows,
                      target.left + Width(target) * (cx + 1) / columns, target.top + Height(target) * (cy + 1) / rows};
            // One pixel on each side shows the black cell beneath and so separates the pictures.
            RECT inset{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
            Channel& c = state->channels[channel];
            // The name sent with the picture comes first, then the one heard in an announcement,
            // then the channel's number.
            std::wstring name = state->showName ? (c.name.empty() ? c.announced : c.name) : L"";
            if (name.empty() && state->showName) name = L"Channel " + std::to_wstring(channel + 1);
            // A channel that has a notice goes on to DrawChannel even without a picture, so that
            // the notice is seen.
            if (c.picture.Empty() && c.notice.empty()) {
                Fill(dc, cell, RGB(0, 0, 0));
                Fill(dc, inset, kBackground);
                win::SelectedObject font(dc, font_.Get());
                ShadowText(dc, L"Waiting for video", inset, DT_SINGLELINE | DT_CENTER | DT_VCENTER, RGB(140, 140, 150));
                if (!state->receiving && !fullScreen)
                    ShadowText(dc, L"Right-click to receive a stream",
                               {inset.left + 4, inset.top + Height(inset) / 2 + 10, inset.right - 4, inset.bottom},
                               DT_SINGLELINE | DT_CENTER | DT_TOP | DT_END_ELLIPSIS, RGB(110, 110, 120));
                if (!name.empty())
                    ShadowText(dc, name, {inset.left + 6, inset.top + 4, inset.right - 6, inset.bottom},
                               DT_SINGLELINE | DT_LEFT | DT_TOP | DT_END_ELLIPSIS,  // NOLINT(misc-redundant-expression)
                               kBarText);
                if (state->selected == channel) Frame(dc, inset, kSelected, 2);
                continue;
            }
            Fill(dc, cell, RGB(0, 0, 0));
            DrawChannel(dc, inset, c, name, state->selected == channel, state->showTime);
        }
        return;
    }
    const Channel& c = state->channels[0];
    std::wstring name;
    // The camera number may lie outside the list, for instance before the server's record has
    // come; then no name is shown.
    if (state->showName && state->camera >= 0 && state->camera < static_cast<int>(state->cameraNames.size()))
        name = state->cameraNames[state->camera];
    DrawChannel(dc, target, c, name, false, false);
    // The typed text is read from the edit box at each repaint, cut to 127 characters.
    if (kind_ == PaneKind::TextOverlay && edit_ && !fullScreen) {
        wchar_t text[128] = {};
        ::GetWindowTextW(edit_, text, 128);
        win::SelectedObject font(dc, noticeFont_.Get());
        RECT r{target.left + 10, target.bottom - 40, target.right - 10, target.bottom - 10};
        ShadowText(dc, text, r, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS, RGB(255, 255, 255));
    }
    if (!state->notice.empty()) {
        win::SelectedObject font(dc, noticeFont_.Get());
        RECT r{target.left + 8, target.top, target.right - 8, target.bottom};
        ShadowText(dc, state->notice, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS, kNoticeText);
    }
    if (state->frameColourSet && !fullScreen) Frame(dc, target, state->frameColour, 1);
}

// Draws the whole pane into the back buffer. The picture is redrawn on each call, whereas toolbar
// and status line keep their earlier pixels in the buffer unless the update rectangle touches
// them.
void Pane::Paint(HDC dc, const RECT& client, const RECT& update) {
    const Layout l = ComputeLayout(client);
    if (kind_ == PaneKind::MultiViewer) {
        // The window's text names the channels after the streams announced, for tools that read
        // windows rather than pixels.
        std::wstring text;
        {
            auto state = state_.Lock();
            for (int i = 0; i < kMaxChannels; ++i)
                if (!state->channels[i].announced.empty())
                    text += (text.empty() ? L"" : L", ") + (L"Channel " + std::to_wstring(i + 1) + L": ") +
                            state->channels[i].announced;
        }
        // Compared with the last text, so that the title is not set again for each frame.
        if (text != statusLine_) {
            statusLine_ = text;
            ::SetWindowTextW(Hwnd(), text.c_str());
        }
    }
    RECT common;
    // A new frame repaints the picture alone: the bars are drawn only when they are due.
    auto due = [&](const RECT& part) { return Height(part) > 0 && ::IntersectRect(&common, &part, &update); };
    if (due(l.toolbar)) DrawToolbar(dc, l.toolbar);
    DrawPictures(dc, l.picture, false);
    // After the picture, since the pad and the output regions lie on top of it.
    if (PtzPadShown()) DrawPtzPad(dc, l.picture);
    DrawOutputRegions(dc, l.picture);
    if (due(l.status)) {
        // A copy of just the fields DrawStatus uses, so that the lock is not held while the text
        // is drawn and the title set.
        PaneState copy;
        {
            auto state = state_.Lock();
            copy.byteRate = state->byteRate;
            copy.frameRate = state->frameRate;
            copy.recording = state->recording;
            copy.listening = state->listening;
            copy.talking = state->talking;
            copy.speakerLevel = state->speakerLevel;
            copy.micLevel = state->micLevel;
            copy.statusText = state->statusText;
            copy.quality = state->quality;
        }
        DrawStatus(dc, l.status, copy);
    }
    if (Width(l.edit) > 0) Fill(dc, {client.left, l.picture.bottom, client.right, client.bottom}, kBarColour);
    if (Width(l.host) > 0) {
        Fill(dc, l.host, kBarColour);
        // The area carries a caption until a window is hosted, and again after that window is
        // destroyed.
        if (!hosted_ || !::IsWindow(hosted_)) {
            win::SelectedObject font(dc, font_.Get());
            ShadowText(dc, kind_ == PaneKind::OsdConfig ? L"OSD settings" : L"Detection areas", l.host,
                       DT_SINGLELINE | DT_CENTER | DT_VCENTER, kBarText);
        }
    }
}

// Carries out a toolbar item. The state before the click is read first, and the request asks for
// its opposite.
void Pane::OnButton(int item) {
    bool on;
    {
        auto state = state_.Lock();
        on = ButtonOn(item, *state);
    }
    switch (item) {
        case kItemSnapshot:
            AskSnapshot();
            break;
        case kItemFullScreen:
            OpenFullScreen();
            break;
        case kItemRecord:
            if (on) {
                // The stop request names the camera and has no path. The flag is cleared here
                // without waiting for the control's own report.
                RecordRequest request{};
                request.camera = state_.Lock()->camera;
                callback_.Notify(kNotifyRecord, kRecordStopped, &request);
                state_.Lock()->recording = false;
            } else {
                AskRecord();
            }
            break;
        case kItemListen:
            // The flag is not changed here: the button lights up when the control reports through
            // VI_LISTEN_RATE, and Talk works the same way through VI_TALK_RATE.
            callback_.Notify(kNotifyListen, on ? 0 : 1, nullptr);
            break;
        case kItemTalk:
            callback_.Notify(kNotifyTalk, on ? 0 : 1, nullptr);
            break;
        case kItemGps:
            callback_.Notify(kNotifyGps, on ? 0 : 1, nullptr);
            break;
        case kItemCounter:
            callback_.Notify(kNotifyCountRequest, 0, nullptr);
            break;
        case kItemPtz:
            if (on) {
                EndPtzHold();
            } else {
                // Set before the callback and with the lock let go again, so a control that calls
                // back at once sees the new state.
                state_.Lock()->ptzOn = true;
                callback_.PtzButton(kPtzHoldOn, 0);
            }
            Invalidate();
            break;
        case kItemMulticast:
            OpenMulticastWindow();
            break;
        case kItemUpdate:
            OpenUpdateWindow();
            break;
        default:
            break;
    }
    // The control may have closed the pane from one of the callbacks above.
    if (!closed_) Invalidate();
}

void Pane::AskSnapshot() {
    // modal_ is shared by both file dialogs and the context menu. Their loops go on dispatching
    // messages, so a further request can arrive while one is open; it is dropped here, its flag
    // having been cleared already by ApplyPending.
    if (modal_ || closed_) return;
    // shared_from_this throws unless a shared_ptr owns the pane, so panes have to be created that
    // way.
    auto self = shared_from_this();  // the dialog's loop may see the object closed and released
    modal_ = true;
    const std::wstring path = AskPath(Hwnd(), L"JPEG Files (*.jpg)\0*.jpg\0BMP Files (*.bmp)\0*.bmp\0", L"jpg");
    modal_ = false;
    if (!path.empty() && !closed_) SnapshotTo(path);
}

void Pane::SnapshotTo(const std::wstring& path) {
    // The picture is copied under the lock and written to disk after it, so a slow disk does not
    // hold up new frames.
    Picture copy;
    {
        auto state = state_.Lock();
        // A multi-viewer saves the selected channel, and channel 0 when the selection is -1.
        const int channel = kind_ == PaneKind::MultiViewer ? std::max(0, state->selected) : 0;
        copy = state->channels[channel].picture;
    }
    SavePicture(copy, path.c_str());
}

void Pane::AskRecord() {
    if (modal_ || closed_) return;
    auto self = shared_from_this();
    modal_ = true;
    const std::wstring path = AskPath(Hwnd(), L"Video Files (*.avi)\0*.avi\0", L"avi");
    modal_ = false;
    if (path.empty() || closed_) return;
    RecordRequest request{};
    request.camera = state_.Lock()->camera;
    // The request starts as zeros and at most size - 1 bytes are copied, so the path ends in a NUL
    // even when it is cut.
    win::ToAnsi(path).copy(request.path, sizeof(request.path) - 1);
    // Recording counts as on only if the control accepts the request.
    if (callback_.Notify(kNotifyRecord, kRecordByViewer, &request)) state_.Lock()->recording = true;
    Invalidate();
}

void Pane::OpenFullScreen() {
    if (closed_) return;
    // A full-screen window already open is kept; one the user has closed is replaced by a new one.
    if (fullScreen_ && fullScreen_->IsWindow()) return;
    fullScreen_ = std::make_unique<FullScreenWindow>(*this);
    fullScreen_->Open(Hwnd());
}

// Runs on the window's thread and does what other threads asked for. Each wish is read and cleared
// in one step, so several posted messages for the same wish do it once and the later ones find
// nothing.
void Pane::ApplyPending() {
    if (closed_) return;
    if (wantLayout_.exchange(false)) {
        Relayout();
        // The size asked for stays stored, so a later change of style or toolbar applies it again
        // with the bars then in use.
        SIZE picture = state_.Lock()->pictureSize;
        if (kind_ == PaneKind::Viewer && picture.cx > 0 && picture.cy > 0) {
            // The picture's size plus the bars: the size this window takes and asks the control for.
            RECT whole{0, 0, picture.cx, picture.cy};
            // A trial layout of 1000 x 1000 shows what the bars take. With toolbar and status line
            // the picture is 1000 - 30 - 22 = 948 high, so 52 are added: 640 x 480 makes a window
            // of 640 x 532.
            const Layout probe = ComputeLayout({0, 0, 1000, 1000});
            whole.bottom += 1000 - Height(probe.picture);
            ::SetWindowPos(Hwnd(), nullptr, 0, 0, whole.right, whole.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            // The control hears of a size once; without this test a control that answers by
            // setting the rectangle again could keep the two calling each other.
            if (whole.right != reported_.cx || whole.bottom != reported_.cy) {
                reported_ = {whole.right, whole.bottom};
                callback_.SizeNotify(kSizeWindow, &whole);
            }
        }
    }
    std::wstring path;
    {
        auto pending = snapshotPath_.Lock();
        // Swapped out under the lock, which also empties the slot, so the path is saved once.
        path.swap(*pending);
    }
    if (!path.empty()) SnapshotTo(path);
    if (wantFullScreen_.exchange(false)) OpenFullScreen();
    if (wantSnapshotAsk_.exchange(false)) AskSnapshot();
    if (wantRecordAsk_.exchange(false)) AskRecord();
}

bool Pane::PtzPadShown() const {
    if (kind_ != PaneKind::Viewer) return false;
    auto state = state_.Lock();
    return state->ptzOn || state->visualPtz;
}

// Starts the move of the button under p and reports whether the click was used up. False lets the
// caller try the output regions and then the plain mouse notice.
bool Pane::PressPtz(POINT p) {
    if (!PtzPadShown()) return false;
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    const auto pad = PtzPad(ComputeLayout(client).picture);
    for (std::size_t i = 0; i < pad.size(); ++i) {
        if (!::PtInRect(&pad[i].rect, p)) continue;
        ReleasePtz();  // one move at a time
        // Held buttons take the mouse capture, so the release is seen even outside the window.
        // Home has a stop of 0 and is over with the one call.
        if (pad[i].stop != 0) {
            ptzHeld_ = static_cast<int>(i);
            ::SetCapture(Hwnd());
        }
        Invalidate();
        callback_.PtzButton(pad[i].code, kPadValue);
        return true;
    }
    return false;
}

// Stops the held move, if there is one; it may be called at any time and from another thread. The
// exchange makes the stop go out once, which matters because ReleaseCapture sends
// WM_CAPTURECHANGED and so enters this method again.
void Pane::ReleasePtz() noexcept {
    const int held = ptzHeld_.exchange(-1);
    if (held < 0) return;
    // The capture can only be released by the thread that owns the window.
    if (HWND w = window_.load(); w && ::GetCapture() == w && ::GetCurrentThreadId() == thread_) ::ReleaseCapture();
    // An empty picture is enough here: the codes do not depend on it, just the rectangles do.
    const PtzPadButton button = PtzPad({})[static_cast<std::size_t>(held)];
    callback_.PtzButton(button.stop, kPadValue);
    Invalidate();
}

void Pane::EndPtzHold() noexcept {
    // What the buttons hold ends before the hold of the control is let go.
    ReleasePtz();
    // The lock is a temporary of the condition and is gone before the callback runs. If the hold
    // was off already, nothing is sent.
    if (!std::exchange(state_.Lock()->ptzOn, false)) return;
    callback_.PtzButton(kPtzHoldOff, 0);
    Invalidate();
}

// Gives the current camera's regions in window coordinates, for drawing and for clicks. The pairs
// are copies, so callers walk them and call the control without the lock.
std::vector<std::pair<RECT, OutputRegion>> Pane::ShownRegions(const RECT& picture) const {
    std::vector<std::pair<RECT, OutputRegion>> shown;
    if (kind_ != PaneKind::Viewer) return shown;
    auto state = state_.Lock();
    if (!state->visualIO || state->camera < 0 || state->camera >= static_cast<int>(state->ioRegions.size()))
        return shown;
    // Regions are in the frame's pixels; before the first frame, against the panel's reference size.
    int width = state->channels[0].picture.width, height = state->channels[0].picture.height;
    if (width <= 0 || height <= 0) width = 720, height = 480;
    const RECT area = FitPicture(picture, width, height);
    // Scales from picture to window after cutting to the picture's edges. With a 720-wide picture
    // shown 360 wide, a value of 180 lands at 180 * 360 / 720 = 90 from the left, and one of 900
    // counts as 720.
    auto x = [&](LONG v) { return area.left + static_cast<LONG>(std::clamp<LONG>(v, 0, width) * Width(area) / width); };
    auto y = [&](LONG v) {
        return area.top + static_cast<LONG>(std::clamp<LONG>(v, 0, height) * Height(area) / height);
    };
    for (const OutputRegion& r : state->ioRegions[static_cast<size_t>(state->camera)]) {
        // The smaller value becomes the left or top edge, so a region given with its corners
        // swapped is still usable.
        const RECT on{x(std::min(r.rect.left, r.rect.right)), y(std::min(r.rect.top, r.rect.bottom)),
                      x(std::max(r.rect.left, r.rect.right)), y(std::max(r.rect.top, r.rect.bottom))};
        // A region scaled down to nothing could be neither seen nor hit and is left out.
        if (Width(on) > 0 && Height(on) > 0) shown.emplace_back(on, r);
    }
    return shown;
}

bool Pane::PressOutput(POINT p) {
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    for (const auto& [rect, region] : ShownRegions(ComputeLayout(client).picture)) {
        if (!::PtInRect(&rect, p)) continue;
        ReleaseOutput();
        // The click is used up all the same, so it does not reach the control as a click on the
        // picture.
        if (region.module < 0 || region.pin < 0) return true;  // a region without an output
        // Region and rectangle are stored before outputHeld_ is set, as ReleaseOutput relies on
        // them once it finds the flag set. A copy is needed because a new table may replace the
        // regions while the button is held.
        heldRegion_ = region;
        heldRect_ = rect;
        outputHeld_ = true;
        ::SetCapture(Hwnd());
        Invalidate();
        callback_.OutputButton(kPtzOutputOn, region.module, region.pin);
        return true;
    }
    return false;
}

// The counterpart of ReleasePtz: the exchange lets the off request go out once, although losing
// the capture calls this again. It names the output that was pressed, whatever the table says by
// now.
void Pane::ReleaseOutput() noexcept {
    if (!outputHeld_.exchange(false)) return;
    if (HWND w = window_.load(); w && ::GetCapture() == w && ::GetCurrentThreadId() == thread_) ::ReleaseCapture();
    callback_.OutputButton(kPtzOutputOff, heldRegion_.module, heldRegion_.pin);
    Invalidate();
}

void Pane::DrawOutputRegions(HDC dc, const RECT& picture) {
    win::SelectedObject font(dc, font_.Get());
    for (const auto& [rect, region] : ShownRegions(picture)) {
        const bool held = outputHeld_ && ::EqualRect(&rect, &heldRect_);
        win::UniqueBrush edge(::CreateSolidBrush(region.colour));
        ::FrameRect(dc, &rect, edge.Get());
        if (held) {
            RECT inner = rect;
            ::InflateRect(&inner, -2, -2);
            ::FrameRect(dc, &inner, edge.Get());
        }
        if (region.module >= 0 && region.pin >= 0) {
            RECT text = rect;
            ::InflateRect(&text, -3, -2);
            // Outputs are numbered through in steps of 16 for each module and from 1: module 1,
            // pin 2 gives 1 * 16 + 2 + 1 = 19.
            const std::wstring label = L"Output " + std::to_wstring(region.module * 16 + region.pin + 1);
            // At the bottom: the camera's name lies over the picture's top left.
            ShadowText(dc, label, text, DT_SINGLELINE | DT_LEFT | DT_BOTTOM | DT_END_ELLIPSIS, region.colour);
        }
    }
}

void Pane::DrawPtzPad(HDC dc, const RECT& picture) {
    // Read once, so the whole pad is drawn from one value even if another thread releases the
    // button meanwhile.
    const int held = ptzHeld_;
    const auto pad = PtzPad(picture);
    win::SelectedObject font(dc, font_.Get());
    for (std::size_t i = 0; i < pad.size(); ++i) {
        const RECT& r = pad[i].rect;
        Fill(dc, r, static_cast<int>(i) == held ? kPadHeld : kPadFace);
        win::UniqueBrush edge(::CreateSolidBrush(kPadEdge));
        ::FrameRect(dc, &r, edge.Get());
        if (const wchar_t* label = PadLabel(pad[i].code)) {
            ShadowText(dc, label, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, kBarText);
            continue;
        }
        // An arrow pointing the cell's way from the pad's middle.
        int dx = 0, dy = 0;
        for (const PadDirection& d : kPadDirections)
            if (d.code == pad[i].code) dx = d.dx, dy = d.dy;
        const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        POINT points[3];
        if (dx != 0 && dy != 0) {
            // A diagonal: the corner triangle whose right angle points the way.
            constexpr int k = 6;
            points[0] = {c.x + dx * k, c.y + dy * k};
            points[1] = {c.x - dx * k, c.y + dy * k};
            points[2] = {c.x + dx * k, c.y - dy * k};
        } else {
            // Up, down, left or right: the tip that way, the base across it.
            constexpr int kTip = 7, kBack = 5, kHalf = 6;
            points[0] = {c.x + dx * kTip, c.y + dy * kTip};
            points[1] = {c.x - dx * kBack - dy * kHalf, c.y - dy * kBack - dx * kHalf};
            points[2] = {c.x - dx * kBack + dy * kHalf, c.y - dy * kBack + dx * kHalf};
        }
        win::UniqueBrush arrow(::CreateSolidBrush(kBarText));
        win::SelectedObject brush(dc, arrow.Get());
        // Without a pen the polygon has no outline, which would otherwise be drawn in the DC's pen
        // colour.
        win::SelectedObject pen(dc, ::GetStockObject(NULL_PEN));
        ::Polygon(dc, points, 3);
    }
    bool known, running;
    int seconds;
    {
        auto state = state_.Lock();
        known = state->ptzTimeKnown;
        running = state->ptzRunning;
        seconds = state->ptzSeconds;
    }
    if (known) {
        wchar_t text[16];
        // At least four digits, with zeros in front: 42 shows as 0042.
        std::swprintf(text, std::size(text), L"%04d", seconds);
        ShadowText(dc, text, PtzPadTime(picture), DT_SINGLELINE | DT_LEFT | DT_BOTTOM,
                   running ? kPadTimeRunning : kPadTimeWaiting);
    }
}

// Tells the control about the mouse over the viewer's picture, with positions counted from the
// picture's corner.
void Pane::OnMouse(UINT msg, WPARAM wp, LPARAM lp) {
    if (kind_ != PaneKind::Viewer) return;
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // Windows reports the leaving once for each request, so tracking is asked for at the first
    // move and again after WM_MOUSELEAVE has cleared the flag. The enter notice goes out before
    // the test on the picture, so it also comes when the pointer arrives over a bar.
    if (msg == WM_MOUSEMOVE && !tracking_) {
        tracking_ = true;
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Hwnd(), 0};
        ::TrackMouseEvent(&track);
        callback_.Notify(kNotifyMouse, kMouseEnter, nullptr);
        if (closed_) return;  // the control closed the object from the callback
    }
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    const RECT picture = ComputeLayout(client).picture;
    // Clicks and moves on the bars or the margins are not passed on.
    if (!::PtInRect(&picture, p)) return;
    int type;
    switch (msg) {
        case WM_LBUTTONDOWN:
            type = kMouseLeftDown;
            break;
        case WM_LBUTTONUP:
            type = kMouseLeftUp;
            break;
        case WM_LBUTTONDBLCLK:
            type = kMouseLeftDouble;
            break;
        case WM_RBUTTONDOWN:
            type = kMouseRightDown;
            break;
        case WM_RBUTTONUP:
            type = kMouseRightUp;
            break;
        case WM_RBUTTONDBLCLK:
            type = kMouseRightDouble;
            break;
        case WM_MOUSEMOVE:
            type = kMouseMove;
            break;
        default:
            return;
    }
    // With a toolbar of 30 pixels, a click at (100, 50) in the window is reported as (100, 20).
    // The first field carries the message's key and button flags.
    MousePoint point{static_cast<std::int32_t>(wp), p.x - picture.left, p.y - picture.top};
    callback_.Notify(kNotifyMouse, type, &point);
}

// Handles the window's messages on its own thread. True means the message is dealt with and result
// holds the answer; false leaves it to default handling.
bool Pane::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    try {
        switch (msg) {
            case WM_PAINT: {
                win::PaintDc paint(Hwnd());
                RECT client;
                ::GetClientRect(Hwnd(), &client);
                // Drawn off screen and copied at once, so a picture never flickers under its texts.
                // The buffer is kept from frame to frame: only a new size makes another.
                const SIZE size{std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom)};
                if (!back_.dc || back_.size.cx != size.cx || back_.size.cy != size.cy) {
                    // The old bitmap is deselected first, while its DC still exists; only then may
                    // DC and bitmap be replaced.
                    back_.selected.reset();
                    back_.dc.Reset(::CreateCompatibleDC(paint.Get()));
                    back_.bitmap.Reset(::CreateCompatibleBitmap(paint.Get(), size.cx, size.cy));
                    back_.size = size;
                    if (back_.dc && back_.bitmap)
                        back_.selected = std::make_unique<win::SelectedObject>(back_.dc.Get(), back_.bitmap.Get());
                }
                if (back_.selected) {
                    const RECT& update = paint.UpdateRect();
                    // Only the update rectangle is copied to the screen, so the parts Paint left
                    // alone keep what was shown before.
                    Paint(back_.dc.Get(), client, update);
                    ::BitBlt(paint.Get(), update.left, update.top, Width(update), Height(update), back_.dc.Get(),
                             update.left, update.top, SRCCOPY);
                }
                result = 0;
                return true;
            }
            case WM_ERASEBKGND:
                result = 1;
                return true;
            case WM_SIZE:
                Relayout();
                return true;
            case kMsgApply:
                ApplyPending();
                return true;
            case kMsgMulticast:
                RunMulticastRequests();
                return true;
            case kMsgUpdate:
                // Progress that arrives before the window was first opened is in the state
                // already; OpenUpdateWindow picks it up.
                if (updateWindow_) updateWindow_->Show(CurrentUpdateView());
                return true;
            case kMsgUpdateAction:
                RunUpdateAction(static_cast<UpdateAction>(wp));
                return true;
            case kMsgDestroy:
                // The pane's other windows close first, then window_ is cleared so that no thread
                // posts any more, and the pane's window goes last.
                if (updateWindow_) updateWindow_->Close();
                CloseMulticastWindow();
                fullScreen_.reset();
                window_ = nullptr;
                ::DestroyWindow(Hwnd());
                return true;
            case WM_COMMAND:
                if (LOWORD(wp) == kEditId && HIWORD(wp) == EN_CHANGE) Invalidate();
                return true;
            // Toolbar buttons are tried first, then the grid, the PTZ pad, the output regions and
            // last the plain mouse notice. The first that takes the click ends the search, so a
            // pad button lying over a region wins.
            case WM_LBUTTONDOWN:
                for (std::size_t i = 0; i < buttons_.size(); ++i) {
                    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                    if (::PtInRect(&buttons_[i].rect, p)) {
                        // The button only goes down here; its action waits for the release over
                        // the same button.
                        pressed_ = static_cast<int>(i);
                        ::SetCapture(Hwnd());
                        Invalidate();
                        return true;
                    }
                }
                if (kind_ == PaneKind::MultiViewer) {
                    RECT client;
                    ::GetClientRect(Hwnd(), &client);
                    auto state = state_.Lock();
                    const int count = std::max(1, state->channelCount);
                    const int columns = state->columns > 0
                                            ? state->columns
                                            : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
                    const int rows = (count + columns - 1) / columns;
                    // The inverse of the grid in DrawPictures: at x = 450 in a window 900 wide
                    // with 3 columns, 450 * 3 / 900 = 1, the middle one.
                    const int cx = GET_X_LPARAM(lp) * columns / std::max<LONG>(1, client.right);
                    const int cy = GET_Y_LPARAM(lp) * rows / std::max<LONG>(1, client.bottom);
                    const int cell = cy * columns + cx;
                    // With a single channel shown a click has no cell to choose, and the unused
                    // cells of the last row are ignored.
                    if (state->single < 0 && cell >= 0 && cell < count) state->selected = cell;
                    Invalidate();
                    return true;
                }
                if (PressPtz({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) return true;
                if (PressOutput({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) return true;
                OnMouse(msg, wp, lp);
                return true;
            case WM_LBUTTONUP:
                if (ptzHeld_ >= 0) {
                    ReleasePtz();
                    return true;
                }
                if (outputHeld_) {
                    ReleaseOutput();
                    return true;
                }
                if (pressed_ >= 0) {
                    // Taken out before the action runs, so the button is up again when a dialog
                    // opens from it.
                    const int index = std::exchange(pressed_, -1);
                    ::ReleaseCapture();
                    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                    // A new layout may have come between press and release, so the index is tested
                    // against the present buttons. Letting go elsewhere cancels the click.
                    if (index < static_cast<int>(buttons_.size()) && ::PtInRect(&buttons_[index].rect, p))
                        OnButton(buttons_[index].item);
                    Invalidate();
                    return true;
                }
                OnMouse(msg, wp, lp);
                return true;
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONUP:
                // The right-button release is handled here and not passed on, so Windows does not
                // derive WM_CONTEXTMENU from it and the menu opens once.
                if (kind_ == PaneKind::MultiViewer) {
                    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                    ::ClientToScreen(Hwnd(), &p);
                    ShowContextMenu(p);
                    return true;
                }
                OnMouse(msg, wp, lp);
                return true;
            case WM_CONTEXTMENU:
                if (kind_ == PaneKind::MultiViewer) {
                    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                    if (lp == -1) {  // from the keyboard: at the window's top left
                        p = {8, 8};
                        ::ClientToScreen(Hwnd(), &p);
                    }
                    ShowContextMenu(p);
                    return true;
                }
                return false;
            case WM_MOUSEMOVE:
                // A held PTZ button lets go when the pointer leaves it.
                if (const int held = ptzHeld_; held >= 0) {
                    RECT client;
                    ::GetClientRect(Hwnd(), &client);
                    // The pad is worked out afresh, since the window may have changed size while
                    // the button was held.
                    const RECT rect = PtzPad(ComputeLayout(client).picture)[static_cast<std::size_t>(held)].rect;
                    if (!::PtInRect(&rect, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) ReleasePtz();
                }
                if (outputHeld_ && !::PtInRect(&heldRect_, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) ReleaseOutput();
                OnMouse(msg, wp, lp);
                return true;
            // Another window took the mouse or a dialog came up, so the release would not be seen
            // here; what is held is stopped now. Both methods do nothing when they caused the
            // change themselves.
            case WM_CAPTURECHANGED:
            case WM_CANCELMODE:
                ReleasePtz();
                ReleaseOutput();
                return false;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
                OnMouse(msg, wp, lp);
                return true;
            case WM_MOUSELEAVE:
                tracking_ = false;
                if (kind_ == PaneKind::Viewer) callback_.Notify(kNotifyMouse, kMouseLeave, nullptr);
                return true;
            // Also reached when the parent destroys the pane without Close, so the cleaning up is
            // repeated here. Tooltip and edit box are destroyed by Windows along with this window,
            // and just their handles are forgotten.
            case WM_DESTROY:
                ReleasePtz();
                ReleaseOutput();
                window_ = nullptr;
                CloseMulticastWindow();
                if (updateWindow_) updateWindow_->Close();
                fullScreen_.reset();
                tooltip_ = nullptr;
                edit_ = nullptr;
                return false;
        }
    } catch (...) {
    }
    return win::Window::HandleMessage(msg, wp, lp, result);
}

// ---------------------------------------------------------------------------------------------
// Multicast

namespace {

// The most requests a multicast window queues before the pane has told the control.
constexpr std::size_t kMaxMulticastRequests = 16;

// The group field may be full to its last byte without a terminator, so its length is bounded by
// the field.
std::wstring GroupText(const castrelay::MulticastEndpoint& e) {
    return win::FromAnsi({e.group, ::strnlen(e.group, sizeof e.group)}) + L":" + std::to_wstring(e.port);
}

std::wstring KindsText(const MulticastRequest& r) {
    std::vector<const wchar_t*> kinds;
    if (r.announcements) kinds.push_back(L"announcements");
    if (r.video) kinds.push_back(L"video");
    if (r.audio) kinds.push_back(L"audio");
    std::wstring text;
    // Joins with commas and a last "and": three kinds give "announcements, video and audio", two
    // give "video and audio", and none gives an empty text.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        text += std::wstring(i == 0 ? L"" : i + 1 == kinds.size() ? L" and " : L", ") + kinds[i];
    return text;
}

}  // namespace

// Opens the relay settings for a viewer and the reception settings for a multi-viewer. The window
// object is made once and reused after it is closed.
void Pane::OpenMulticastWindow() {
    if (closed_ || !IsWindow() || kind_ == PaneKind::TextOverlay || kind_ == PaneKind::OsdConfig ||
        kind_ == PaneKind::PaintDetect)
        return;
    if (!multicastWindow_) {
        const auto kind = kind_ == PaneKind::Viewer ? MulticastWindow::Kind::Relay : MulticastWindow::Kind::Reception;
        multicastWindow_ = std::make_unique<MulticastWindow>(kind, [this](const MulticastRequest& request) {
            // Requests are queued and a message is posted, so the control is called from the
            // pane's own message and not from inside the settings window's handler. A request
            // beyond the sixteenth waiting one is dropped.
            if (multicastRequests_.size() >= kMaxMulticastRequests) return;
            multicastRequests_.push_back(request);
            Post(kMsgMulticast);
        });
    }
    std::wstring name;
    {
        auto state = state_.Lock();
        if (state->camera >= 0 && state->camera < static_cast<int>(state->cameraNames.size()))
            name = state->cameraNames[state->camera];
        // The state counts cameras from 0 and the text from 1.
        if (name.empty()) name = L"Camera " + std::to_wstring(state->camera + 1);
    }
    multicastWindow_->Open(Hwnd(), name);
}

// Requests not yet told to the control are dropped with the window. The window object itself
// stays, so it can be opened again.
void Pane::CloseMulticastWindow() noexcept {
    multicastRequests_.clear();
    if (multicastWindow_) multicastWindow_->Close();
}

void Pane::ShowContextMenu(POINT screen) {
    if (modal_ || closed_) return;
    auto self = shared_from_this();  // the menu's loop may see the object closed and released
    win::UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    const bool receiving = state_.Lock()->receiving;
    ::AppendMenuW(menu.Get(), MF_STRING, kMenuReception, L"&Receive multicast...");
    ::AppendMenuW(menu.Get(), MF_STRING | (receiving ? 0 : MF_GRAYED), kMenuEndReception, L"&Stop receiving");
    modal_ = true;
    // TPM_RETURNCMD makes the call wait and return the chosen command, or 0 when the menu is
    // dismissed, which matches neither branch below.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                            screen.x, screen.y, 0, Hwnd(), nullptr));
    modal_ = false;
    if (closed_) return;
    if (command == kMenuReception) {
        OpenMulticastWindow();
    } else if (command == kMenuEndReception) {
        // Stopping goes through the same queue as the settings window's requests, so those already
        // waiting are told first and in order.
        MulticastRequest request;
        request.action = MulticastAction::ReceiveOff;
        multicastRequests_.push_back(request);
        RunMulticastRequests();
    }
}

void Pane::RunMulticastRequests() {
    auto self = shared_from_this();  // a callback may close and release the object
    std::vector<MulticastRequest> requests;
    // The queue is swapped out before the loop: a callback may close the multicast window, which
    // clears multicastRequests_, or add to it, without disturbing this walk.
    requests.swap(multicastRequests_);
    for (const MulticastRequest& request : requests) {
        // Tested before each request, since the one before may have led the control to close the
        // pane.
        if (closed_) return;
        if (kind_ == PaneKind::Viewer)
            Relay(request);
        else if (kind_ == PaneKind::MultiViewer)
            Receive(request);
    }
    Invalidate();
}

// Switches the viewer's relay on or off at the control and shows the outcome in the settings
// window.
void Pane::Relay(const MulticastRequest& request) {
    MulticastTarget target = request.target;  // the descriptor points at this copy's entry
    castrelay::MulticastDescriptor& d = target.descriptor;
    bool relaying;
    std::string camera;
    {
        auto state = state_.Lock();
        relaying = state->relaying;
        if (state->camera >= 0 && state->camera < static_cast<int>(state->cameraNames.size()))
            camera = win::ToAnsi(state->cameraNames[state->camera]);
    }
    std::wstring status;
    if (request.action == MulticastAction::RelayOn) {
        // The entry is named after the current camera, cut to leave the last byte alone.
        camera.copy(target.entry.name, sizeof target.entry.name - 1);
        // Copying the target copied the pointer's old value as well, so it is set to this copy's
        // entry, which lives until the callback has returned.
        d.channels = &target.entry;
        // The control opens a channel only when none is open: new endpoints need the old closed.
        if (relaying) callback_.Notify(kNotifyMulticastRelay, 0, nullptr);
        // The first callback may have closed the pane, in which case the relay is not asked for.
        relaying = !closed_ && callback_.Notify(kNotifyMulticastRelay, 1, &d) != FALSE;
        if (closed_) return;
        status = relaying ? L"Relaying \"" + win::FromAnsi({d.text, ::strnlen(d.text, sizeof d.text)}) + L"\" to " +
                                GroupText(d.media) + L", announced on port " + std::to_wstring(d.announce.port) + L"."
                          : L"The control did not start the relay.";
    } else {
        callback_.Notify(kNotifyMulticastRelay, 0, nullptr);
        if (closed_) return;
        relaying = false;
        status = L"The relay is off.";
    }
    state_.Lock()->relaying = relaying;
    if (multicastWindow_) multicastWindow_->ShowState(status, relaying);
}

// Joins or leaves multicast groups for one channel, or ends the reception, and keeps the list of
// joins that MV_STREAM_NAME uses to name channels.
void Pane::Receive(const MulticastRequest& request) {
    MulticastTarget target = request.target;
    castrelay::MulticastDescriptor* d = &target.descriptor;
    const int channel = target.channel;
    // The order has to match the codes: kind 0, 1 and 2 are sent as kMulticastJoin0 plus 0, 2 and
    // 4, and the leave codes are stepped the same way.
    const bool kinds[] = {request.announcements, request.video, request.audio};
    bool receiving = state_.Lock()->receiving;
    std::wstring status;
    switch (request.action) {
        case MulticastAction::Join: {
            // The reception is started with the first join; later ones find it running.
            if (!receiving) receiving = callback_.MulticastRequest(kMulticastReceive, 1, nullptr) != FALSE;
            if (closed_) return;
            if (!receiving) {
                status = L"The control did not start the reception.";
                break;
            }
            {
                // Known before the join, so that the first announcement it hears names the channel.
                auto state = state_.Lock();
                auto& joins = state->joins;
                auto join =
                    std::find_if(joins.begin(), joins.end(), [&](const auto& j) { return j.channel == channel; });
                const std::string filter(d->text, ::strnlen(d->text, sizeof d->text));
                // There is one entry for each channel. A later join on the same channel takes over
                // the new filter, and announcements once joined stay joined when only video or
                // audio is added.
                if (join == joins.end() && joins.size() < kMaxChannels)
                    join = joins.insert(joins.end(), MulticastJoin{channel, filter, false});
                if (join != joins.end()) {
                    join->filter = filter;
                    join->announcements = join->announcements || request.announcements;
                }
            }
            for (int kind = 0; kind < 3; ++kind) {
                if (kinds[kind]) callback_.MulticastRequest(kMulticastJoin0 + 2 * kind, channel, d);
                if (closed_) return;
            }
            status = L"Channel " + std::to_wstring(channel + 1) + L" hears the " + KindsText(request) + L" of " +
                     GroupText(d->media) + L".";
            break;
        }
        case MulticastAction::Leave: {
            for (int kind = 0; kind < 3; ++kind) {
                // Without a running reception the control has no group to leave, so it is not
                // called, but the list below is still brought up to date.
                if (kinds[kind] && receiving) callback_.MulticastRequest(kMulticastLeave0 + 2 * kind, channel, d);
                if (closed_) return;
            }
            {
                auto state = state_.Lock();
                auto& joins = state->joins;
                for (MulticastJoin& join : joins)
                    if (join.channel == channel && request.announcements) join.announcements = false;
                // The entry is removed only when all three kinds are left at once. Leaving the
                // announcements alone keeps it and just stops the naming.
                if (request.announcements && request.video && request.audio)
                    joins.erase(
                        std::remove_if(joins.begin(), joins.end(), [&](const auto& j) { return j.channel == channel; }),
                        joins.end());
            }
            status = L"Channel " + std::to_wstring(channel + 1) + L" left the " + KindsText(request) + L" of " +
                     GroupText(d->media) + L".";
            break;
        }
        case MulticastAction::ReceiveOff:
            callback_.MulticastRequest(kMulticastReceive, 0, nullptr);
            if (closed_) return;
            receiving = false;
            // Ending the reception leaves the groups of all channels, so no entry may go on naming
            // one.
            state_.Lock()->joins.clear();
            status = L"The reception is off: every group is left.";
            break;
        default:
            break;
    }
    // Also reached after a failed start, so the state and the menu's Stop entry agree with the
    // control's answer.
    state_.Lock()->receiving = receiving;
    if (multicastWindow_) multicastWindow_->ShowState(status, receiving);
}

// ---------------------------------------------------------------------------------------------
// Online update

UpdateView Pane::CurrentUpdateView() const {
    auto state = state_.Lock();
    UpdateView view;
    view.serverKnown = state->updateServerKnown;
    view.pageServer = state->updateServerFlag == 1;
    const updater::UpdateServerDescriptor& d = state->updateServer;
    const std::wstring host = BoundedText(d.host, sizeof d.host);
    // Without a host the server text stays empty, so no bare port is shown.
    if (!host.empty()) view.server = host + L":" + std::to_wstring(d.port);
    view.report = state->updateReport;
    view.progress = state->updateProgress;
    view.busy = state->updateBusy;
    view.refused = state->updateRefused;
    return view;
}

// The update window is told its state at opening and afterwards through kMsgUpdate. Its buttons
// come back as posted messages, so an action runs after the button's own handler has returned.
void Pane::OpenUpdateWindow() {
    if (closed_ || !IsWindow() || kind_ != PaneKind::Viewer) return;
    if (!updateWindow_)
        updateWindow_ = std::make_unique<UpdateWindow>(
            [this](UpdateAction action) { ::PostMessageW(Hwnd(), kMsgUpdateAction, static_cast<WPARAM>(action), 0); });
    updateWindow_->Open(Hwnd(), CurrentUpdateView());
}

// Carries out a button of the update window. The state is changed and shown before a check or
// start is asked for, so the window already says busy while the control works.
void Pane::RunUpdateAction(UpdateAction action) {
    auto self = shared_from_this();  // a callback may close and release the object
    switch (action) {
        case UpdateAction::Check: {
            updater::UpdateServerDescriptor server{};
            {
                auto state = state_.Lock();
                if (!state->updateServerKnown) return;
                // A copy for the callback, which runs without the lock. It holds the password too
                // and is wiped below once the call is over.
                server = state->updateServer;
                // Set before the control is asked: a result arriving during the call clears it
                // through ViewerInfo, and setting it afterwards would undo that.
                state->updateBusy = true;
                state->updateRefused = false;
                state->updateReport.reset();
                state->updateProgress.reset();
            }
            if (updateWindow_) updateWindow_->Show(CurrentUpdateView());
            // The control answers FALSE when it has no update library.
            if (!callback_.Notify(kNotifyUpdateCheck, 1, &server)) {
                auto state = state_.Lock();
                state->updateBusy = false;
                state->updateRefused = true;
            }
            SecureZeroMemory(&server, sizeof server);
            break;
        }
        case UpdateAction::Start: {
            std::optional<updater::UpdateReport> found;
            {
                auto state = state_.Lock();
                found = state->updateReport;
                // A start needs a report that found an update, so without one the request ends
                // here and the state stays as it was.
                if (!found || found->state != updater::UpdateState::Available) return;
                state->updateBusy = true;
                state->updateProgress.reset();
            }
            if (updateWindow_) updateWindow_->Show(CurrentUpdateView());
            if (!callback_.Notify(kNotifyUpdateStart, 1, &*found)) state_.Lock()->updateBusy = false;
            break;
        }
        case UpdateAction::Stop: {
            callback_.Notify(kNotifyUpdateStart, 0, nullptr);
            auto state = state_.Lock();
            state->updateBusy = false;
            // The report is made here so that the window shows the stop at once, without waiting
            // for one from the update library. Its size field is filled in as in the reports
            // ViewerInfo accepts.
            updater::UpdateReport stopped{};
            stopped.size = sizeof stopped;
            stopped.state = updater::UpdateState::Stopped;
            state->updateReport = stopped;
            break;
        }
    }
    // The cases' locks have ended with their blocks, so CurrentUpdateView can take the state
    // again.
    if (!closed_ && updateWindow_) updateWindow_->Show(CurrentUpdateView());
}

}  // namespace viewpane
