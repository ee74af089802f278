#include "config/camera_page.h"

#include <commctrl.h>

#include <iterator>
#include <string>

#include "config/config_messages.h"
#include "config/page_close.h"
#include "remote_config_ids.h"
#include "win/gdi.h"

namespace config {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_CAM_BRIGHTNESS_LABEL, L"IDS_LIVE_CONFIG_BRIGHTNESS"},
    {IDC_CAM_CONTRAST_LABEL, L"IDS_LIVE_CONFIG_CONTRAST"},
    {IDC_CAM_SATURATION_LABEL, L"IDS_LIVE_CONFIG_SATURATION"},
    {IDC_CAM_HUE_LABEL, L"IDS_LIVE_CONFIG_HUE"},
    {IDC_CAM_SEND, L"IDS_LIVE_SEND"},
    {IDC_CAM_CLOSE, L"IDS_MV_CLOSE"},
    {IDC_CAM_DEFAULT, L"IDS_HOST_DEFAULT"},
    {IDC_CAM_APPLY, L"IDS_VS_APPLY"},
};

// The sliders and their value texts, in the block's order.
constexpr int kSliders[] = {IDC_CAM_BRIGHTNESS, IDC_CAM_CONTRAST, IDC_CAM_SATURATION, IDC_CAM_HUE};
constexpr int kValueTexts[] = {IDC_CAM_BRIGHTNESS_VALUE, IDC_CAM_CONTRAST_VALUE, IDC_CAM_SATURATION_VALUE,
                               IDC_CAM_HUE_VALUE};

uint8_t ValueByte(int32_t value) noexcept {
    return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

streamclient::CameraImageBlock CameraBlock(int32_t camera, const CameraValues& values, CameraRequest request) noexcept {
    streamclient::CameraImageBlock block{};
    block.camera = static_cast<uint8_t>(camera & 0xFF);
    if (request == CameraRequest::Set)
        for (size_t i = 0; i < values.size(); ++i)
            block.attributes[i] = ValueByte(values[i]);
    block.reserved = static_cast<uint8_t>(request);
    return block;
}

std::optional<CameraPageEnabling> CameraEnabling(int32_t mode, bool supported, bool videoPresent) noexcept {
    const bool enabled = supported && videoPresent;
    switch (static_cast<CameraPageMode>(mode)) {
        case CameraPageMode::Send:
            return CameraPageEnabling{enabled, false, false};
        case CameraPageMode::Save:
            return CameraPageEnabling{enabled, true, enabled};
    }
    return std::nullopt;
}

bool CameraValuesValid(const streamclient::CameraImageBlock& block) noexcept {
    for (uint8_t value : block.attributes)
        if (value < kCameraValueMin) return false;
    return true;
}

bool AdjustCameraAttribute(ConfigSite& site, int16_t iCmd, int32_t value) {
    if (site.ServerVersion() < kCameraAttributeVersion || !site.HasCameraSettingsRight()) return false;
    if (value < kCameraValueMin || value > kCameraValueMax) return false;
    const int32_t camera = site.CurrentCamera();
    if (camera < 0 || camera >= kCameraImageCameras) return false;  // -1 would go out as camera 255
    streamclient::CameraImageBlock block{};
    block.camera = static_cast<uint8_t>(camera);
    // The other attributes go back as the camera has them: unread, nothing is sent.
    if (!site.Query(streamclient::InfoCode::CameraImage, &block) || !CameraValuesValid(block)) return false;
    block.reserved = static_cast<uint8_t>(CameraRequest::Set);
    if (iCmd >= 0 && static_cast<size_t>(iCmd) < std::size(block.attributes))
        block.attributes[static_cast<size_t>(iCmd)] = ValueByte(value);
    return site.SendBlock(streamclient::InfoCode::SetCameraImage, &block);
}

CCamCfgDlg::CCamCfgDlg(ConfigSite& site) : win::Dialog(IDD_CAMERA_PAGE, kTexts), site_(site) {
    current_.fill(kCameraValueStart);
    saved_.fill(kCameraValueStart);
    SetLook(site_.Look());
}

CCamCfgDlg::~CCamCfgDlg() {
    End(IDCANCEL);
}

void CCamCfgDlg::SetValues(int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue, int32_t) noexcept {
    current_ = {brightness, contrast, saturation, hue};
    saved_ = current_;
    loaded_ = true;
    for (int32_t value : current_)
        loaded_ = loaded_ && value >= kCameraValueMin && value <= kCameraValueMax;
}

bool CCamCfgDlg::OnInitDialog() {
    drawDib_.Reset(::DrawDibOpen());
    ApplyEnabling();
    ShowValues();
    return true;
}

void CCamCfgDlg::ApplyEnabling() {
    const std::optional<CameraPageEnabling> rule = CameraEnabling(mode_, supported_ && Loaded(), videoPresent_);
    if (!rule) return;
    for (int id : kSliders)
        ::EnableWindow(Item(id), rule->changes);
    ::EnableWindow(Item(IDC_CAM_SEND), rule->changes);
    ::EnableWindow(Item(IDC_CAM_DEFAULT), rule->changes);
    ::EnableWindow(Item(IDC_CAM_APPLY), rule->applyEnabled);
    ::ShowWindow(Item(IDC_CAM_APPLY), rule->applyShown ? SW_SHOW : SW_HIDE);
}

void CCamCfgDlg::ShowValues() {
    for (size_t i = 0; i < current_.size(); ++i) {
        HWND slider = Item(kSliders[i]);
        ::SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(kCameraValueMin, kCameraValueMax));
        ::SendMessageW(slider, TBM_SETPOS, TRUE, current_[i]);
        ::SetDlgItemTextW(Hwnd(), kValueTexts[i], std::to_wstring(current_[i]).c_str());
    }
}

void CCamCfgDlg::OnHScroll(HWND slider, int code) {
    for (size_t i = 0; i < current_.size(); ++i) {
        if (Item(kSliders[i]) != slider) continue;
        applied_ = false;
        current_[i] = static_cast<int32_t>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
        ::SetDlgItemTextW(Hwnd(), kValueTexts[i], std::to_wstring(current_[i]).c_str());
        if (code == SB_ENDSCROLL) OnSend();  // unloaded, OnSend sends nothing
        return;
    }
}

void CCamCfgDlg::OnSend() {
    if (!Loaded()) return;
    streamclient::CameraImageBlock block = CameraBlock(*camera_, current_, CameraRequest::Set);
    site_.SendBlock(streamclient::InfoCode::SetCameraImage, &block);
}

void CCamCfgDlg::OnDefault() {
    if (!Loaded()) return;
    streamclient::CameraImageBlock block = CameraBlock(*camera_, current_, CameraRequest::Defaults);
    // A device that does not answer leaves the values as they are: zeros are no picture setting.
    if (!site_.SendBlock(streamclient::InfoCode::SetCameraImage, &block)) return;
    for (size_t i = 0; i < current_.size(); ++i)
        current_[i] = block.attributes[i];
    ShowValues();
}

void CCamCfgDlg::OnSave() {
    // A device that refused keeps what it had: the change stays unapplied and goes back at the end.
    if (!Loaded() || !site_.SendBlock(streamclient::InfoCode::SaveCameraSettings, nullptr)) return;
    saved_ = current_;
    applied_ = true;
}

void CCamCfgDlg::OnDestroy() {
    // A device keeps what Apply made it keep: a change not applied goes back (values never read
    // are not sent).
    if (mode_ == static_cast<int32_t>(CameraPageMode::Save) && !applied_ && Loaded()) {
        current_ = saved_;
        OnSend();
    }
    drawDib_.Reset();
}

void CCamCfgDlg::DrawPreview(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    HWND preview = Item(IDC_CAM_PREVIEW);
    if (!preview || !pixels || !drawDib_ || header.biWidth < 2 || header.biHeight < 2) return;
    RECT r{};
    ::GetClientRect(preview, &r);
    if (r.right - r.left < 3 || r.bottom - r.top < 3) return;
    win::ClientDc dc(preview);
    if (!dc.Get()) return;
    BITMAPINFOHEADER format = header;
    // A mirrored page would mirror the picture too; the area, inset alike on both sides, stays
    // where it is without the mirroring.
    if (::GetLayout(dc.Get()) & LAYOUT_RTL) ::SetLayout(dc.Get(), 0);
    ::DrawDibDraw(drawDib_.Get(), dc.Get(), r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, &format,
                  const_cast<void*>(pixels), 0, 0, header.biWidth - 2, header.biHeight - 2,
                  DDF_HALFTONE | DDF_BACKGROUNDPAL);
}

bool CCamCfgDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_HSCROLL:
            OnHScroll(reinterpret_cast<HWND>(lp), LOWORD(wp));
            result = 0;
            return true;
        case WM_CFG_REFRESH_CAMERA:
            ApplyEnabling();
            ShowValues();
            result = 0;
            return true;
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            switch (LOWORD(wp)) {
                case IDC_CAM_SEND:
                    OnSend();
                    return true;
                case IDC_CAM_DEFAULT:
                    OnDefault();
                    return true;
                case IDC_CAM_APPLY:
                    OnSave();
                    return true;
                case IDC_CAM_CLOSE:
                    CloseConfigDialog(Hwnd());
                    return true;
                case IDOK:
                case IDCANCEL:
                    return true;  // Enter and Escape neither press a button of the page nor end it
                default:
                    return false;
            }
        case WM_DESTROY:
            OnDestroy();
            return false;
        default:
            return false;
    }
}

}  // namespace config
