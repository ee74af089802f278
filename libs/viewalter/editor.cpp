#include "viewalter/editor.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "win/gdi.h"

namespace viewalter {

namespace {

constexpr wchar_t kEditorClass[] = L"OmbrixSceneAreas";
constexpr UINT kDestroyMessage = WM_APP + 1;
constexpr COLORREF kBackground = RGB(0, 0, 0x60);
constexpr COLORREF kGridColour = RGB(96, 96, 96);
constexpr COLORREF kMarkColour = RGB(0, 200, 0);
constexpr COLORREF kChangeColour = RGB(230, 0, 0);

struct StripItem {
    int id;
    const wchar_t* text;
    int width;
};
constexpr StripItem kStrip[] = {
    {kItemThresholdText, L"", 92}, {kItemThresholdDown, L"-", 20}, {kItemThresholdUp, L"+", 20},
    {kItemSettleText, L"", 86},    {kItemSettleDown, L"-", 20},    {kItemSettleUp, L"+", 20},
    {kItemAll, L"All", 34},        {kItemClear, L"Clear", 42},     {kItemSave, L"Save", 42},
    {kItemNote, L"", 60},
};

bool IsText(int id) noexcept {
    return id == kItemThresholdText || id == kItemSettleText || id == kItemNote;
}

// The gap after an item: wider between the threshold's and the settle time's groups.
int GapAfter(int id) noexcept {
    return id == kItemThresholdUp || id == kItemSettleUp ? 10 : 3;
}

// The width of the strip's items in one row, the note's least width included.
int OneRowWidth() noexcept {
    int width = 4;
    for (const StripItem& item : kStrip)
        width += item.width + GapAfter(item.id);
    return width;
}

// In a narrow editor the buttons from All on take a second row.
int StripRows(int clientWidth) noexcept {
    return clientWidth >= OneRowWidth() ? 1 : 2;
}

}  // namespace

std::shared_ptr<AreaEditor> AreaEditor::Make(std::shared_ptr<DetectorCore> core, int camera, HWND parent) {
    auto editor = std::make_shared<AreaEditor>(std::move(core), camera);
    editor->thread_ = ::GetCurrentThreadId();
    RECT rc{};
    ::GetClientRect(parent, &rc);
    if (!editor->Create(kEditorClass, 0, WS_CHILD | WS_CLIPCHILDREN, L"Scene change areas", 0, 0,
                        std::max<LONG>(rc.right, 360), std::max<LONG>(rc.bottom, 240), parent, nullptr, nullptr,
                        CS_HREDRAW | CS_VREDRAW))
        return nullptr;
    editor->self_ = editor;
    editor->window_ = editor->Hwnd();
    return editor;
}

void AreaEditor::SetCamera(int camera) noexcept {
    camera_ = camera;
    note_.clear();
    UpdateTexts();
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void AreaEditor::Close() noexcept {
    HWND hwnd = Hwnd();
    if (!hwnd) return;
    if (::GetCurrentThreadId() == thread_)
        Destroy();
    else
        ::PostMessageW(hwnd, kDestroyMessage, 0, 0);
}

void AreaEditor::OnFinalMessage() {
    // The window may go with its parent before the detector: frames then invalidate nothing.
    HWND mine = window_;
    core_->editorWindow.compare_exchange_strong(mine, nullptr);
    self_.reset();  // may free this object: nothing after it
}

RECT AreaEditor::PictureArea() const noexcept {
    RECT rc{};
    ::GetClientRect(Hwnd(), &rc);
    rc.bottom = std::max(rc.top, rc.bottom - kStripHeight * StripRows(rc.right));
    return rc;
}

bool AreaEditor::BlockAt(POINT point, int& column, int& row) const noexcept {
    const RECT area = PictureArea();
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0 || !::PtInRect(&area, point)) return false;
    column = std::clamp(static_cast<int>((point.x - area.left) * kGridColumns / w), 0, kGridColumns - 1);
    row = std::clamp(static_cast<int>((point.y - area.top) * kGridRows / h), 0, kGridRows - 1);
    return true;
}

void AreaEditor::MarkAt(POINT point) noexcept {
    // Every block on the way from the last point: a quick stroke skips no block.
    const POINT from = dragging_ ? last_ : point;
    last_ = point;
    const int steps = std::max({1L, std::abs(point.x - from.x) / 2, std::abs(point.y - from.y) / 2});
    {
        auto state = core_->State().Lock();
        for (int i = 0; i <= steps; ++i) {
            const POINT at{from.x + (point.x - from.x) * i / steps, from.y + (point.y - from.y) * i / steps};
            int column = 0, row = 0;
            if (BlockAt(at, column, row)) Mark(state->settings[camera_].areas, column, row, marking_);
        }
    }
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void AreaEditor::Layout() noexcept {
    RECT rc{};
    ::GetClientRect(Hwnd(), &rc);
    const int rows = StripRows(rc.right);
    int x = 4;
    int y = rc.bottom - kStripHeight * rows + 3;
    for (const StripItem& item : kStrip) {
        if (rows == 2 && item.id == kItemAll) {
            x = 4;
            y += kStripHeight;
        }
        const int width = item.id == kItemNote ? std::max(0, static_cast<int>(rc.right) - x - 4) : item.width;
        ::MoveWindow(::GetDlgItem(Hwnd(), item.id), x, y + (IsText(item.id) ? 3 : 0), width, kStripHeight - 6, TRUE);
        x += width + GapAfter(item.id);
    }
}

void AreaEditor::UpdateTexts() noexcept {
    if (!Hwnd()) return;
    SceneChangeSettings settings;
    {
        auto state = core_->State().Lock();
        settings = state->settings[camera_];
    }
    wchar_t text[64];
    std::swprintf(text, 64, L"Threshold %d", settings.threshold);
    ::SetDlgItemTextW(Hwnd(), kItemThresholdText, text);
    std::swprintf(text, 64, L"Settle %d.%d s", settings.settleMs / 1000, settings.settleMs % 1000 / 100);
    ::SetDlgItemTextW(Hwnd(), kItemSettleText, text);
    ::SetDlgItemTextW(Hwnd(), kItemNote, note_.c_str());
}

void AreaEditor::OnCommand(int id) noexcept {
    {
        auto state = core_->State().Lock();
        SceneChangeSettings& s = state->settings[camera_];
        switch (id) {
            case kItemThresholdDown:
                s.threshold -= kThresholdStep;
                break;
            case kItemThresholdUp:
                s.threshold += kThresholdStep;
                break;
            case kItemSettleDown:
                s.settleMs -= kSettleStepMs;
                break;
            case kItemSettleUp:
                s.settleMs += kSettleStepMs;
                break;
            case kItemAll:
                for (std::uint16_t& row : s.areas.rows)
                    row = static_cast<std::uint16_t>((1u << kGridColumns) - 1);
                break;
            case kItemClear:
                s.areas = {};
                break;
            case kItemSave:
                break;
            default:
                return;
        }
        s = Bounded(s);
        if (state->camera == camera_) state->watch.Reset();
    }
    if (id == kItemSave) {
        note_ = core_->SaveSettings(camera_) ? L"Saved" : L"Not sent";
    } else {
        note_.clear();
    }
    UpdateTexts();
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void AreaEditor::Paint(HDC target) noexcept {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    win::UniqueDc dc(::CreateCompatibleDC(target));
    win::UniqueBitmap bitmap(
        ::CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)));
    win::SelectedObject selected(dc.Get(), bitmap.Get());
    win::FillSolid(dc.Get(), client, ::GetSysColor(COLOR_BTNFACE));
    const RECT area = PictureArea();
    const int w = area.right - area.left, h = area.bottom - area.top;

    auto state = core_->State().Lock();
    const Picture& picture = state->picture;
    if (state->pictureCamera == camera_ && picture.width > 0 &&
        picture.pixels.size() >= RowBytes(picture.width) * static_cast<std::size_t>(picture.height)) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, picture.height, 1, 24, BI_RGB};
        ::SetStretchBltMode(dc.Get(), HALFTONE);
        ::StretchDIBits(dc.Get(), area.left, area.top, w, h, 0, 0, picture.width, picture.height, picture.pixels.data(),
                        &info, DIB_RGB_COLORS, SRCCOPY);
    } else {
        win::FillSolid(dc.Get(), area, kBackground);
    }
    const SceneChangeSettings& settings = state->settings[camera_];
    win::UniqueBrush hatch(::CreateHatchBrush(HS_DIAGCROSS, kMarkColour));
    win::UniqueBrush grid = win::SolidBrush(kGridColour);
    win::UniqueBrush mark = win::SolidBrush(kMarkColour);
    win::UniqueBrush change = win::SolidBrush(kChangeColour);
    const int oldMode = ::SetBkMode(dc.Get(), TRANSPARENT);
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            RECT block{area.left + column * w / kGridColumns, area.top + row * h / kGridRows,
                       area.left + (column + 1) * w / kGridColumns, area.top + (row + 1) * h / kGridRows};
            ::FrameRect(dc.Get(), &block, grid.Get());
            if (IsMarked(settings.areas, column, row)) {
                RECT inner = block;
                ::InflateRect(&inner, -1, -1);
                win::SelectedObject brush(dc.Get(), hatch.Get());
                ::PatBlt(dc.Get(), inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top,
                         0x00A000C9);
                ::FrameRect(dc.Get(), &inner, mark.Get());
            }
            if (state->lastChangeCamera == camera_ && IsMarked(state->lastChange, column, row)) {
                RECT inner = block;
                ::FrameRect(dc.Get(), &inner, change.Get());
                ::InflateRect(&inner, -1, -1);
                ::FrameRect(dc.Get(), &inner, change.Get());
            }
        }
    }
    ::SetBkMode(dc.Get(), oldMode);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc.Get(), 0, 0, SRCCOPY);
}

bool AreaEditor::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_CREATE: {
            NONCLIENTMETRICSW ncm{sizeof(ncm)};
            ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
            font_.Reset(::CreateFontIndirectW(&ncm.lfMessageFont));
            for (const StripItem& item : kStrip) {
                HWND child = ::CreateWindowExW(
                    0, IsText(item.id) ? L"STATIC" : L"BUTTON", item.text,
                    WS_CHILD | WS_VISIBLE | (IsText(item.id) ? SS_LEFT | SS_NOPREFIX : BS_PUSHBUTTON), 0, 0, 10, 10,
                    Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), win::ThisModule(), nullptr);
                ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
            }
            UpdateTexts();
            return false;
        }
        case WM_SIZE:
            Layout();
            ::InvalidateRect(Hwnd(), nullptr, FALSE);
            return false;
        case WM_LBUTTONDOWN: {
            const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            int column = 0, row = 0;
            if (!BlockAt(point, column, row)) return true;
            {
                auto state = core_->State().Lock();
                marking_ = !IsMarked(state->settings[camera_].areas, column, row);
            }
            ::SetCapture(Hwnd());
            MarkAt(point);
            dragging_ = true;
            note_.clear();
            UpdateTexts();
            return true;
        }
        case WM_MOUSEMOVE:
            if (dragging_) MarkAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return true;
        case WM_LBUTTONUP:
            if (dragging_) {
                dragging_ = false;
                ::ReleaseCapture();
                auto state = core_->State().Lock();
                if (state->camera == camera_) state->watch.Reset();  // the areas changed
            }
            return true;
        case WM_CAPTURECHANGED:
            dragging_ = false;
            return false;
        case WM_COMMAND:
            if (HIWORD(wp) == BN_CLICKED) OnCommand(LOWORD(wp));
            return true;
        case WM_CTLCOLORSTATIC:
            ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            Paint(dc.Get());
            return true;
        }
        case kDestroyMessage:
            Destroy();
            return true;
        default:
            return false;
    }
}

}  // namespace viewalter
