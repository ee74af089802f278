#include "config/record_page.h"

#include <span>

#include "config/config_messages.h"
#include "config/page_close.h"
#include "platform/info_blocks.h"
#include "record_pages_ids.h"
#include "win/text.h"
#include "win/window.h"

namespace config {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_RECORD_SEND, L"IDS_LIVE_SEND"},
    {IDC_RECORD_CHECK_ALL, L"IDS_LIVE_CHECK_ALL"},
    {IDC_RECORD_CLEAR_ALL, L"IDS_LIVE_CLEAR_ALL"},
    {IDC_RECORD_CLOSE, L"IDS_MV_CLOSE"},
};

// The control's small images that the tree shows.
constexpr int kImageCamera = 19;
constexpr int kImageServer = 20;
// Bitmap 331's pictures and the colour that stands for their background.
constexpr int kBoxSize = 16;
constexpr COLORREF kBoxMask = RGB(0, 128, 128);

constexpr wchar_t kStartRefused[] = L"IDS_VS_HDD_FULL";

}  // namespace

std::vector<ConfigSite::ServerCamera> ListServerCameras(core::ServerInformation& info) {
    return info.With([](core::ServerInformation::Record record) {
        std::vector<ConfigSite::ServerCamera> cameras;
        if (!record || !record->cameras) return cameras;
        const uint32_t count = std::min<uint32_t>(record->cameraCount, kPageCameras);
        for (uint32_t i = 0; i < count; ++i) {
            const streamclient::CameraEntry& entry = record->cameras[i];
            if (entry.valid) cameras.push_back({static_cast<int>(i), win::FromAnsi(std::span(entry.name))});
        }
        return cameras;
    });
}

CRecordCfgDlg::CRecordCfgDlg(ConfigSite& site) : win::Dialog(IDD_RECORD_PAGE, kTexts), site_(site) {
    SetLook(site_.Look());
}

void CRecordCfgDlg::SetMask(uint32_t word0, uint32_t word1) noexcept {
    mask_[0] = word0;
    mask_[1] = word1;
    maskKnown_ = true;
}

void CRecordCfgDlg::TakeReport(uint32_t word0, uint32_t word1, int32_t enable) noexcept {
    SetMask(word0, word1);
    SetEnable(enable);
    if (IsWindow()) ::PostMessageW(Hwnd(), WM_CFG_REFRESH_RECORD, 0, 0);
}

CameraMask CRecordCfgDlg::Mask() const noexcept {
    CameraMask mask{};
    for (size_t w = 0; w < mask.size(); ++w)
        mask[w] = mask_[w];
    return mask;
}

RecordRights CRecordCfgDlg::Rights() const noexcept {
    return {.mayStart = mayStart_, .mayStop = mayStop_, .enabled = enable_ != 0 && maskKnown_};
}

bool CRecordCfgDlg::OnInitDialog() {
    tree_ = Item(IDC_RECORD_TREE);
    Refresh();
    return true;
}

bool CRecordCfgDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_CFG_REFRESH_RECORD:
            Refresh();
            result = 0;
            return true;
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            switch (LOWORD(wp)) {
                case IDC_RECORD_SEND:
                    OnSend();
                    return true;
                case IDC_RECORD_CHECK_ALL:
                    SetAllBoxes(kChecked);
                    return true;
                case IDC_RECORD_CLEAR_ALL:
                    SetAllBoxes(kUnchecked);
                    return true;
                case IDC_RECORD_CLOSE:
                    CloseConfigDialog(Hwnd());
                    return true;
                case IDOK:
                case IDCANCEL:
                    return true;  // Enter and Escape neither send nor close the page
                default:
                    return false;
            }
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lp);
            if (header.idFrom != IDC_RECORD_TREE) return false;
            if (header.code == NM_CLICK) {
                result = OnTreeClick();
                return true;
            }
            if (header.code == TVN_KEYDOWN) {
                OnTreeKey(*reinterpret_cast<const NMTVKEYDOWN*>(lp));
                result = 0;
                return true;
            }
            if (header.code == NM_CUSTOMDRAW) {
                result = OnTreeDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(lp));
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void CRecordCfgDlg::Refresh() {
    FillTree();
    ApplyRights();
    UpdateButtons();
}

void CRecordCfgDlg::FillTree() {
    if (!tree_) return;
    if (!states_) {
        states_.Reset(::ImageList_Create(kBoxSize, kBoxSize, ILC_COLOR24 | ILC_MASK, 3, 0));
        win::UniqueBitmap boxes(static_cast<HBITMAP>(
            ::LoadImageW(win::ThisModule(), MAKEINTRESOURCEW(IDB_RECORD_STATES), IMAGE_BITMAP, 0, 0, 0)));
        if (states_ && boxes) ::ImageList_AddMasked(states_.Get(), boxes.Get(), kBoxMask);
    }
    TreeView_SetImageList(tree_, site_.SmallImages(), TVSIL_NORMAL);
    TreeView_SetImageList(tree_, states_.Get(), TVSIL_STATE);

    TreeView_DeleteAllItems(tree_);
    std::wstring host = site_.HostText();
    TVINSERTSTRUCTW root{};
    root.hParent = TVI_ROOT;
    root.hInsertAfter = TVI_LAST;
    root.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
    root.item.pszText = host.data();
    root.item.iImage = root.item.iSelectedImage = kImageServer;
    root.item.stateMask = TVIS_STATEIMAGEMASK;
    root.item.state = INDEXTOSTATEIMAGEMASK(kNoBox);
    root.item.lParam = -1;
    root_ = TreeView_InsertItem(tree_, &root);

    const CameraMask mask = Mask();
    for (ConfigSite::ServerCamera& camera : site_.ServerCameras()) {
        if (camera.index < 0 || camera.index >= kPageCameras) continue;
        TVINSERTSTRUCTW child{};
        child.hParent = root_;
        child.hInsertAfter = TVI_LAST;
        child.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
        child.item.pszText = camera.name.data();
        child.item.iImage = child.item.iSelectedImage = kImageCamera;
        child.item.stateMask = TVIS_STATEIMAGEMASK;
        child.item.state = INDEXTOSTATEIMAGEMASK(HasCamera(mask, camera.index) ? kChecked : kUnchecked);
        child.item.lParam = camera.index;
        TreeView_InsertItem(tree_, &child);
    }
    TreeView_Expand(tree_, root_, TVE_EXPAND);
}

std::vector<HTREEITEM> CRecordCfgDlg::CameraItems() const {
    std::vector<HTREEITEM> items;
    if (!tree_ || !root_) return items;
    for (HTREEITEM item = TreeView_GetChild(tree_, root_); item; item = TreeView_GetNextSibling(tree_, item))
        items.push_back(item);
    return items;
}

int CRecordCfgDlg::BoxOf(HTREEITEM item) const {
    const UINT state = TreeView_GetItemState(tree_, item, TVIS_STATEIMAGEMASK);
    return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

bool CRecordCfgDlg::IsItemGreyed(HTREEITEM item) const {
    return (TreeView_GetItemState(tree_, item, TVIS_CUT) & TVIS_CUT) != 0;
}

void CRecordCfgDlg::SetItem(HTREEITEM item, int box, bool greyed) {
    TreeView_SetItemState(tree_, item, INDEXTOSTATEIMAGEMASK(box) | (greyed ? TVIS_CUT : 0),
                          TVIS_STATEIMAGEMASK | TVIS_CUT);
}

void CRecordCfgDlg::ApplyRights() {
    const RecordRights rights = Rights();
    for (HTREEITEM item : CameraItems()) {
        int box = BoxOf(item);
        if (CanSwitch(rights) && box == kNoBox) box = kChecked;  // an item without a box counts as ticked
        SetItem(item, box, IsGreyed(rights, box != kUnchecked));
    }
}

void CRecordCfgDlg::UpdateButtons() {
    const RecordRights rights = Rights();
    bool any = false;
    for (HTREEITEM item : CameraItems())
        any = any || !IsItemGreyed(item);
    ::EnableWindow(Item(IDC_RECORD_SEND), any);
    ::EnableWindow(Item(IDC_RECORD_CHECK_ALL), any && rights.mayStart);
    ::EnableWindow(Item(IDC_RECORD_CLEAR_ALL), any && rights.mayStop);
}

void CRecordCfgDlg::SetAllBoxes(RecordBox box) {
    for (HTREEITEM item : CameraItems())
        SetItem(item, box, IsItemGreyed(item));
}

void CRecordCfgDlg::OnSend() {
    // Without the server's mask the page would overwrite cameras it never showed.
    if (!Rights().enabled) return;
    CameraMask mask{};
    for (HTREEITEM item : CameraItems()) {
        TVITEMW data{};
        data.mask = TVIF_PARAM;
        data.hItem = item;
        if (BoxOf(item) == kChecked && TreeView_GetItem(tree_, &data)) AddCamera(mask, static_cast<int>(data.lParam));
    }
    for (size_t w = 0; w < mask.size(); ++w)
        mask_[w] = mask[w];

    streamclient::RecordMaskBlock block{};
    block.flag = 1;
    block.cameras = mask[0];  // the block carries cameras 0 to 31
    if (!site_.SendBlock(streamclient::InfoCode::SetRecordMask, &block)) {
        // The message box may let the dialog close and its pages go: only the handle's copy is read.
        const HWND page = Hwnd();
        site_.ShowMessage(page, kStartRefused, MB_OK);
        if (!::IsWindow(page)) return;
    }
    ApplyRights();
    UpdateButtons();
}

void CRecordCfgDlg::Toggle(HTREEITEM item) {
    SetItem(item, BoxOf(item) == kChecked ? kUnchecked : kChecked, false);
}

LRESULT CRecordCfgDlg::OnTreeClick() {
    TVHITTESTINFO hit{};
    const DWORD pos = ::GetMessagePos();
    hit.pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ::ScreenToClient(tree_, &hit.pt);
    const HTREEITEM item = TreeView_HitTest(tree_, &hit);
    if (item) TreeView_SelectItem(tree_, item);
    const bool camera = item && item != root_;
    const LRESULT result = TreeClickResult(Rights(), camera, camera && IsItemGreyed(item));
    // The tree has no check boxes of its own: a click on the box that may change toggles it here.
    if (result == 0 && (hit.flags & TVHT_ONITEMSTATEICON)) Toggle(item);
    return result;
}

void CRecordCfgDlg::OnTreeKey(const NMTVKEYDOWN& key) {
    if (key.wVKey != VK_SPACE) return;
    const HTREEITEM item = TreeView_GetSelection(tree_);
    if (item && item != root_ && CanSwitch(Rights()) && !IsItemGreyed(item)) Toggle(item);
}

LRESULT CRecordCfgDlg::OnTreeDraw(NMTVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            // A box that may not change shows its camera's name greyed.
            if (draw.nmcd.uItemState & CDIS_SELECTED) return CDRF_DODEFAULT;
            if (IsItemGreyed(reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec)))
                draw.clrText = ::GetSysColor(COLOR_GRAYTEXT);
            return CDRF_DODEFAULT;
        default:
            return CDRF_DODEFAULT;
    }
}

}  // namespace config
