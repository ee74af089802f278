#include "config/io_page.h"

#include "config/config_messages.h"
#include "config/server_record.h"
#include "record_pages_ids.h"

namespace config {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_IO_PAGE_MONITOR, L"IDS_LIVE_ENABLE_IO_MONITOR"},
    {IDC_IO_PAGE_MONITOR_SEND, L"IDS_LIVE_SEND"},
    {IDC_IO_PAGE_SCHEDULE, L"IDS_LIVE_ENABLE_SCHEDULE"},
    {IDC_IO_PAGE_SCHEDULE_SEND, L"IDS_LIVE_SEND"},
};

constexpr wchar_t kMonitorRefused[] = L"IDS_VS_HDD_FULL";
constexpr wchar_t kScheduleRefused[] = L"IDS_VS_CANT_START_SCHEDULE";

}  // namespace

CIOCfgDlg::CIOCfgDlg(ConfigSite& site) : win::Dialog(IDD_IO_PAGE, kTexts), site_(site) {
    SetLook(site_.Look());
}

void CIOCfgDlg::TakeMonitorReport(bool active, int32_t rowEnable) noexcept {
    monitorOn_ = active;
    monitorRow_ = rowEnable;
    if (IsWindow()) ::PostMessageW(Hwnd(), WM_CFG_REFRESH_IO, 0, 0);
}

void CIOCfgDlg::TakeScheduleReport(bool active, int32_t rowEnable) noexcept {
    scheduleOn_ = active;
    scheduleRow_ = rowEnable;
    if (IsWindow()) ::PostMessageW(Hwnd(), WM_CFG_REFRESH_IO, 0, 0);
}

bool CIOCfgDlg::OnInitDialog() {
    Refresh();
    return true;
}

bool CIOCfgDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg == WM_CFG_REFRESH_IO) {
        Refresh();
        result = 0;
        return true;
    }
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
    switch (LOWORD(wp)) {
        case IDC_IO_PAGE_MONITOR_SEND:
            OnSendMonitor();
            return true;
        case IDC_IO_PAGE_SCHEDULE_SEND:
            OnSendSchedule();
            return true;
        case IDC_IO_PAGE_MONITOR:
        case IDC_IO_PAGE_SCHEDULE:
            return true;  // the box ticks itself; it is sent with its button
        case IDOK:
        case IDCANCEL:
            return true;  // Enter and Escape neither send nor close the page
        default:
            return false;
    }
}

void CIOCfgDlg::Refresh() {
    ::CheckDlgButton(Hwnd(), IDC_IO_PAGE_MONITOR, monitorOn_ ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(Hwnd(), IDC_IO_PAGE_SCHEDULE, scheduleOn_ ? BST_CHECKED : BST_UNCHECKED);
    EnableMonitorRow();
    EnableScheduleRow();
}

void CIOCfgDlg::EnableMonitorRow() {
    const bool on = SwitchEnabled(monitorRow_, startMonitor_, stopMonitor_, Checked(IDC_IO_PAGE_MONITOR));
    ::EnableWindow(Item(IDC_IO_PAGE_MONITOR), on);
    ::EnableWindow(Item(IDC_IO_PAGE_MONITOR_SEND), on);
}

void CIOCfgDlg::EnableScheduleRow() {
    const bool on = SwitchEnabled(scheduleRow_, startSchedule_, stopSchedule_, Checked(IDC_IO_PAGE_SCHEDULE));
    ::EnableWindow(Item(IDC_IO_PAGE_SCHEDULE), on);
    ::EnableWindow(Item(IDC_IO_PAGE_SCHEDULE_SEND), on);
}

void CIOCfgDlg::OnSendMonitor() {
    monitorOn_ = Checked(IDC_IO_PAGE_MONITOR);
    scheduleOn_ = Checked(IDC_IO_PAGE_SCHEDULE);
    const bool start = monitorOn_;
    uint8_t value = start ? kSwitchStart : kSwitchStop;
    if (!site_.SendBlock(streamclient::InfoCode::SetMonitor, &value) && start) {
        // The message box may let the dialog close and its pages go: only the handle's copy is read.
        const HWND page = Hwnd();
        site_.ShowMessage(page, kMonitorRefused, MB_ICONINFORMATION);
        if (!::IsWindow(page)) return;
        monitorOn_ = false;  // the box keeps its tick until the next refresh
    }
    EnableMonitorRow();
}

void CIOCfgDlg::OnSendSchedule() {
    monitorOn_ = Checked(IDC_IO_PAGE_MONITOR);
    scheduleOn_ = Checked(IDC_IO_PAGE_SCHEDULE);
    uint8_t value = scheduleOn_ ? kSwitchStart : kSwitchStop;
    if (!site_.SendBlock(streamclient::InfoCode::SetSchedule, &value)) {
        const HWND page = Hwnd();  // as in OnSendMonitor
        site_.ShowMessage(page, kScheduleRefused, MB_ICONINFORMATION);
        if (!::IsWindow(page)) return;
    }
    EnableScheduleRow();
}

}  // namespace config
