#include "media/volume_popup.h"

#include <utility>

#include "core/private_messages.h"
#include "media_ids.h"
#include "win/window.h"

namespace media {

namespace {

constexpr win::DialogText kTexts[] = {{IDC_VOLUME_ENABLE, L"IDS_ENABLE"}};

// The icons are the module's shared ones: the system keeps them, nothing frees them.
HICON LoadIconOfSize(int id, int metricX, int metricY) {
    return static_cast<HICON>(::LoadImageW(win::ThisModule(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                           ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY), LR_SHARED));
}

}  // namespace

CVolumnDlg::CVolumnDlg(Setup setup) : win::Dialog(IDD_VOLUME, kTexts), setup_(std::move(setup)) {
    SetLook(setup_.look);
}

bool CVolumnDlg::CreateHidden(HWND control) {
    return Create(control);
}

bool CVolumnDlg::OnInitDialog() {
    ::EnableWindow(Item(IDC_VOLUME_SETTINGS), setup_.openAudioSettings ? TRUE : FALSE);
    return true;
}

void CVolumnDlg::ShowFor(core::DeviceMode mode, AudioDirection type, bool available, bool on, POINT at) {
    if (!IsWindow()) return;
    mode_ = mode;
    type_ = type;
    const bool speaker = type == AudioDirection::Speaker;
    if (setup_.look.text) {
        std::wstring title = setup_.look.text(speaker ? L"IDS_MV_SPEAKER" : L"IDS_MV_MICROPHONE");
        ::SetWindowTextW(Hwnd(), title.c_str());
    }
    const int icon = speaker ? IDI_SPEAKER : IDI_MICROPHONE;
    ::SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIconOfSize(icon, SM_CXICON, SM_CYICON)));
    ::SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(LoadIconOfSize(icon, SM_CXSMICON, SM_CYSMICON)));

    HWND enable = Item(IDC_VOLUME_ENABLE);
    ::EnableWindow(enable, available ? TRUE : FALSE);
    ::SendMessageW(enable, BM_SETCHECK, available && on ? BST_CHECKED : BST_UNCHECKED, 0);

    ::SetWindowPos(Hwnd(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(Hwnd(), SW_SHOW);
}

void CVolumnDlg::Hide() noexcept {
    if (IsWindow()) ::ShowWindow(Hwnd(), SW_HIDE);
}

void CVolumnDlg::OnEnableClicked() {
    const bool checked = ::SendMessageW(Item(IDC_VOLUME_ENABLE), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (HWND control = setup_.control ? setup_.control() : nullptr)
        ::PostMessageW(control, ombrix::WM_OCX_AUDIO_SWITCH, static_cast<WPARAM>(type_), checked ? 1 : 0);
}

bool CVolumnDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            switch (LOWORD(wp)) {
                case IDC_VOLUME_ENABLE:
                    OnEnableClicked();
                    return true;
                case IDC_VOLUME_SETTINGS:
                    // The stream-settings window hides the popup as it opens; it is hidden here
                    // first, so that it goes even when the window can't be shown.
                    Hide();
                    if (setup_.openAudioSettings) setup_.openAudioSettings();
                    return true;
                case IDCANCEL:  // the close box and Escape: the popup stays for the next showing
                    Hide();
                    return true;
                default:
                    return false;
            }
        case WM_AUDIO_STATE:
            if (static_cast<AudioDirection>(wp) == type_)
                ::SendMessageW(Item(IDC_VOLUME_ENABLE), BM_SETCHECK, lp ? BST_CHECKED : BST_UNCHECKED, 0);
            result = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace media
