/*
 * Runs the camera setup dialog for PTZ: a tab control picks a camera, a child page shows and edits
 * that camera's settings, and the site object sends them to the server. The tabs hold only the
 * cameras marked valid, and the same list drives both the tab selection and the save. Connection
 * results reach the controls through a posted WM_VSPTZ_CONNECT_STATE, which HandleMessage passes
 * to OnConnectState. A failed save posts the same message with 0, so it leaves the dialog looking
 * disconnected.
 */
#include "ptz/setup_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "ptz_setup_ids.h"

namespace ptz {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_VSPTZ_SAVE, L"IDS_SAVE"},
    {IDC_VSPTZ_STATUS, L"IDS_CONNTSERVER"},
};

// The status text's height and its margin in the display area, in pixels.
constexpr int kStatusHeight = 30;
constexpr int kStatusGap = 8;

}  // namespace

// The count is limited while still unsigned, so a huge count from the server can't turn negative
// in the cast. Without a camera array only the server type is filled in. Slots 0 and 2 valid out
// of three give the list {0, 2}: it holds camera indexes, not positions.
SetupCameras ReadSetupCameras(const streamclient::ServerInfo& info) {
    SetupCameras cameras;
    cameras.serverType = info.serverType;
    if (!info.cameras) return cameras;
    const int count = static_cast<int>(std::min<uint32_t>(info.cameraCount, kSetupCameras));
    for (int c = 0; c < count; ++c)
        if (info.cameras[c].valid) cameras.valid.push_back(c);
    return cameras;
}

// Cameras are numbered from 0 inside and from 1 on screen: the word "Camera" and index 2 give
// "Camera(3)".
std::wstring CameraTabText(std::wstring_view cameraWord, int camera) {
    return std::wstring(cameraWord) + L"(" + std::to_wstring(camera + 1) + L")";
}

// The page object exists from here on, but its window only from CreateSetupPanel. Setters that
// don't test for a window can therefore be called before the dialog is shown.
CVSPtzDlg::CVSPtzDlg(SetupDialogSite& site, win::DialogLook look)
    : win::Dialog(IDD_VS_PTZ, kTexts), site_(site), page_(std::make_unique<CSetupPTZ>()) {
    SetLook(std::move(look));
}

CVSPtzDlg::~CVSPtzDlg() {
    // The page's window is a child of this one: it goes first, then the dialog, then the library.
    page_.reset();
    End(IDCANCEL);
    host_.reset();
}

bool CVSPtzDlg::OnInitDialog() {
    CreateSetupPanel();
    SelectCameraTab();
    return false;
}

// The page gets its owner, look and folder before its window is made. If that window fails, no
// library host is made either and host_ stays null.
void CVSPtzDlg::CreateSetupPanel() {
    page_->SetOwner(this);
    page_->SetLookOf(Look());
    const std::wstring folder = site_.PTZFolder();
    page_->SetPTZFolder(folder);
    if (!page_->Create(Hwnd())) return;

    host_ = std::make_unique<CPTZControl>();
    host_->MakeCurrent();
    host_->SetOwnerCtrl(site_.LibraryOwner());
    host_->SetResourceFolder(site_.PTZResourceFolder());
    // Init runs only after the library has loaded. The page is placed whichever way this ends.
    loaded_ = host_->LoadProtocolLibrary(folder) && host_->Init();

    PlacePanel();
}

void CVSPtzDlg::PlacePanel() {
    // The page fills the tab control's display area, which the tabs' row decides; the status text
    // lies over the page's empty foot, within the dialog.
    if (!page_->IsWindow()) return;
    HWND tabs = Item(IDC_VSPTZ_TAB);
    RECT area{};
    ::GetWindowRect(tabs, &area);
    ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    // With an area 500 wide whose bottom is at 400, the status text is 484 wide and runs from 362
    // to 392.
    const int width = area.right - area.left, height = area.bottom - area.top;
    ::SetWindowPos(page_->Hwnd(), HWND_TOP, area.left, area.top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetWindowPos(Item(IDC_VSPTZ_STATUS), HWND_TOP, area.left + kStatusGap, area.bottom - kStatusHeight - kStatusGap,
                   width - 2 * kStatusGap, kStatusHeight, SWP_NOACTIVATE);
}

int CVSPtzDlg::TabCount() const noexcept {
    return IsWindow() ? static_cast<int>(::SendMessageW(Item(IDC_VSPTZ_TAB), TCM_GETITEMCOUNT, 0, 0)) : 0;
}

void CVSPtzDlg::SetServerType(int32_t type) noexcept {
    page_->SetServerType(type);
}

void CVSPtzDlg::SetCameraSetup(int camera, const streamclient::PTZCameraSetup& setup) noexcept {
    if (page_->IsWindow()) page_->SetCameraSetup(camera, setup);
}

void CVSPtzDlg::SetConfigBlock(const streamclient::PTZSettingsBlock& block, bool read) {
    page_->SetConfigBlock(block, read);
}

// Without a window nothing is kept, not even the list, so the caller must fill the tabs after the
// dialog is made.
void CVSPtzDlg::SetCameraTabs(const SetupCameras& cameras) {
    if (!IsWindow()) return;
    HWND tabs = Item(IDC_VSPTZ_TAB);
    ::SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    cameras_ = cameras;
    SetServerType(cameras.serverType);
    const std::wstring word = Look().text ? Look().text(L"IDS_RPB_CAMERA") : std::wstring();
    int position = 0;
    for (int camera : cameras.valid) {
        std::wstring text = CameraTabText(word, camera);
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = text.data();
        // The tab carries its camera index, as positions close up over cameras left out: for {0,
        // 2} the second tab is position 1 but camera 2.
        item.lParam = camera;
        ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(position++), reinterpret_cast<LPARAM>(&item));
    }
    // New tabs can change the height of the tab row and so the display area; the page is laid out
    // again before a camera is shown.
    PlacePanel();
    SelectCameraTab();
}

void CVSPtzDlg::SelectCameraTab() {
    if (!IsWindow()) return;
    HWND tabs = Item(IDC_VSPTZ_TAB);
    const auto selected = ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // With no tab selected the page keeps what it shows; the dialog is still raised without being
    // activated.
    if (selected >= 0 &&
        ::SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item)))
        page_->ShowCameraSetup(static_cast<int>(item.lParam));
    ::SetWindowPos(Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CVSPtzDlg::OnServerConnected() {
    page_->ResetDomeList();
    if (IsWindow()) ::PostMessageW(Hwnd(), WM_VSPTZ_CONNECT_STATE, 1, 0);
}

// The list and the page's records are dropped even without a window, so a later save has no
// cameras to send.
void CVSPtzDlg::OnFillFailed() {
    cameras_ = {};
    page_->ForgetServerRecords();
    if (!IsWindow()) return;
    ::SendMessageW(Item(IDC_VSPTZ_TAB), TCM_DELETEALLITEMS, 0, 0);
    ::PostMessageW(Hwnd(), WM_VSPTZ_CONNECT_STATE, 0, 0);
}

void CVSPtzDlg::OnConnectState(bool connected) {
    const std::wstring text =
        Look().text ? Look().text(connected ? L"IDS_VS_CONNECTED" : L"IDS_CANTCNTSERVER") : std::wstring();
    HWND status = Item(IDC_VSPTZ_STATUS);
    ::SetWindowTextW(status, text.c_str());
    ::EnableWindow(Item(IDC_VSPTZ_SAVE), connected);
    // The page's own save button is set after this, so the connection state has the last word on
    // it.
    if (connected) {
        page_->EnableCheck();
    } else {
        page_->DisableAll();
    }
    ::EnableWindow(page_->Item(IDC_PTZ_SAVE), connected);
    ::ShowWindow(status, connected ? SW_HIDE : SW_SHOW);
}

// Cameras are sent in tab order and the first refusal ends the save; what was sent before it is
// not taken back.
void CVSPtzDlg::OnSave() {
    HWND save = Item(IDC_VSPTZ_SAVE);
    ::EnableWindow(save, FALSE);
    // The port's settings go once for each change along the cameras: the cameras share it.
    streamclient::PTZSerialSettings lastSent{};
    for (int camera : cameras_.valid) {
        const streamclient::PTZCameraSetup setup = page_->GetCameraSetup(camera);
        // Either command refused fails the save: a refused record is not hidden by the port's
        // settings that follow it.
        bool taken = site_.SendCameraSetup(camera, setup);
        // Only the last settings sent are compared. With A just sent, enabled cameras holding A, B
        // and A send B and then A again. A disabled camera sends no port settings and leaves
        // lastSent alone.
        if (taken && setup.enabled && std::memcmp(&setup.serial, &lastSent, sizeof lastSent) != 0) {
            lastSent = setup.serial;
            taken = site_.SendSerialSettings(setup.serial);
        }
        if (!taken) {
            // Save and the page stay disabled until the next connection notice.
            ::PostMessageW(Hwnd(), WM_VSPTZ_CONNECT_STATE, 0, 0);
            return;
        }
    }
    ::EnableWindow(save, TRUE);
}

bool CVSPtzDlg::SendConfigBlock() {
    // A block that was never read is never written over the server's.
    if (!page_->IsConfigBlockRead()) return false;
    // The copy lives only until this call returns.
    const auto block = std::make_unique<streamclient::PTZSettingsBlock>(page_->GetConfigBlock());
    return site_.SendSettingsBlock(*block);
}

void CVSPtzDlg::RefreshPanel() {
    if (!IsWindow()) return;
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
    if (page_->IsWindow()) ::InvalidateRect(page_->Hwnd(), nullptr, TRUE);
}

bool CVSPtzDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_VSPTZ_CONNECT_STATE:
            OnConnectState(wp != 0);
            result = 0;
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            // Other notifications are left unhandled, so the base dialog can still deal with them.
            if (header->idFrom != IDC_VSPTZ_TAB || header->code != static_cast<UINT>(TCN_SELCHANGE)) return false;
            SelectCameraTab();
            result = 0;
            return true;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDC_VSPTZ_SAVE && HIWORD(wp) == BN_CLICKED) {
                OnSave();
                result = 0;
                return true;
            }
            // A child dialog: Enter and Escape end nothing.
            return LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL;
        default:
            return false;
    }
}

}  // namespace ptz
