#include "config/remote_config_dialog.h"

#include <commctrl.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "config/config_messages.h"
#include "remote_config_ids.h"
#include "win/com.h"

namespace config {

namespace {

using streamclient::InfoCode;

constexpr win::DialogText kTexts[] = {{win::Dialog::kCaption, L"IDS_LIVE_REMOTE_CONFIG"}};

constexpr TabRow kServerTabs[] = {
    {Page::Camera, L"IDS_RPB_CAMERA"}, {Page::Record, L"IDS_LIVE_CAM_RECORD"}, {Page::IO, L"IDS_LIVE_MONITOR"}};
constexpr TabRow kDeviceTabs[] = {{Page::Camera, L"IDS_RPB_CAMERA"},
                                  {Page::Status, L"IDS_RPB_STATUS"},
                                  {Page::Firmware, L"IDS_LIVE_FRAMEWARE_UPDATE"}};
constexpr TabRow kFirmwareTabs[] = {{Page::Firmware, L"IDS_LIVE_FRAMEWARE_UPDATE"}};

// The server's configuration reports: its status (8 bytes), and a change whose word is at 16.
constexpr int32_t kReplyStatus = 0, kReplyServerChange = 1;
constexpr size_t kServerChangeWordAt = 16;

void AddTab(HWND tab, int index, const std::wstring& text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

std::span<const TabRow> TabsOf(int32_t mode, bool cameraTab) noexcept {
    std::span<const TabRow> rows;
    switch (mode) {
        case kServerModeDialog:
            rows = kServerTabs;
            break;
        case kDeviceModeDialog:
            rows = kDeviceTabs;
            break;
        case kFirmwareDialog:
            return kFirmwareTabs;
        default:
            return {};
    }
    return cameraTab ? rows : rows.subspan(1);
}

Page PageOfTab(int32_t mode, bool cameraTab, int selected) noexcept {
    const std::span<const TabRow> rows = TabsOf(mode, cameraTab);
    if (selected < 0 || static_cast<size_t>(selected) >= rows.size()) return Page::None;
    return rows[static_cast<size_t>(selected)].page;
}

RECT PagePlace(const RECT& firstHeader, const RECT& tabClient) noexcept {
    const LONG left = firstHeader.left - 1, top = firstHeader.bottom - 1;
    return {left, top, left + tabClient.right - 1, top + tabClient.bottom - firstHeader.bottom - 1};
}

ConfigRights RightsOf(const streamclient::UserRightsBlock& rights,
                      const streamclient::RightsGuardBlock& guard) noexcept {
    const bool valid =
        guard.first == streamclient::kRightsGuardUntouched && guard.second == streamclient::kRightsGuardUntouched;
    auto has = [&](uint32_t bit) { return valid && (rights.rights & bit) != 0; };
    return {.camera = has(streamclient::kRightCameraSettings),
            .startRecord = has(streamclient::kRightStartRecording),
            .stopRecord = has(streamclient::kRightStopRecording),
            .startSchedule = has(streamclient::kRightStartSchedule),
            .stopSchedule = has(streamclient::kRightStopSchedule)};
}

CRemoteCfgDlg::CRemoteCfgDlg(ConfigSite& site) : win::Dialog(IDD_REMOTE_CONFIG, kTexts), site_(site) {}

CRemoteCfgDlg::~CRemoteCfgDlg() {
    End(IDCANCEL);
}

void CRemoteCfgDlg::SetUserRights(const streamclient::UserRightsBlock& rights) noexcept {
    if (mode_ == kServerModeDialog) rights_ = rights;
}

int32_t CRemoteCfgDlg::ShowRemoteCfgDlg() {
    Open(site_.IsDeviceMode() ? kDeviceModeDialog : kServerModeDialog);
    return 0;
}

int32_t CRemoteCfgDlg::ShowInMode(int32_t mode) {
    Open(mode);
    return 0;
}

void CRemoteCfgDlg::Open(int32_t mode) {
    if (IsWindow()) return;  // one run at a time
    // A closing control, or one without its window, opens nothing its end could not close.
    if (site_.IsClosing() || !::IsWindow(site_.ControlWindow())) return;
    auto alive = win::ComPtr<IUnknown>::Attach(site_.KeepOwnerAlive());
    SetMode(mode);
    rights_ = {};
    if (mode_ == kServerModeDialog) {
        streamclient::UserRightsBlock rights{};
        site_.Query(InfoCode::UserRights, &rights);
        SetUserRights(rights);
    }
    SetLook(site_.Look());
    DoModal(site_.ControlWindow());
}

bool CRemoteCfgDlg::CameraTab() {
    return site_.DisplayMode() == 0;
}

bool CRemoteCfgDlg::OnInitDialog() {
    open_ = true;
    shown_ = Hwnd();
    HWND tabs = Item(IDC_REMOTE_CONFIG_TAB);
    if (Look().font) ::SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(Look().font), TRUE);
    cameraTab_ = CameraTab();
    CreatePages();
    CCamCfgDlg* camera = nullptr;
    CRecordCfgDlg* record = nullptr;
    CIOCfgDlg* io = nullptr;
    CVSStaDlg* status = nullptr;
    {
        auto pages = pages_.Lock();
        camera = pages->camera.get();
        record = pages->record.get();
        io = pages->io.get();
        status = pages->status.get();
    }
    if (mode_ == kServerModeDialog) LoadServerMode(camera, record, io);
    if (mode_ == kDeviceModeDialog) LoadDeviceMode(camera, status);
    ShowSelectedPage();
    return true;
}

void CRemoteCfgDlg::CreatePages() {
    HWND tabs = Item(IDC_REMOTE_CONFIG_TAB);
    ::SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    int index = 0;
    for (const TabRow& row : TabsOf(mode_, cameraTab_))
        AddTab(tabs, index++, site_.Text(row.key));

    // Each page is made outside the lock (its creation runs its initialisation) and handed over
    // under it.
    Pages made;
    if (mode_ == kServerModeDialog || mode_ == kDeviceModeDialog) {
        auto camera = std::make_unique<CCamCfgDlg>(site_);
        camera->SetMode(mode_);
        if (camera->Create(tabs)) made.camera = std::move(camera);
    }
    if (mode_ == kServerModeDialog) {
        auto record = std::make_unique<CRecordCfgDlg>(site_);
        if (record->Create(tabs)) made.record = std::move(record);
        auto io = std::make_unique<CIOCfgDlg>(site_);
        if (io->Create(tabs)) made.io = std::move(io);
    }
    if (mode_ == kDeviceModeDialog) {
        auto status = std::make_unique<CVSStaDlg>(site_);
        if (status->Create(tabs)) made.status = std::move(status);
    }
    if (mode_ == kDeviceModeDialog || mode_ == kFirmwareDialog) {
        auto firmware = std::make_unique<CFramewareUpDlg>(site_);
        if (firmware->Create(tabs)) made.firmware = std::move(firmware);
    }

    RECT header{}, client{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&header));
    ::GetClientRect(tabs, &client);
    const RECT place = PagePlace(header, client);
    for (win::Dialog* page : std::initializer_list<win::Dialog*>{made.camera.get(), made.record.get(), made.io.get(),
                                                                 made.firmware.get(), made.status.get()}) {
        if (!page) continue;
        ::SetWindowPos(page->Hwnd(), nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    *pages_.Lock() = std::move(made);
}

void CRemoteCfgDlg::LoadServerMode(CCamCfgDlg* camera, CRecordCfgDlg* record, CIOCfgDlg* io) {
    guard_ = {streamclient::kRightsGuardUntouched, streamclient::kRightsGuardUntouched};
    site_.Query(InfoCode::RightsGuard, &guard_);
    camera_ = {};
    camera_.camera = static_cast<uint8_t>(site_.CurrentCamera() & 0xFF);
    const bool cameraRead = site_.Query(InfoCode::CameraImage, &camera_);
    record_ = {};
    record_.cameras = 0xFFFF;
    const bool maskRead = site_.Query(InfoCode::RecordMask, &record_);
    monitor_ = {};
    site_.Query(InfoCode::Monitor, monitor_.data());
    schedule_ = {};
    site_.Query(InfoCode::Schedule, schedule_.data());

    const ConfigRights rights = RightsOf(rights_, guard_);
    rightsValid_ =
        guard_.first == streamclient::kRightsGuardUntouched && guard_.second == streamclient::kRightsGuardUntouched;
    if (camera) {
        const auto& a = camera_.attributes;
        if (cameraRead) {
            camera->SetCamera(camera_.camera);
            camera->SetValues(a[0], a[1], a[2], a[3], 0);
        }
        // Values that could not be read are not edited: a change would send them back.
        camera->SetSupported(rights.camera && cameraRead);
    }
    const ConfigSite::ServerEnables enables = site_.LastServerEnables();
    if (record) {
        record->SetMask(record_.cameras, 0);
        // A mask that could not be read is not sent back: the page waits for the server's report.
        if (!maskRead) record->SetMaskUnread();
        record->SetEnable(enables.recording);
        record->SetRights(rights.startRecord, rights.stopRecord);
    }
    if (io) {
        io->SetMonitorState(monitor_[0]);
        io->SetScheduleState(schedule_[0]);
        io->SetMonitorRowEnable(enables.monitoring);
        io->SetScheduleRowEnable(enables.schedule);
        io->SetCaps(rights.startRecord, rights.stopRecord, rights.startSchedule, rights.stopSchedule);
    }
    PostTo(camera, WM_CFG_REFRESH_CAMERA);
    PostTo(record, WM_CFG_REFRESH_RECORD);
    PostTo(io, WM_CFG_REFRESH_IO);
}

void CRemoteCfgDlg::LoadDeviceMode(CCamCfgDlg* camera, CVSStaDlg* status) {
    query16_ = {};
    site_.SendCommand(InfoCode::PageQuery16, &query16_);
    camera_ = {};
    camera_.camera = static_cast<uint8_t>(site_.CurrentCamera() & 0xFF);
    const bool cameraRead = site_.Query(InfoCode::CameraImage, &camera_);
    status_ = {};
    site_.Query(InfoCode::RecordPage, status_.data());
    if (camera && cameraRead) {
        const auto& a = camera_.attributes;
        camera->SetCamera(camera_.camera);
        camera->SetValues(a[0], a[1], a[2], a[3], 0);
    }
    if (status) status->SetStatus(status_);
    // A device answers no support query: its camera page stays read-only.
    uint32_t supported = 0;
    site_.Query(InfoCode::CameraSettingsSupport, &supported);
    if (camera) camera->SetSupported(supported != 0 && cameraRead);
    PostTo(camera, WM_CFG_REFRESH_CAMERA);
    PostTo(status, WM_CFG_REFRESH_STATUS);
}

void CRemoteCfgDlg::ShowSelectedPage() {
    const auto selected = static_cast<int>(::SendMessageW(Item(IDC_REMOTE_CONFIG_TAB), TCM_GETCURSEL, 0, 0));
    const Page shown = PageOfTab(mode_, cameraTab_, selected);
    auto pages = pages_.Lock();
    auto show = [&](win::Dialog* page, Page which) {
        if (page && page->IsWindow()) ::ShowWindow(page->Hwnd(), shown == which ? SW_SHOW : SW_HIDE);
    };
    // Without its tab the camera page stays hidden, and is still loaded.
    if (cameraTab_) show(pages->camera.get(), Page::Camera);
    show(pages->record.get(), Page::Record);
    show(pages->io.get(), Page::IO);
    show(pages->firmware.get(), Page::Firmware);
    show(pages->status.get(), Page::Status);
}

void CRemoteCfgDlg::OnDestroy() {
    shown_ = nullptr;
    if (mode_ == kServerModeDialog) {
        // Lets go of the server's remote configuration.
        uint32_t release[2] = {0, 0};
        site_.SendBlock(InfoCode::ReleaseRemoteConfig, release);
    }
    // The pointers go under the lock; the pages are destroyed after it, in the order camera,
    // recording, I/O, firmware, status (a page's end may still send to the server).
    Pages gone;
    {
        auto pages = pages_.Lock();
        std::swap(gone, *pages);
    }
    // Each window goes before its object, so that the page's own end (the firmware page's stop of
    // an upload, the camera page's kept values) runs while the page is whole.
    auto end = [](auto& page) {
        if (page) page->End(IDCANCEL);
        page.reset();
    };
    end(gone.camera);
    end(gone.record);
    end(gone.io);
    end(gone.firmware);
    end(gone.status);
    open_ = false;
}

void CRemoteCfgDlg::CloseRemoteCfgDlg() noexcept {
    if (!open_ || site_.FixSize() || site_.IsClosing()) return;
    HWND dialog = shown_;
    {
        auto pages = pages_.Lock();
        if (pages->firmware) return;  // an upgrade is not cut off from outside
    }
    if (dialog) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
}

void CRemoteCfgDlg::OnServerStateReport(const io::ServerStateReport& report) noexcept {
    if (!open_) return;
    auto pages = pages_.Lock();
    switch (report.kind) {
        case io::ServerStateReport::Kind::Recording:
            if (pages->record) pages->record->TakeReport(report.cameras0to31, report.cameras32to63, report.enable);
            return;
        case io::ServerStateReport::Kind::Monitoring:
            if (pages->io) pages->io->TakeMonitorReport(report.active, report.enable);
            return;
        case io::ServerStateReport::Kind::Schedule:
            if (pages->io) pages->io->TakeScheduleReport(report.active, report.enable);
            return;
    }
}

void CRemoteCfgDlg::FeedCameraCfgPreview(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    if (!open_) return;
    // Only tried: the presenting thread never waits for the user-interface thread.
    auto pages = pages_.TryLock();
    if (!pages) return;
    CCamCfgDlg* camera = (*pages)->camera.get();
    if (camera && camera->IsWindow() && ::IsWindowVisible(camera->Hwnd())) camera->DrawPreview(header, pixels);
}

void CRemoteCfgDlg::OnRemoteConfigData(const streamclient::RemoteConfigReply& reply) noexcept {
    if (!reply.payload) return;
    const auto* payload = static_cast<const uint8_t*>(reply.payload);
    switch (reply.kind) {
        case kReplyStatus: {
            auto pages = pages_.Lock();
            CVSStaDlg* status = pages->status.get();
            if (!status) return;  // a report while no status page is open is dropped
            ServerStatusBlock block{};
            std::memcpy(block.data(), payload, block.size());
            status->SetStatus(block);
            PostTo(status, WM_CFG_REFRESH_STATUS);
            return;
        }
        case kReplyServerChange: {
            uint32_t word = 0;
            std::memcpy(&word, payload + kServerChangeWordAt, sizeof(word));
            site_.PostServerChange(word);
            return;
        }
        default:
            return;
    }
}

void CRemoteCfgDlg::SetVideoPresent(bool present) noexcept {
    if (!open_) return;
    auto pages = pages_.Lock();
    CCamCfgDlg* camera = pages->camera.get();
    if (camera && camera->SetVideoPresent(present)) PostTo(camera, WM_CFG_REFRESH_CAMERA);
}

void CRemoteCfgDlg::PostTo(win::Dialog* page, UINT msg) noexcept {
    if (page && page->IsWindow()) ::PostMessageW(page->Hwnd(), msg, 0, 0);
}

bool CRemoteCfgDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (header->idFrom == IDC_REMOTE_CONFIG_TAB && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
                ShowSelectedPage();
                result = 0;
                return true;
            }
            return false;
        }
        case WM_COMMAND:
            // Enter presses nothing; Escape, the close box and the pages' Close end the run.
            return LOWORD(wp) == IDOK;
        case WM_DESTROY:
            OnDestroy();
            return false;
        default:
            return false;
    }
}

}  // namespace config
