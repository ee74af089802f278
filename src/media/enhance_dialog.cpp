#include "media/enhance_dialog.h"

#include "enhance_ids.h"

namespace media {

namespace {

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_VS_IMAGE_ENHANCE"},
    {IDC_ENHANCE_DIRECTDRAW, L"IDS_LIVE_ENABLE_DIRECTDRAW"},
    {IDC_ENHANCE_DEINTERLACE, L"IDS_VS_DE_INTERLACE"},
    {IDC_ENHANCE_DEBLOCK, L"IDS_VS_DE_BLOCK"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

}  // namespace

CEnhanceDlg::CEnhanceDlg(DisplayOptions start) : win::Dialog(IDD_ENHANCE, kTexts), chosen_(start) {}

bool CEnhanceDlg::OnInitDialog() {
    ::CheckDlgButton(Hwnd(), IDC_ENHANCE_DIRECTDRAW, chosen_.directDraw ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(Hwnd(), IDC_ENHANCE_DEINTERLACE, chosen_.deInterlace ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(Hwnd(), IDC_ENHANCE_DEBLOCK, chosen_.deBlock ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

bool CEnhanceDlg::Checked(int id) const noexcept {
    return ::IsDlgButtonChecked(Hwnd(), id) == BST_CHECKED;
}

bool CEnhanceDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
        chosen_ = {.directDraw = Checked(IDC_ENHANCE_DIRECTDRAW),
                   .deInterlace = Checked(IDC_ENHANCE_DEINTERLACE),
                   .deBlock = Checked(IDC_ENHANCE_DEBLOCK)};
        End(IDOK);
        return true;
    }
    return win::Dialog::HandleMessage(msg, wp, lp, result);
}

}  // namespace media
