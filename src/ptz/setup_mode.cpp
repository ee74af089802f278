#include "ptz/setup_mode.h"

#include <utility>

#include "core/private_messages.h"

namespace ptz {

using streamclient::InfoCode;

ServerPTZSetup::ServerPTZSetup(Setup setup) : s_(std::move(setup)) {}

ServerPTZSetup::~ServerPTZSetup() {
    DestroyVSPtzDlg();
    retired_.reset();
}

bool ServerPTZSetup::SetVSPtzMode(int32_t mode, const win::dispatch::RawVariant&) {
    mode_ = mode;
    CreateVSPtzDlg();
    return true;
}

bool ServerPTZSetup::CreateVSPtzDlg() {
    HWND control = s_.window ? s_.window() : nullptr;
    if (!control || !::IsWindow(control)) return false;
    if (dialog_) return dialog_->IsPanelLoaded();
    auto dialog = std::make_unique<CVSPtzDlg>(static_cast<SetupDialogSite&>(*this), s_.look);
    if (!dialog->Create(control)) return false;
    dialog_ = std::move(dialog);
    dialogWindow_ = dialog_->Hwnd();
    if (s_.hideVideo) s_.hideVideo();
    if (s_.requestSize) s_.requestSize(kSetupDialogSize.cx, kSetupDialogSize.cy);
    if (!dialog_->IsPanelLoaded()) {
        s_.poster.Post(ombrix::WM_OCX_PTZ_FILES_MISSING);
        return false;
    }
    ::ShowWindow(dialog_->Hwnd(), SW_SHOW);
    return true;
}

void ServerPTZSetup::DestroyVSPtzDlg() noexcept {
    dialogWindow_ = nullptr;
    if (dialog_ && dialog_->Page().IsPresetDialogOpen()) {
        // The preset dialog never outlives the page whose block it edits; the page's own code
        // still waits in its loop, so the objects stay until the control goes.
        dialog_->Page().EndPresetDialog();
        retired_ = std::move(dialog_);
        return;
    }
    dialog_.reset();
}

void ServerPTZSetup::PostFillVSPtzDlg() noexcept {
    // The handler reads the server information itself, under its lock: a pointer to the record
    // would not outlive a stream that stops meanwhile.
    if (IsOn()) s_.poster.Post(ombrix::WM_OCX_FILL_VSPTZ_DLG);
}

void ServerPTZSetup::NotifyVSPtzDlgDisconnected() noexcept {
    if (!IsOn()) return;
    if (HWND dialog = dialogWindow_.load()) ::PostMessageW(dialog, WM_VSPTZ_CONNECT_STATE, 0, 0);
}

bool ServerPTZSetup::Read(InfoCode code, int camera, void* out) {
    streamclient::WebCamClient* client = s_.client.get();
    return client && client->SendCommand(s_.serverIndex, camera, streamclient::ToCommand(code), 0, out) != 0;
}

LRESULT ServerPTZSetup::OnFillVSPtzDlg(WPARAM, LPARAM) {
    // What the fill needs, copied under the lock; the server is asked with it released.
    const std::optional<SetupCameras> cameras =
        s_.serverInfo.With([](core::ServerInformation::Record record) -> std::optional<SetupCameras> {
            if (!record) return std::nullopt;
            return ReadSetupCameras(*record);
        });
    if (!cameras) return 0;
    for (int camera : cameras->valid) {
        streamclient::PTZCameraSetup setup{};
        // A record that can't be read ends the fill: no tabs, and nothing an earlier login read
        // left to be saved over this server's records.
        if (!Read(InfoCode::PTZSetup, camera, &setup)) {
            if (dialog_) dialog_->OnFillFailed();
            return 0;
        }
        if (dialog_) dialog_->SetCameraSetup(camera, setup);
    }
    auto block = std::make_unique<streamclient::PTZSettingsBlock>();
    const bool read = Read(InfoCode::PTZSettingsBlock, 0, block.get());
    if (!dialog_) return 0;
    dialog_->SetServerType(cameras->serverType);
    dialog_->OnServerConnected();
    dialog_->SetConfigBlock(*block, read);
    dialog_->SetCameraTabs(*cameras);
    return 0;
}

void ServerPTZSetup::RefreshPanel() {
    if (dialog_) dialog_->RefreshPanel();
}

bool ServerPTZSetup::SendCameraSetup(int camera, const streamclient::PTZCameraSetup& setup) {
    streamclient::PTZCameraSetup copy = setup;
    return s_.sendBlock && s_.sendBlock(InfoCode::SetPTZSetup, camera, &copy);
}

bool ServerPTZSetup::SendSerialSettings(const streamclient::PTZSerialSettings& serial) {
    streamclient::PTZSerialSettings copy = serial;
    const int camera = s_.currentCamera ? s_.currentCamera() : 0;
    return s_.sendBlock && s_.sendBlock(InfoCode::SetPTZSerialSettings, camera, &copy);
}

bool ServerPTZSetup::SendSettingsBlock(const streamclient::PTZSettingsBlock& block) {
    auto copy = std::make_unique<streamclient::PTZSettingsBlock>(block);
    const int camera = s_.currentCamera ? s_.currentCamera() : 0;
    return s_.sendBlock && s_.sendBlock(InfoCode::SetPTZConfig, camera, copy.get());
}

bool ServerPTZSetup::SendPTZSettingsBlock(const streamclient::PTZSettingsBlock& block) noexcept {
    try {
        return SendSettingsBlock(block);
    } catch (...) {
        return false;
    }
}

}  // namespace ptz
