#include "detect/mask_dialog.h"

#include "core/message_box.h"
#include "mask_dialog_ids.h"

namespace detect {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_MASK_ADD, L"IDS_VS_ADD"},
    {IDC_MASK_DELETE, L"IDS_VS_DELETE"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

// Beside the pointer, where the rectangle was just drawn, and within the pointer's screen.
void PlaceAtPointer(HWND dialog) noexcept {
    POINT at;
    RECT own;
    if (!::GetCursorPos(&at) || !::GetWindowRect(dialog, &own)) return;
    MONITORINFO monitor{.cbSize = sizeof(MONITORINFO)};
    if (!::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    LONG x = at.x + 8, y = at.y;
    if (x + width > work.right) x = at.x - 8 - width;
    if (y + height > work.bottom) y = work.bottom - height;
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CMaskDlg::CMaskDlg(win::DialogLook look) : win::Dialog(IDD_MASK_CHOOSER, kTexts) {
    SetLook(std::move(look));
}

bool CMaskDlg::OnInitDialog() {
    ::EnableWindow(Item(IDC_MASK_ADD), offer_.add);
    ::EnableWindow(Item(IDC_MASK_DELETE), offer_.remove);
    PlaceAtPointer(Hwnd());
    return true;
}

bool CMaskDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
    switch (LOWORD(wp)) {
        case IDC_MASK_ADD:
            result_ = MaskChoice::Add;
            End(IDC_MASK_ADD);
            return true;
        case IDC_MASK_DELETE:
            result_ = MaskChoice::Delete;
            End(IDC_MASK_DELETE);
            return true;
        case IDCANCEL:  // Cancel and Escape
            result_ = MaskChoice::Cancel;
            End(IDCANCEL);
            return true;
        default:
            return false;
    }
}

bool EditMaskRegion(HWND owner, MaskRegion& region, const RECT& rect, const win::DialogLook& look) {
    const MaskOffer offer = region.Offer(rect);
    if (!offer.add) {
        const std::wstring text = look.text ? look.text(L"IDS_VS_CANT_ADD_MORE_BLOCK") : std::wstring{};
        core::ShowMessageBox(owner, text, L"", MB_OK | MB_ICONINFORMATION, look.rightToLeft);
        return false;
    }
    CMaskDlg chooser(look);
    chooser.EnableChoices(offer);
    if (chooser.DoModal(owner) == -1) return false;
    // The editor may have gone while the chooser was open.
    if (!::IsWindow(owner)) return false;
    return region.Apply(chooser.Result(), rect);
}

}  // namespace detect
