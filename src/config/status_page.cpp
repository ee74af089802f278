/*
 * Shows a server status block as a two-level tree: the host as root, one line per station below
 * it. StatusLines turns the block into texts and image numbers, and FillTree rebuilds the tree
 * from them, at initialisation and again at each refresh message. The block is shared with the
 * threads that call SetStatus, so it is read under its lock, while the tree is touched only from
 * the dialog's own handlers.
 */
#include "config/status_page.h"

#include <commctrl.h>

#include "config/config_messages.h"
#include "config/page_close.h"
#include "remote_config_ids.h"

namespace config {

namespace {

constexpr win::DialogText kTexts[] = {{IDCANCEL, L"IDS_MV_CLOSE"}};

// Bit 0x02 of byte 3: the central monitoring station's link; of byte 4: the KDR station's.
constexpr uint8_t kLinkUp = 0x02;
constexpr size_t kCentralByte = 3, kKdrByte = 4;

// The text need only live for this call: the message is sent, not posted, and the tree control
// keeps its own copy. The same image serves both states, so selecting a line does not change its
// picture.
HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::wstring& text, int image) {
    TVINSERTSTRUCTW item{};
    item.hParent = parent;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.item.pszText = const_cast<wchar_t*>(text.c_str());
    item.item.iImage = item.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

}  // namespace

std::array<StatusLine, 2> StatusLines(const ServerStatusBlock& block, const std::wstring& connected,
                                      const std::wstring& disconnected) {
    // Other bits are ignored: 0x06 & 0x02 is 0x02, link up with image 1; 0x04 & 0x02 is 0, link
    // down with image 10.
    auto line = [&](const wchar_t* station, uint8_t byte) {
        const bool up = (byte & kLinkUp) != 0;
        return StatusLine{std::wstring(station) + L" " + (up ? connected : disconnected),
                          up ? kImageLinkUp : kImageLinkDown};
    };
    return {line(L"HubDeskV2", block[kCentralByte]), line(L"KDR", block[kKdrByte])};
}

CVSStaDlg::CVSStaDlg(ConfigSite& site) : win::Dialog(IDD_STATUS_PAGE, kTexts), site_(site) {
    SetLook(site_.Look());
}

CVSStaDlg::~CVSStaDlg() {
    End(IDCANCEL);
}

bool CVSStaDlg::OnInitDialog() {
    FillTree();
    return true;
}

// Deletes all items before inserting, so a repeated refresh does not duplicate lines.
void CVSStaDlg::FillTree() {
    HWND tree = Item(IDC_STATUS_TREE);
    if (!tree) return;
    ::SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(site_.SmallImages()));
    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Copied in one statement, so the lock is not held while messages go to the tree.
    const ServerStatusBlock block = *status_.Lock();
    HTREEITEM root = Insert(tree, TVI_ROOT, site_.HostText(), kImageServer);
    for (const StatusLine& line : StatusLines(block, site_.Text(L"IDS_VS_CONNECTED"), site_.Text(L"IDS_VS_DISCONNECT")))
        Insert(tree, root, line.text, line.image);
    // State image 0 means none, so the root shows only its normal picture. Expanding comes last
    // because an item without children cannot be expanded.
    TVITEMW state{};
    state.mask = TVIF_STATE;
    state.hItem = root;
    state.stateMask = TVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(0);
    ::SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
}

bool CVSStaDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    switch (msg) {
        case WM_CFG_REFRESH_STATUS:
            FillTree();
            result = 0;
            return true;
        case WM_COMMAND:
            if (LOWORD(wp) == IDCANCEL) {
                // The page's Close ends the whole dialog, never the page alone.
                CloseConfigDialog(Hwnd());
                return true;
            }
            return LOWORD(wp) == IDOK;  // Enter does not end the page either
        default:
            return false;
    }
}

}  // namespace config
