#include "io/alarm_dialog.h"

#include <utility>

#include "alarm_dialog_ids.h"
#include "win/com.h"
#include "win/dir_dialog.h"

namespace io {

namespace {

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_LIVE_ALARM_NOTIFY"},
    {IDC_ALARM_MOTION, L"IDS_LIVE_MOTION_NOTIFY"},
    {IDC_ALARM_IO, L"IDS_LIVE_IO_NOTIFY"},
    {IDC_ALARM_SOUND, L"IDS_LIVE_ALERT_SOUND"},
    {IDC_ALARM_POPUP, L"IDS_VS_AUTO_POPUP_IE"},
    {IDC_ALARM_SNAPSHOT, L"IDS_LIVE_AUTO_SNAPSHOT"},
    {IDC_ALARM_FOLDER_LABEL, L"IDS_LIVE_FILE_PATH"},
    {IDC_ALARM_BROWSE, L"IDS_LIVE_BROWSER"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

// The snapshot folder is a path: what the edit takes.
constexpr int kFolderChars = MAX_PATH - 1;

std::optional<std::wstring> BrowseWithShell(HWND owner, const std::wstring& current, const std::wstring& caption) {
    win::CDirDialog browser;
    browser.caption = caption;
    if (!current.empty()) browser.initialSelection = current;
    if (!browser.DoBrowse(owner)) return std::nullopt;
    return browser.Path();
}

}  // namespace

void FollowNotifications(AlarmBoxes& b) noexcept {
    if (!b.motion && !b.io) {
        b.sound = b.snapshot = false;
        b.soundEnabled = b.snapshotEnabled = b.popupEnabled = false;
        b.folderEnabled = false;
    } else {
        b.soundEnabled = b.snapshotEnabled = b.popupEnabled = true;
    }
}

void FollowSnapshot(AlarmBoxes& b) noexcept {
    b.folderEnabled = b.snapshotEnabled && b.snapshot;
}

AlarmBoxes BoxesFor(const AlarmChoices& c) noexcept {
    AlarmBoxes b{.motion = c.motionNotify,
                 .io = c.ioNotify,
                 .sound = c.alertSound,
                 .popup = c.autoPopup,
                 .snapshot = c.autoSnapshot};
    FollowNotifications(b);
    FollowSnapshot(b);
    return b;
}

MotionDlg::MotionDlg(Setup setup) : win::Dialog(IDD_ALARM_NOTIFY, kTexts), setup_(std::move(setup)) {
    SetLook(setup_.look);
}

void MotionDlg::Show() {
    if (!IsWindow()) return;
    const AlarmChoices choices = setup_.load ? setup_.load() : AlarmChoices{};
    ShowBoxes(BoxesFor(choices));
    HWND folder = Item(IDC_ALARM_FOLDER);
    ::SendMessageW(folder, EM_LIMITTEXT, kFolderChars, 0);
    ::SetWindowTextW(folder, choices.folder.c_str());
    ::ShowWindow(Hwnd(), SW_SHOW);
    ::SetWindowPos(Hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool MotionDlg::Checked(int id) const {
    return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

AlarmBoxes MotionDlg::ReadBoxes() const {
    auto enabled = [this](int id) { return ::IsWindowEnabled(Item(id)) != FALSE; };
    return {.motion = Checked(IDC_ALARM_MOTION),
            .io = Checked(IDC_ALARM_IO),
            .sound = Checked(IDC_ALARM_SOUND),
            .popup = Checked(IDC_ALARM_POPUP),
            .snapshot = Checked(IDC_ALARM_SNAPSHOT),
            .soundEnabled = enabled(IDC_ALARM_SOUND),
            .popupEnabled = enabled(IDC_ALARM_POPUP),
            .snapshotEnabled = enabled(IDC_ALARM_SNAPSHOT),
            .folderEnabled = enabled(IDC_ALARM_FOLDER)};
}

void MotionDlg::ShowBoxes(const AlarmBoxes& b) {
    auto check = [this](int id, bool on) {
        ::SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    auto enable = [this](int id, bool on) { ::EnableWindow(Item(id), on ? TRUE : FALSE); };
    check(IDC_ALARM_MOTION, b.motion);
    check(IDC_ALARM_IO, b.io);
    check(IDC_ALARM_SOUND, b.sound);
    check(IDC_ALARM_POPUP, b.popup);
    check(IDC_ALARM_SNAPSHOT, b.snapshot);
    enable(IDC_ALARM_SOUND, b.soundEnabled);
    enable(IDC_ALARM_POPUP, b.popupEnabled);
    enable(IDC_ALARM_SNAPSHOT, b.snapshotEnabled);
    enable(IDC_ALARM_FOLDER, b.folderEnabled);
    enable(IDC_ALARM_BROWSE, b.folderEnabled);
}

void MotionDlg::Browse() {
    // Released last: the control, and this dialog with it, may go with that reference.
    auto alive = win::ComPtr<IUnknown>::Attach(setup_.keepAlive ? setup_.keepAlive() : nullptr);
    HWND folder = Item(IDC_ALARM_FOLDER);
    wchar_t text[kFolderChars + 1] = {};
    ::GetWindowTextW(folder, text, kFolderChars + 1);
    std::optional<std::wstring> chosen;
    if (setup_.browse) {
        chosen = setup_.browse(Hwnd(), text);
    } else {
        const std::wstring caption = Look().text ? Look().text(L"IDS_LIVE_FILE_PATH") : std::wstring();
        chosen = BrowseWithShell(Hwnd(), text, caption);
    }
    // The browser is modal: the control may have closed this dialog meanwhile.
    if (chosen && IsWindow()) ::SetWindowTextW(Item(IDC_ALARM_FOLDER), chosen->c_str());
}

void MotionDlg::StoreAndHide() {
    wchar_t folder[kFolderChars + 1] = {};
    ::GetWindowTextW(Item(IDC_ALARM_FOLDER), folder, kFolderChars + 1);
    const AlarmChoices choices{.motionNotify = Checked(IDC_ALARM_MOTION),
                               .ioNotify = Checked(IDC_ALARM_IO),
                               .alertSound = Checked(IDC_ALARM_SOUND),
                               .autoSnapshot = Checked(IDC_ALARM_SNAPSHOT),
                               .autoPopup = Checked(IDC_ALARM_POPUP),
                               .folder = folder};
    ::ShowWindow(Hwnd(), SW_HIDE);
    if (setup_.store) setup_.store(choices);
}

bool MotionDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return win::Dialog::HandleMessage(msg, wp, lp, result);
    result = 0;
    switch (LOWORD(wp)) {
        case IDC_ALARM_MOTION:
        case IDC_ALARM_IO: {
            AlarmBoxes boxes = ReadBoxes();
            FollowNotifications(boxes);
            ShowBoxes(boxes);
            return true;
        }
        case IDC_ALARM_SNAPSHOT: {
            AlarmBoxes boxes = ReadBoxes();
            FollowSnapshot(boxes);
            ShowBoxes(boxes);
            return true;
        }
        case IDC_ALARM_BROWSE:
            Browse();
            return true;
        case IDOK:
            StoreAndHide();
            return true;
        case IDCANCEL:  // also the close box and Escape: the dialog stays for the next showing
            ::ShowWindow(Hwnd(), SW_HIDE);
            return true;
        default:
            return false;
    }
}

}  // namespace io
