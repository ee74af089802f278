#include "media/data_rate_dialog.h"

#include <commctrl.h>

#include "core/private_messages.h"
#include "stream_settings_ids.h"

namespace media {

namespace {

constexpr win::DialogText kTexts[] = {{win::Dialog::kCaption, L"IDS_VS_VIDEO_AUDIO_SETTING"}};

void AddTab(HWND tab, int index, const std::wstring& text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

CDataRateDlg::CDataRateDlg(RatePageSite& site, win::DialogLook look) : win::Dialog(IDD_DATA_RATE, kTexts), site_(site) {
    SetLook(std::move(look));
}

CDataRateDlg::~CDataRateDlg() {
    // The pages go first: their windows are children of this one's tab control.
    audio_.reset();
    video_.reset();
    End(IDCANCEL);
}

bool CDataRateDlg::CreateHidden(HWND owner) {
    return Create(owner);
}

int CDataRateDlg::TabCount() const noexcept {
    return IsWindow() ? static_cast<int>(::SendMessageW(Item(IDC_RATE_TAB), TCM_GETITEMCOUNT, 0, 0)) : 0;
}

void CDataRateDlg::Init(core::DeviceMode mode, RateTab tab) {
    if (!IsWindow()) return;
    mode_ = mode;
    HWND tabs = Item(IDC_RATE_TAB);
    ::SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    if (Look().font) ::SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(Look().font), TRUE);

    if (!audio_) {
        auto page = std::make_unique<CAudioDataRateDlg>(site_, Look());
        if (page->Create(tabs)) audio_ = std::move(page);
    }
    if (!video_) {
        auto page = std::make_unique<CVideoDataRateDlg>(site_, Look());
        if (page->Create(tabs)) video_ = std::move(page);
    }
    if (audio_) audio_->Init(mode);
    if (video_) video_->Init(mode);

    const bool device = mode == core::DeviceMode::Device;
    if (device) {
        AddTab(tabs, 0, site_.Text(L"IDS_LIVE_AUDIO_CONFIG"));
    } else {
        AddTab(tabs, 0, site_.Text(L"IDS_RPB_CAMERA"));
        AddTab(tabs, 1, site_.Text(L"IDS_LIVE_AUDIO_CONFIG"));
    }
    for (win::Dialog* page : {static_cast<win::Dialog*>(audio_.get()), static_cast<win::Dialog*>(video_.get())}) {
        if (!page) continue;
        Place(*page);
        ::ShowWindow(page->Hwnd(), SW_HIDE);
    }
    const int selected = device ? 0 : static_cast<int>(tab);
    ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ShowSelectedPage();
}

void CDataRateDlg::Place(win::Dialog& page) {
    // Below the tab headers: from the first header's left and bottom, less a pixel, to the tab
    // control's client edges, less a pixel.
    HWND tabs = Item(IDC_RATE_TAB);
    RECT header{}, client{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&header));
    ::GetClientRect(tabs, &client);
    const int left = header.left - 1, top = header.bottom - 1;
    ::SetWindowPos(page.Hwnd(), HWND_TOP, left, top, client.right - 1 - left, client.bottom - 1 - top, SWP_NOACTIVATE);
}

void CDataRateDlg::ShowSelectedPage() {
    const auto selected = static_cast<int>(::SendMessageW(Item(IDC_RATE_TAB), TCM_GETCURSEL, 0, 0));
    const bool audio = mode_ == core::DeviceMode::Device || selected == static_cast<int>(RateTab::Audio);
    if (audio_) ::ShowWindow(audio_->Hwnd(), audio ? SW_SHOW : SW_HIDE);
    if (video_) ::ShowWindow(video_->Hwnd(), audio ? SW_HIDE : SW_SHOW);
}

void CDataRateDlg::EnableImageOptions(bool enable) {
    if (video_) video_->EnableImageOptions(enable);
}

void CDataRateDlg::Show() {
    if (!IsWindow()) return;
    if (audio_) audio_->Activate(true);
    if (video_) video_->Activate(true);
    ::ShowWindow(Hwnd(), SW_SHOW);
}

void CDataRateDlg::Hide() {
    if (audio_) audio_->Activate(false);
    if (video_) video_->Activate(false);
    if (IsWindow()) ::ShowWindow(Hwnd(), SW_HIDE);
}

void CDataRateDlg::Forward(win::Dialog* page, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (page && page->IsWindow()) ::SendMessageW(page->Hwnd(), msg, wp, lp);
}

bool CDataRateDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (header->idFrom == IDC_RATE_TAB && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
                ShowSelectedPage();
                result = 0;
                return true;
            }
            return false;
        }
        case WM_COMMAND:
            if (LOWORD(wp) != IDCANCEL && LOWORD(wp) != IDOK) return false;
            Hide();  // the close box and Escape: the window stays for the next showing
            return true;
        case WM_CLOSE:
            Hide();
            return true;
        case WM_AUDIO_CODEC_SELECT:
        case WM_AUDIO_STATE:
            Forward(audio_.get(), msg, wp, lp);
            return true;
        case ombrix::WM_OCX_VIDEO_CODEC_CHANGED:
        case ombrix::WM_OCX_IMAGE_SIZE_CHANGED:
        case WM_VIDEO_OPTIONS:
            Forward(video_.get(), msg, wp, lp);
            return true;
        default:
            return false;
    }
}

}  // namespace media
