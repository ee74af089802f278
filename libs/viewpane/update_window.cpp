#include "viewpane/update_window.h"

#include <algorithm>
#include <cstring>

#include "viewpane/placement.h"
#include "viewpane/resource_ids.h"
#include "win/text.h"

namespace viewpane {

namespace {

using updater::UpdatePhase;
using updater::UpdateState;

template <std::size_t N>
std::wstring Text(const char (&field)[N]) {
    return win::FromAnsi(std::span<const char>(field, strnlen(field, N)));
}

std::wstring Bytes(std::uint32_t bytes) {
    wchar_t text[32];
    if (bytes >= 1024 * 1024)
        std::swprintf(text, 32, L"%.1f MB", bytes / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::swprintf(text, 32, L"%u KB", (bytes + 1023) / 1024);
    else
        std::swprintf(text, 32, L"%u bytes", bytes);
    return text;
}

}  // namespace

std::wstring UpdateServerText(const UpdateView& view) {
    if (!view.serverKnown || view.server.empty()) return L"Update server: none named";
    return L"Update server: " + view.server + (view.pageServer ? L" (this page's)" : L"");
}

std::wstring UpdateReportText(const updater::UpdateReport& r) {
    const std::wstring detail = Text(r.detail);
    const std::wstring version = std::to_wstring(r.version);
    switch (r.state) {
        case UpdateState::UpToDate:
            return L"This installation is up to date.";
        case UpdateState::Available:
            return L"Version " + version + L" is available: " + std::to_wstring(r.fileCount) +
                   (r.fileCount == 1 ? L" file, " : L" files, ") + Bytes(r.totalBytes) + L".";
        case UpdateState::Applied:
            return L"Version " + version + L" is installed (" + std::to_wstring(r.installed) +
                   L" files). It takes effect when the page is opened again.";
        case UpdateState::Unreachable:
            return L"The update server " + detail + L" could not be reached, or refused the login.";
        case UpdateState::BadManifest:
            return L"The update server offers no readable update.";
        case UpdateState::BadSignature:
            return L"The update's signature does not verify. Nothing was installed.";
        case UpdateState::NoKey:
            return L"This installation has no key to verify updates with. Nothing was installed.";
        case UpdateState::OtherProduct:
            return L"The update server offers an update for another product (" + detail + L").";
        case UpdateState::UnsafePath:
            return L"The update names a file outside the install folder (" + detail + L"). Nothing was installed.";
        case UpdateState::BadDownload:
            return L"A file of the update arrived damaged (" + detail + L"). Nothing was installed.";
        case UpdateState::WriteFailed:
            return L"A file could not be put in place (" + detail + L"). Nothing was changed.";
        case UpdateState::Stopped:
            return L"Stopped.";
        case UpdateState::NothingChecked:
            return L"Check for an update first.";
    }
    return L"";
}

std::wstring UpdateProgressText(const updater::UpdateProgress& p) {
    switch (p.phase) {
        case UpdatePhase::Checking:
            return L"Checking for an update...";
        case UpdatePhase::Downloading:
            return L"Downloading file " + std::to_wstring(std::min(p.file + 1, std::max(p.fileCount, 1))) + L" of " +
                   std::to_wstring(p.fileCount) + L": " + Bytes(p.doneBytes) + L" of " + Bytes(p.totalBytes);
        case UpdatePhase::Verifying:
            return L"Verifying file " + std::to_wstring(p.file + 1) + L" of " + std::to_wstring(p.fileCount) + L"...";
        case UpdatePhase::Installing:
            return L"Installing...";
    }
    return L"";
}

int UpdateProgressPercent(const updater::UpdateProgress& p) noexcept {
    if (p.totalBytes == 0) return 0;
    const std::uint64_t done = std::min(p.doneBytes, p.totalBytes);
    return static_cast<int>(done * 100 / p.totalBytes);
}

UpdateWindow::UpdateWindow(Handler handler) : win::Dialog(IDD_VIEWPANE_UPDATE), handler_(std::move(handler)) {}

bool UpdateWindow::Open(HWND anchor, const UpdateView& view) {
    view_ = view;
    if (!IsWindow()) {
        win::KRProgressCtrl::RegisterClass();
        HWND owner = ::GetAncestor(anchor, GA_ROOT);
        if (!Create(owner ? owner : anchor)) return false;
        PlaceBeside(Hwnd(), anchor);
    }
    Show(view);
    ::ShowWindow(Hwnd(), SW_SHOW);
    ::SetForegroundWindow(Hwnd());
    return true;
}

void UpdateWindow::BindControls() {
    bar_.Subclass(Item(IDC_UP_PROGRESS));
}

bool UpdateWindow::OnInitDialog() {
    bar_.SetRange(0, 100);
    Show(view_);
    return true;
}

void UpdateWindow::Show(const UpdateView& view) {
    view_ = view;
    if (!IsWindow()) return;
    ::SetDlgItemTextW(Hwnd(), IDC_UP_SERVER, UpdateServerText(view).c_str());
    std::wstring status = L"Press Check to ask the update server for a newer version.";
    int percent = 0;
    // The latest of the two: a report ends the progress before it.
    if (view.busy && view.progress) {
        status = UpdateProgressText(*view.progress);
        percent = UpdateProgressPercent(*view.progress);
    } else if (view.busy) {
        status = L"Asking the update server...";
    } else if (view.report) {
        status = UpdateReportText(*view.report);
        percent = view.report->state == UpdateState::Applied ? 100 : 0;
    } else if (view.refused) {
        status = L"The online update is not available: its library is missing.";
    }
    ::SetDlgItemTextW(Hwnd(), IDC_UP_STATUS, status.c_str());
    bar_.SetPos(percent);
    const bool available = !view.busy && view.report && view.report->state == UpdateState::Available;
    ::EnableWindow(Item(IDC_UP_CHECK), view.serverKnown && !view.server.empty() && !view.busy);
    ::EnableWindow(Item(IDC_UP_START), available);
    ::EnableWindow(Item(IDC_UP_STOP), view.busy);
}

bool UpdateWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
    switch (LOWORD(wp)) {
        case IDC_UP_CHECK:
            handler_(UpdateAction::Check);
            return true;
        case IDC_UP_START:
            handler_(UpdateAction::Start);
            return true;
        case IDC_UP_STOP:
            handler_(UpdateAction::Stop);
            return true;
        default:
            return false;  // IDCANCEL: the base destroys the window; the object stays
    }
}

}  // namespace viewpane
