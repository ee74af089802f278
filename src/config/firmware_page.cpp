#include "config/firmware_page.h"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "config/config_messages.h"
#include "firmware_page_ids.h"
#include "platform/firmware_upgrade.h"
#include "win/handle.h"
#include "win/text.h"

namespace config {

namespace {

using streamclient::FirmwareStatus;

// The product id of each device type's firmware images.
struct ProductRow {
    int32_t deviceType;
    int32_t productId;
};
constexpr ProductRow kProducts[] = {
    {0, 21334},  {1, 21060},  {45, 12878}, {4001, 20556}, {4002, 500}, {4003, 504}, {4004, 503}, {4005, 507},
    {4006, 505}, {4010, 505}, {4011, 505}, {4007, 506},   {4008, 510}, {4012, 513}, {4300, 550},
};

constexpr win::DialogText kTexts[] = {
    {IDC_FW_BROWSE, L"IDS_LIVE_BROWSER"},       {IDC_FW_UPGRADE, L"IDS_VS_UPGRADE"},
    {IDC_FW_CANCEL, L"IDS_BUTTON_CANCEL"},      {IDC_FW_VERSION_LABEL, L"IDS_LIVE_VERSION_INFO"},
    {IDC_FW_FILE_LABEL, L"IDS_LIVE_FILE_INFO"},
};

constexpr wchar_t kNoFileText[] = L"- - - -";

int32_t Word(const uint8_t* p) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The usual text cuts: a negative count is 0, a count beyond the text takes all of it.
std::wstring Left(const std::wstring& s, ptrdiff_t n) {
    return s.substr(0, static_cast<size_t>(std::clamp<ptrdiff_t>(n, 0, static_cast<ptrdiff_t>(s.size()))));
}
std::wstring Right(const std::wstring& s, ptrdiff_t n) {
    const size_t count = static_cast<size_t>(std::clamp<ptrdiff_t>(n, 0, static_cast<ptrdiff_t>(s.size())));
    return s.substr(s.size() - count);
}
std::wstring Mid(const std::wstring& s, size_t first, size_t n) {
    return first >= s.size() ? std::wstring() : s.substr(first, n);
}

}  // namespace

std::optional<int32_t> ExpectedProductId(int32_t deviceType) noexcept {
    for (const ProductRow& row : kProducts)
        if (row.deviceType == deviceType) return row.productId;
    return std::nullopt;
}

std::optional<FirmwareImageHeader> ReadFirmwareHeader(const std::wstring& path) {
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::array<uint8_t, kFirmwareHeaderBytes> head{};
    DWORD read = 0;
    if (!::ReadFile(file.Get(), head.data(), static_cast<DWORD>(head.size()), &read, nullptr) || read < head.size())
        return std::nullopt;
    return FirmwareImageHeader{Word(&head[0]), Word(&head[8]), Word(&head[16])};
}

std::wstring FormatVersion(int32_t version) {
    const std::wstring digits = std::to_wstring(version);
    const auto size = static_cast<ptrdiff_t>(digits.size());
    const std::wstring date = Right(digits, 6);
    const std::wstring release = Left(digits, size - 6);
    const std::wstring minor = Right(release, 2);
    const std::wstring major = Left(release, static_cast<ptrdiff_t>(release.size()) - 2);
    return L"v" + major + L"." + minor + L" 20" + Left(date, 2) + L"-" + Mid(date, 2, 2) + L"-" + Right(date, 2);
}

bool FitsRequestPath(const std::wstring& path) {
    const std::string ansi = win::ToAnsi(path);
    return ansi.size() < sizeof(streamclient::FirmwareUpgradeRequest::path) && win::FromAnsi(ansi) == path;
}

std::optional<int> BytesBarPosition(uint32_t sent, uint32_t total) noexcept {
    if (total == 0) return std::nullopt;
    const float share = static_cast<float>(sent) / static_cast<float>(total) * 100.0f;
    // The whole image is the full bar; a report beyond the total shows no more than that.
    return std::clamp(static_cast<int>(share), 0, 100);
}

CFramewareUpDlg::CFramewareUpDlg(ConfigSite& site) : Dialog(IDD_FIRMWARE_PAGE, kTexts), site_(site) {
    // The template holds a bar: its class is there whatever the process has shown before.
    win::KRProgressCtrl::RegisterClass();
    SetLook(site_.Look());
}

void CFramewareUpDlg::BindControls() {
    bar_.Subclass(Item(IDC_FW_BAR));
}

bool CFramewareUpDlg::OnInitDialog() {
    site_.SetFirmwarePageOpen(true);
    bar_.SetText(std::wstring_view());
    bar_.SetRange(0, 100);
    return true;
}

bool CFramewareUpDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDC_FW_BROWSE:
                    OnBrowse();
                    return true;
                case IDC_FW_UPGRADE:
                    OnUpgrade();
                    return true;
                case IDC_FW_CANCEL:
                case IDCANCEL:  // Escape in the page
                    OnCancel();
                    return true;
                case IDOK:  // Enter in the page: the page stays
                    return true;
                default:
                    return false;
            }
        case WM_DESTROY:
            OnDestroy();
            return false;
        case WM_FW_UPGRADE_STATUS:
            OnUpgradeStatus(wp, lp);
            result = 0;
            return true;
        case WM_FW_UPGRADE_PROGRESS:
            OnUpgradeProgress(lp);
            result = 0;
            return true;
        default:
            return Dialog::HandleMessage(msg, wp, lp, result);
    }
}

void CFramewareUpDlg::OnBrowse() {
    if (site_.PlayState() == 0 || !browseReady_) return;
    browseReady_ = false;
    wchar_t file[MAX_PATH] = L"streamhub.img";
    wchar_t name[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Hwnd();
    ofn.lpstrFilter = L"Frameware Files(*.img)\0*.img\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = name;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.lpstrDefExt = L"img";
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // The page may be closed, and its object gone, while a modal box runs: after one, only this copy
    // of the handle is looked at until it shows the page is still there.
    const HWND page = Hwnd();
    const bool chosen = ::GetOpenFileNameW(&ofn) != FALSE;
    if (!::IsWindow(page)) return;
    if (chosen) {
        ClearLines();
        path_ = file;
        fileName_ = name;
        CheckFirmwareFile(path_, fileName_);
        if (!::IsWindow(page)) return;
    }
    browseReady_ = true;
}

bool CFramewareUpDlg::CheckFirmwareFile(const std::wstring& path, const std::wstring& fileName) {
    const std::optional<FirmwareImageHeader> header = ReadFirmwareHeader(path);
    const std::optional<int32_t> expected = ExpectedProductId(site_.DeviceType());
    if (!header || (expected && header->productId != *expected) || !FitsRequestPath(path)) {
        OnFileError();
        return false;
    }
    path_ = path;
    fileName_ = fileName;
    ::SetDlgItemTextW(Hwnd(), IDC_FW_VERSION, FormatVersion(header->version).c_str());
    ::SetDlgItemTextW(Hwnd(), IDC_FW_FILE, fileName.c_str());
    Enable(IDC_FW_UPGRADE, true);
    return true;
}

void CFramewareUpDlg::OnFileError() {
    ::SetDlgItemTextW(Hwnd(), IDC_FW_VERSION, kNoFileText);
    ::SetDlgItemTextW(Hwnd(), IDC_FW_FILE, kNoFileText);
    Enable(IDC_FW_UPGRADE, false);
    Enable(IDC_FW_CANCEL, false);
    ClearLines();
    // Nothing chosen stays: Update can only send a file that passed this check.
    path_.clear();
    fileName_.clear();
    site_.ShowMessage(Hwnd(), L"IDS_FRAMEWARE_FILE_ERROR", MB_OK);
}

void CFramewareUpDlg::OnUpgrade() {
    if (path_.empty()) return;
    site_.DisconnectStep();
    const HWND page = Hwnd();  // see OnBrowse
    const int answer = site_.ShowMessage(page, L"IDS_FIRMWARE_WARNING", MB_YESNO | MB_ICONINFORMATION);
    if (!::IsWindow(page)) return;  // closed under its question: nothing starts
    if (answer != IDYES) {
        Enable(IDC_FW_CANCEL, false);
        return;
    }
    // The file may have been changed since it was chosen: only an image that passes now is sent.
    const std::wstring path = path_, fileName = fileName_;
    if (!CheckFirmwareFile(path, fileName)) return;  // its error box may close the page too
    upgrading_ = true;
    site_.SetUpgradeInProgress(true);

    streamclient::FirmwareUpgradeRequest request{};
    win::CopyAnsi(site_.ResolvedHost(), request.host);
    win::CopyAnsi(path_, request.path);
    win::CopyAnsi(fileName_, request.fileName);
    request.commandPort = site_.CommandPort();
    request.window = Hwnd();
    win::CopyAnsi(site_.DecodedUser(), request.user);
    std::wstring password = site_.DecodedPassword();
    win::CopyAnsi(password, request.password);
    ::SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));

    ClearLines();
    // Once started, the outcome comes as status lines.
    const bool started = site_.SendBlock(streamclient::InfoCode::FirmwareUpgradeStart, &request);
    // The library has taken what it needs: the password does not stay in memory.
    ::SecureZeroMemory(&request, sizeof request);
    if (!started) {
        // No upload runs: no line would ever come to end it.
        AppendText(L"IDS_VS_FIRMWARE_UPGRADE_FAILE");
        upgrading_ = false;
        site_.SetUpgradeInProgress(false);
        Enable(IDC_FW_UPGRADE, true);
        Enable(IDC_FW_CANCEL, false);
        return;
    }
    Enable(IDC_FW_UPGRADE, false);
    Enable(IDC_FW_CANCEL, true);
}

void CFramewareUpDlg::OnCancel() {
    if (!upgrading_) return;
    const HWND page = Hwnd();  // see OnBrowse
    const int answer = site_.ShowMessage(page, L"IDS_FIRMWARE_WARNING_DISCONNECT", MB_YESNO | MB_ICONINFORMATION);
    // A page closed under its question has already stopped the upgrade and cleared the flags.
    if (!::IsWindow(page) || answer != IDYES) return;
    upgrading_ = false;
    site_.SetUpgradeInProgress(false);
    site_.StopFirmwareUpgrade();
    Enable(IDC_FW_UPGRADE, true);
    Enable(IDC_FW_CANCEL, false);
    ClearLines();
}

void CFramewareUpDlg::OnDestroy() {
    site_.SetFirmwarePageOpen(false);
    site_.StopFirmwareUpgrade();
    // The upgrade has just been stopped: the control goes back to following the server's notices.
    if (upgrading_) site_.SetUpgradeInProgress(false);
    upgrading_ = false;
}

void CFramewareUpDlg::OnUpgradeProgress(LPARAM lp) {
    const int step = static_cast<int>(lp / 1000);
    const int percent = static_cast<int>(lp % 1000);
    wchar_t line[256];
    std::swprintf(line, std::size(line), L"%ls Step(%d): %% %d", site_.Text(L"IDS_VS_FIRM_UPDATING").c_str(), step,
                  percent);
    AppendLine(line);
    bar_.SetPos(std::clamp(step, 0, 5) * 20);
}

void CFramewareUpDlg::OnUpgradeStatus(WPARAM code, LPARAM lp) {
    switch (static_cast<FirmwareStatus>(code)) {
        case FirmwareStatus::CannotConnect:
            AppendText(L"IDS_CANTCNTSERVER");
            break;
        case FirmwareStatus::Uploading:
            AppendText(L"IDS_VS_UPLOAD_FILES");
            break;
        case FirmwareStatus::OpenFileError:
            AppendLine(L"Open file Error");
            break;
        case FirmwareStatus::MemoryError:
            AppendLine(L"Create MEM Error");
            break;
        case FirmwareStatus::ServerClosed:
            if (upgrading_) AppendText(L"IDS_SERVERCLOSE");
            break;
        case FirmwareStatus::BytesSent:
            if (const std::optional<int> position = BytesBarPosition(static_cast<uint32_t>(lp), total_))
                bar_.SetPos(*position);
            break;
        case FirmwareStatus::Finished:
            ClearLines();
            AppendText(L"IDS_VS_FIRM_UPDATE_FINISHED");
            AppendText(L"IDS_VS_PLS_RE_CONNECT");
            bar_.SetPos(100);
            upgrading_ = false;
            site_.SetUpgradeInProgress(false);
            break;
        case FirmwareStatus::Total:
            bar_.SetRange(0, 100);
            bar_.SetPos(0);
            total_ = static_cast<uint32_t>(lp);
            break;
        case FirmwareStatus::FormatError:
            AppendLine(L"File format error!!");
            site_.SetUpgradeInProgress(false);
            break;
        case FirmwareStatus::LoginRefused:
            AppendText(L"IDS_PWDERROR");
            break;
        case FirmwareStatus::Failed:
            AppendText(L"IDS_VS_FIRMWARE_UPGRADE_FAILE");
            site_.SetUpgradeInProgress(false);
            break;
        case FirmwareStatus::Disconnected:
            AppendText(L"IDS_VS_NETWORK_DISCONNECT");
            site_.SetUpgradeInProgress(false);
            break;
        default:
            break;
    }
}

void CFramewareUpDlg::AppendLine(const std::wstring& line) {
    HWND list = Item(IDC_FW_STATUS_LIST);
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count < 0) return;
    ::SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(line.c_str()));
    ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(count), 0);  // the newest line stays in view
}

void CFramewareUpDlg::ClearLines() {
    ::SendMessageW(Item(IDC_FW_STATUS_LIST), LB_RESETCONTENT, 0, 0);
}

}  // namespace config
