#include "detect/motion_picture.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/message_box.h"
#include "detect/mask_dialog.h"
#include "media/frame_queue.h"
#include "win/com.h"
#include "win/gdi.h"

namespace detect {

namespace {

constexpr COLORREF kStatusBackground = RGB(0, 0, 0x96);
constexpr COLORREF kStatusText = RGB(0xFF, 0, 0);
constexpr COLORREF kBlockColour = RGB(0xFF, 0, 0);
constexpr COLORREF kSensitivityColour = RGB(0xFF, 0xFF, 0);
constexpr COLORREF kDragColour = RGB(0, 0xFF, 0);
constexpr COLORREF kMaskColour = RGB(0xFF, 0, 0);
constexpr int kBlockBorder = 2;

// The status codes the dialog shows, with their texts.
struct StatusText {
    int code;
    const wchar_t* key;
};
constexpr StatusText kStatusTexts[] = {
    {0, L"IDS_CANTCNTSERVER"}, {1, L"IDS_VS_CONNECTED"}, {2, L"IDS_SERVERCLOSE"},
    {4, L"IDS_CONNTSERVER"},   {5, L"IDS_VIDEOLOST"},
};

size_t PaddedRow(int32_t width) noexcept {
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
}

RECT ToRect(const BlockRect& r) noexcept {
    return {r.left, r.top, r.right, r.bottom};
}

// Whether the two tables hold the same blocks in the same entries; what a free entry held before
// does not count.
bool SameBlocks(const BlockTable& a, const BlockTable& b) noexcept {
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].used != b[k].used) return false;
        if (a[k].used && (a[k].rect != b[k].rect || a[k].sensitivity != b[k].sensitivity)) return false;
    }
    return true;
}

POINT PointOf(LPARAM lp) noexcept {
    // Within the picture: a captured mouse may report points beyond it.
    return {std::clamp<LONG>(static_cast<short>(LOWORD(lp)), 0, kEditWidth),
            std::clamp<LONG>(static_cast<short>(HIWORD(lp)), 0, kEditHeight)};
}

void FrameRect(HDC dc, const RECT& rect, COLORREF colour, int thickness) {
    win::UniqueBrush brush = win::SolidBrush(colour);
    for (int i = 0; i < thickness; ++i) {
        RECT r{rect.left + i, rect.top + i, rect.right - i, rect.bottom - i};
        if (r.right <= r.left || r.bottom <= r.top) break;
        ::FrameRect(dc, &r, brush.Get());
    }
}

void HatchRect(HDC dc, const RECT& rect, COLORREF colour) {
    win::UniqueBrush hatch(::CreateHatchBrush(HS_DIAGCROSS, colour));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::FillRect(dc, &rect, hatch.Get());
    ::SetBkMode(dc, oldMode);
    FrameRect(dc, rect, colour, 1);
}

}  // namespace

// Notes the first dialog box this thread makes while it is in place: the chooser or the notice of
// a released drag. Both are owned by the top-level window, not by the picture, so nothing else
// finds them for the picture to end. It lives on the stack of the choice and never touches the
// picture.
class CMotionDetectDlg::ModalWatch {
  public:
    ModalWatch() noexcept : previous_(current_) {
        current_ = this;
        hook_ = ::SetWindowsHookExW(WH_CBT, &ModalWatch::Proc, nullptr, ::GetCurrentThreadId());
    }
    ~ModalWatch() {
        if (hook_) ::UnhookWindowsHookEx(hook_);
        current_ = previous_;
    }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    void End() noexcept {
        if (window_ && ::IsWindow(window_)) ::EndDialog(window_, IDCANCEL);
    }

  private:
    static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) {
        ModalWatch* watch = current_;
        if (code == HCBT_CREATEWND && watch && !watch->window_) {
            const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lp);
            const auto window = reinterpret_cast<HWND>(wp);
            wchar_t name[8] = {};
            if (!(create->lpcs->style & WS_CHILD) && ::GetClassNameW(window, name, 8) &&
                std::wstring_view(name) == L"#32770")
                watch->window_ = window;
        }
        return ::CallNextHookEx(nullptr, code, wp, lp);
    }

    static thread_local ModalWatch* current_;
    ModalWatch* previous_;
    HHOOK hook_ = nullptr;
    HWND window_ = nullptr;
};

thread_local CMotionDetectDlg::ModalWatch* CMotionDetectDlg::ModalWatch::current_ = nullptr;

bool FrameStore::Put(const uint8_t* pixels, int32_t width, int32_t height, size_t size) noexcept {
    if (!pixels || width <= 0 || height <= 0 || width > media::kMaxFrameSide || height > media::kMaxFrameSide)
        return false;
    const size_t row = static_cast<size_t>(width) * 3;
    if (size < row * static_cast<size_t>(height)) return false;
    auto frame = frame_.TryLock();
    if (!frame) return false;
    try {
        PictureFrame& f = **frame;
        const size_t padded = PaddedRow(width);
        f.pixels.resize(padded * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(f.pixels.data() + padded * y, pixels + row * y, row);
        f.width = width;
        f.height = height;
    } catch (...) {
        return false;  // a frame lost to low memory
    }
    return true;
}

void FrameStore::Clear() noexcept {
    auto frame = frame_.Lock();
    frame->pixels.clear();
    frame->pixels.shrink_to_fit();
    frame->width = frame->height = 0;
}

CMotionDetectDlg::CMotionDetectDlg(FrameStore& frames, Hooks hooks) : frames_(frames), hooks_(std::move(hooks)) {
    SetStatus(4);
}

bool CMotionDetectDlg::Create(HWND dialog) {
    HWND hwnd =
        win::Window::Create(L"OmbrixMotionPicture", 0, WS_CHILD | WS_VISIBLE, L"", 10, 10, kEditWidth, kEditHeight,
                            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), nullptr, 0);
    if (!hwnd) return false;
    // In a mirrored dialog the picture keeps the frame's own orientation, and with it the blocks
    // and the pointer's positions over it; it still lies where the mirrored dialog puts it.
    const LONG_PTR exStyle = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if (exStyle & WS_EX_LAYOUTRTL) ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYOUTRTL);
    return true;
}

void CMotionDetectDlg::SetMode(EditMode mode) noexcept {
    EndDrag();
    mode_ = mode;
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void CMotionDetectDlg::SetBlocks(const BlockTable& blocks) {
    if (SameBlocks(blocks, blocks_)) return;  // read again as shown: a choice made over it still holds
    blocks_ = blocks;
    ++tableVersion_;
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void CMotionDetectDlg::DropBlocks() {
    blocks_ = {};
    ++tableVersion_;
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void CMotionDetectDlg::ClearAllBlocks() {
    ClearBlocks(blocks_);
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void CMotionDetectDlg::Repaint() noexcept {
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void CMotionDetectDlg::EndChoice() noexcept {
    if (choice_) choice_->End();
}

void CMotionDetectDlg::SetStatus(int code) {
    const auto* row = std::find_if(std::begin(kStatusTexts), std::end(kStatusTexts),
                                   [code](const StatusText& s) { return s.code == code; });
    if (row != std::end(kStatusTexts) && hooks_.look.text) statusText_ = hooks_.look.text(row->key);
    statusShown_ = true;
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void CMotionDetectDlg::HideStatus() {
    statusShown_ = false;
    if (HWND hwnd = Hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
}

bool CMotionDetectDlg::HandleMessage(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            OnButtonDown(PointOf(lp));
            return true;
        case WM_MOUSEMOVE:
            OnMouseMove(PointOf(lp));
            return true;
        case WM_LBUTTONUP:
            OnButtonUp(PointOf(lp));
            return true;
        case WM_CAPTURECHANGED:
            // A drag the system took the mouse from ends; the chooser's own taking it does not.
            if (dragging_ && !choosing_ && reinterpret_cast<HWND>(lp) != Hwnd()) EndDrag();
            return true;
        case WM_SETCURSOR: {
            // The cross over the picture wherever a drag may start.
            const bool draws = mode_ == EditMode::Blocks || (mode_ == EditMode::Mask && maskEnabled_);
            if (LOWORD(lp) != HTCLIENT) return false;
            ::SetCursor(::LoadCursorW(nullptr, draws ? IDC_CROSS : IDC_ARROW));
            result = TRUE;
            return true;
        }
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            Paint(dc.Get());
            return true;
        }
        case WM_DESTROY:
            EndDrag();
            return false;
        default:
            return false;
    }
}

void CMotionDetectDlg::OnButtonDown(POINT point) {
    EndDrag();
    if (mode_ == EditMode::Blocks || (mode_ == EditMode::Mask && maskEnabled_)) {
        anchor_ = start_ = current_ = point;
        dragging_ = true;
        moved_ = false;
        ::SetCapture(Hwnd());
        RECT client{};
        ::GetClientRect(Hwnd(), &client);
        ::MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        ::ClipCursor(&client);
    }
}

void CMotionDetectDlg::OnMouseMove(POINT point) {
    if (mode_ != EditMode::Blocks && mode_ != EditMode::Mask) return;
    if (!dragging_ || (point.x == anchor_.x && point.y == anchor_.y)) return;
    moved_ = true;
    current_ = point;
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    ::UpdateWindow(Hwnd());
}

void CMotionDetectDlg::OnButtonUp(POINT point) {
    if (!dragging_) return;
    if (point.x == anchor_.x && point.y == anchor_.y) {
        EndDrag();
        return;
    }
    // Released last, after everything below: the control, and this picture with it, may go with
    // that reference.
    const auto control = win::ComPtr<IUnknown>::Attach(hooks_.keepAlive ? hooks_.keepAlive() : nullptr);
    const std::weak_ptr<const bool> alive = life_;
    const BlockRect rect = Normalise(start_.x, start_.y, point.x, point.y);
    current_ = point;
    moved_ = true;
    // The drag stays drawn while the choice is made.
    choosing_ = true;
    ::ClipCursor(nullptr);
    ::ReleaseCapture();
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    ::UpdateWindow(Hwnd());
    {
        ModalWatch watch;
        choice_ = &watch;
        if (mode_ == EditMode::Blocks)
            OfferBlock(rect);
        else if (mode_ == EditMode::Mask && hooks_.maskRectangle)
            hooks_.maskRectangle(rect);
        // The control may have closed the picture while the choice was open.
        if (alive.expired()) return;
        choice_ = nullptr;
    }
    choosing_ = false;
    EndDrag();
    if (HWND hwnd = Hwnd()) {
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
    }
}

void CMotionDetectDlg::EndDrag() noexcept {
    const bool was = dragging_;
    dragging_ = moved_ = false;
    if (was) {
        ::ClipCursor(nullptr);
        if (::GetCapture() == Hwnd()) ::ReleaseCapture();
    }
}

void CMotionDetectDlg::OfferBlock(const BlockRect& rect) {
    const std::weak_ptr<const bool> alive = life_;
    if (!MakeRoom(blocks_)) {
        const std::wstring text =
            hooks_.look.text ? hooks_.look.text(L"IDS_VS_CANT_ADD_MORE_MOTION_BLOCK") : std::wstring();
        core::ShowMessageBox(Hwnd(), text, L"", MB_OK | MB_ICONINFORMATION, hooks_.look.rightToLeft);
        return;
    }
    const bool touches = TouchesAnyBlock(blocks_, rect);
    const uint32_t version = tableVersion_;
    CMaskDlg chooser(hooks_.look);
    chooser.EnableChoices({.add = !touches, .remove = touches});
    chooser.DoModal(Hwnd());
    // Nothing of the picture is touched once it has gone while the chooser was open.
    if (alive.expired()) return;
    // A table read meanwhile (another camera's, perhaps) is not the one the choice was offered for.
    if (tableVersion_ != version) return;
    if (chooser.Result() == MaskChoice::Add && !touches) {
        const int32_t sensitivity = hooks_.sensitivity ? hooks_.sensitivity() : kDefaultSensitivity;
        AddBlock(blocks_, rect, sensitivity);
    } else if (chooser.Result() == MaskChoice::Delete && touches) {
        DeleteBlocks(blocks_, rect);
    }
}

void CMotionDetectDlg::Paint(HDC dc) {
    RECT client{0, 0, kEditWidth, kEditHeight};
    if (statusShown_) {
        win::FillSolid(dc, client, kStatusBackground);
        const int oldMode = ::SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = ::SetTextColor(dc, kStatusText);
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(Hwnd()), WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
        ::DrawTextW(dc, statusText_.c_str(), static_cast<int>(statusText_.size()), &client,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (oldFont) ::SelectObject(dc, oldFont);
        ::SetTextColor(dc, oldColour);
        ::SetBkMode(dc, oldMode);
        return;
    }
    // Drawn off screen and copied at once, so the picture never flickers under the blocks.
    win::UniqueDc memory(::CreateCompatibleDC(dc));
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(dc, kEditWidth, kEditHeight));
    if (!memory || !bitmap) return;
    HGDIOBJ old = ::SelectObject(memory.Get(), bitmap.Get());
    DrawPicture(memory.Get());
    if (mode_ == EditMode::Blocks) DrawBlocks(memory.Get());
    if (mode_ == EditMode::Mask) DrawMask(memory.Get());
    ::BitBlt(dc, 0, 0, kEditWidth, kEditHeight, memory.Get(), 0, 0, SRCCOPY);
    ::SelectObject(memory.Get(), old);
}

void CMotionDetectDlg::DrawPicture(HDC dc) {
    RECT all{0, 0, kEditWidth, kEditHeight};
    auto frame = frames_.Frame().Lock();
    if (frame->width <= 0 || frame->height <= 0 || frame->pixels.empty()) {
        win::FillSolid(dc, all, RGB(0, 0, 0));
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame->width;
    info.bmiHeader.biHeight = frame->height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchDIBits(dc, 0, 0, kEditWidth, kEditHeight, 0, 0, frame->width, frame->height, frame->pixels.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
}

void CMotionDetectDlg::DrawBlocks(HDC dc) {
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(dc, kSensitivityColour);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(Hwnd()), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    for (const WindowBlock& block : blocks_) {
        if (!block.used) continue;
        const RECT r = ToRect(block.rect);
        FrameRect(dc, r, kBlockColour, kBlockBorder);
        const std::wstring level = std::to_wstring(block.sensitivity);
        ::TextOutW(dc, r.left + 3, r.top + 3, level.c_str(), static_cast<int>(level.size()));
    }
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    if (DragShown()) {
        const BlockRect drag = Normalise(start_.x, start_.y, current_.x, current_.y);
        HatchRect(dc, {drag.left, drag.top, drag.right + 1, drag.bottom + 1}, kDragColour);
    }
}

void CMotionDetectDlg::DrawMask(HDC dc) {
    mask_.WithRegion([dc](HRGN region) {
        if (!region) return;
        win::UniqueBrush hatch(::CreateHatchBrush(HS_DIAGCROSS, kMaskColour));
        win::UniqueBrush frame = win::SolidBrush(kMaskColour);
        const int oldMode = ::SetBkMode(dc, TRANSPARENT);
        ::FillRgn(dc, region, hatch.Get());
        ::FrameRgn(dc, region, frame.Get(), 1, 1);
        ::SetBkMode(dc, oldMode);
    });
    if (DragShown()) {
        const BlockRect drag = Normalise(start_.x, start_.y, current_.x, current_.y);
        HatchRect(dc, {drag.left, drag.top, drag.right + 1, drag.bottom + 1}, kMaskColour);
    }
}

}  // namespace detect
