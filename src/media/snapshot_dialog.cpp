#include "media/snapshot_dialog.h"

#include <commdlg.h>
#include <vfw.h>

#include <array>
#include <cwchar>

#include "media/snapshot_file.h"
#include "win/gdi.h"
#include "win/handle.h"
#include "snapshot_ids.h"

namespace media {

namespace {

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_SNAPSHOT_CAPTION"},
    {IDC_SNAPSHOT_SAVE, L"IDS_SAVE"},
    {IDC_SNAPSHOT_PRINT, L"IDS_PRINT"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

// The picture's place in the dialog, in pixels: under the line of the date and time texts.
constexpr RECT kPicture{10, 22, 10 + 320, 22 + 240};
constexpr POINT kDateAt{18, 3};
constexpr POINT kTimeAt{280, 3};
constexpr COLORREF kTextColour = 0x00FAFA;      // yellow
constexpr COLORREF kTextBackground = 0xB40000;  // dark blue
constexpr SIZE kButton{90, 26};
constexpr int kMargin = 10;

// The printout: the caption line in this rectangle, the picture at this corner, each pixel this
// many printer dots wide and high (twice as high for a field of an interlaced picture).
constexpr RECT kPrintTextBox{800, 660, 3200, 2400};
constexpr POINT kPrintPictureAt{40, 60};
constexpr int kPrintScale = 7;
constexpr int kPrintFontPixels = 13;  // the dialog's letters, in screen pixels

}  // namespace

SnapshotDialog::SnapshotDialog() : win::Dialog(IDD_SNAPSHOT, kTexts) {}

SnapshotDialog::~SnapshotDialog() {
    End(IDCANCEL);
}

void SnapshotDialog::Take(const CVideoBuffer& frame) {
    const std::uint8_t* data = frame.GetData();
    pixels_.assign(data, data ? data + frame.Size() : data);
    header_ = frame.Header();
    const SYSTEMTIME& t = frame.Time();
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%04d/%02d/%02d", t.wYear, t.wMonth, t.wDay);
    date_ = text;
    std::swprintf(text, std::size(text), L"%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    time_ = text;
    std::swprintf(text, std::size(text), L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    fileName_ = text;
}

FramePixels SnapshotDialog::Pixels() const noexcept {
    return {pixels_, header_.biWidth, header_.biHeight, DibStride(header_.biWidth)};
}

bool SnapshotDialog::OnInitDialog() {
    // The picture at its size in pixels, the buttons in a row under it.
    ::MoveWindow(Item(IDC_SNAPSHOT_PICTURE), kPicture.left, kPicture.top, kPicture.right - kPicture.left,
                 kPicture.bottom - kPicture.top, FALSE);
    const int buttonTop = kPicture.bottom + kMargin;
    const int ids[] = {IDC_SNAPSHOT_SAVE, IDC_SNAPSHOT_PRINT, IDCANCEL};
    const int gap = (kPicture.right - kPicture.left - 3 * kButton.cx) / 2;
    for (int i = 0; i < 3; ++i)
        ::MoveWindow(Item(ids[i]), kPicture.left + i * (kButton.cx + gap), buttonTop, kButton.cx, kButton.cy, FALSE);
    RECT window{0, 0, kPicture.right + kMargin, buttonTop + kButton.cy + kMargin};
    ::AdjustWindowRectEx(&window, static_cast<DWORD>(::GetWindowLongW(Hwnd(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(Hwnd(), GWL_EXSTYLE)));
    ::SetWindowPos(Hwnd(), nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    drawDib_ = ::DrawDibOpen();
    return true;
}

void SnapshotDialog::OnFinalMessage() {
    if (drawDib_) ::DrawDibClose(drawDib_);
    drawDib_ = nullptr;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

bool SnapshotDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item.CtlID != IDC_SNAPSHOT_PICTURE) return false;
            DrawPicture(item.hDC, item.rcItem);
            result = TRUE;
            return true;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(Hwnd(), &ps);
            ::SetTextColor(dc, kTextColour);
            ::SetBkColor(dc, kTextBackground);
            ::SetBkMode(dc, OPAQUE);
            HGDIOBJ old = ::SelectObject(dc, Look().font ? Look().font : ::GetStockObject(DEFAULT_GUI_FONT));
            ::TextOutW(dc, kDateAt.x, kDateAt.y, date_.c_str(), static_cast<int>(date_.size()));
            ::TextOutW(dc, kTimeAt.x, kTimeAt.y, time_.c_str(), static_cast<int>(time_.size()));
            ::SelectObject(dc, old);
            ::EndPaint(Hwnd(), &ps);
            result = 0;
            return true;
        }
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDC_SNAPSHOT_SAVE:
                    Save();  // the dialog stays open
                    return true;
                case IDC_SNAPSHOT_PRINT:
                    Print();
                    return true;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return win::Dialog::HandleMessage(msg, wp, lp, result);
}

void SnapshotDialog::DrawPicture(HDC dc, const RECT& area) {
    if (!drawDib_ || pixels_.empty()) {
        ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return;
    }
    // A mirrored dialog would mirror the picture too; the area is the whole control, which
    // mirroring leaves where it is.
    const DWORD layout = ::GetLayout(dc);
    if (layout & LAYOUT_RTL) ::SetLayout(dc, 0);
    ::DrawDibDraw(drawDib_, dc, area.left, area.top, area.right - area.left, area.bottom - area.top, &header_,
                  pixels_.data(), 0, 0, header_.biWidth, header_.biHeight, 0);
    if (layout & LAYOUT_RTL) ::SetLayout(dc, layout);
}

void SnapshotDialog::Save() {
    if (pixels_.empty()) return;
    std::array<wchar_t, MAX_PATH> path{};
    fileName_.copy(path.data(), path.size() - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Hwnd();
    ofn.lpstrFilter = L"JPEG Files (*.JPG)\0*.JPG\0BMP Files(*.BMP)\0*.BMP\0\0";
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrDefExt = L"JPG";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!::GetSaveFileNameW(&ofn)) return;
    // A failed save leaves no file and keeps one that was there.
    const std::wstring chosen(path.data());
    SaveSnapshotFile(chosen, FormatForPath(chosen), Pixels());
}

void SnapshotDialog::Print() {
    if (pixels_.empty()) return;
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = Hwnd();
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    if (!::PrintDlgW(&pd)) return;
    if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
    if (!pd.hDC) return;
    PrintSnapshot(pd.hDC, Pixels(), date_ + L"  " + time_);
    ::DeleteDC(pd.hDC);
}

bool PrintSnapshot(HDC dc, const FramePixels& picture, std::wstring_view caption) {
    if (!picture.Fits() || picture.stride != DibStride(picture.width)) return false;
    // A metafile keeps no documents: it takes the page alone.
    const bool document = ::GetObjectType(dc) != OBJ_ENHMETADC;
    if (document) {
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = L"PrintFile text";
        if (::StartDocW(dc, &doc) <= 0) return false;
        if (::StartPage(dc) <= 0) {
            ::AbortDoc(dc);
            return false;
        }
    }
    const int width = picture.width, height = picture.height;
    const int heightScale = IsFieldFormat(width, height) ? 2 * kPrintScale : kPrintScale;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as the frame holds its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const bool drawn =
        ::StretchDIBits(dc, kPrintPictureAt.x, kPrintPictureAt.y, width * kPrintScale, height * heightScale, 0, 0,
                        width, height, picture.bytes.data(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
    // The line's box lies over the picture: the line comes after it, or the picture would hide it.
    // Its letters are as large against the picture as the dialog's are against the screen's.
    const win::UniqueFont font(::CreateFontW(-kPrintScale * kPrintFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                             DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg"));
    {
        win::SelectedObject selected(dc, font.Get());
        RECT box = kPrintTextBox;
        ::DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &box, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    if (!document) return drawn;
    const bool paged = ::EndPage(dc) > 0;
    return ::EndDoc(dc) > 0 && paged && drawn;
}

}  // namespace media
