#include "detect/motion_mode.h"

#include <utility>

#include "core/private_messages.h"
#include "platform/io_records.h"

namespace detect {

using streamclient::InfoCode;

MotionDetection::MotionDetection(Setup setup) : s_(std::move(setup)) {}

MotionDetection::~MotionDetection() {
    Destroy();
}

bool MotionDetection::SetVSMotionMode(bool enable, int32_t reserve) {
    if (reserve < static_cast<int32_t>(EditMode::Blocks) || reserve > static_cast<int32_t>(EditMode::Panel))
        return false;
    if (static_cast<EditMode>(reserve) == EditMode::Panel && !s_.openPanelEditor) return false;
    const bool modeChanged = mode_.exchange(reserve) != reserve;
    const bool wasOn = on_.exchange(enable);
    const bool turnedOn = enable && !wasOn;
    // The panel's editor takes the video's frames: it goes with its mode.
    if (modeChanged || !enable) ClosePanelEditor();
    // The record is read at the logins that follow while the mask mode is on.
    if (s_.masks) s_.masks->SetMaskMode(static_cast<EditMode>(reserve) == EditMode::Mask);
    if (!dialog_) return CreateMDDlg() || !(s_.window && s_.window());
    if (modeChanged) {
        dialog_->SetMode(static_cast<EditMode>(reserve));
    }
    // While the mode was off nothing was read (a camera change then left no blocks).
    if (modeChanged || turnedOn) s_.poster.Post(ombrix::WM_OCX_REFRESH_MOTION_DLG);
    return true;
}

void MotionDetection::CreateDialogIfOn() {
    if (IsOn() && !dialog_) CreateMDDlg();
}

bool MotionDetection::CreateMDDlg() {
    HWND control = s_.window ? s_.window() : nullptr;
    if (!control || !::IsWindow(control)) return false;
    auto dialog = std::make_unique<CMDDlg>(CMDDlg::Parts{.frames = frames_,
                                                         .look = s_.look,
                                                         .cameras = s_.cameras,
                                                         .masks = s_.masks,
                                                         .openPanelEditor = s_.openPanelEditor,
                                                         .keepAlive = s_.keepAlive});
    if (!dialog->Create(control)) return false;
    dialog_ = std::move(dialog);
    dialogWindow_ = dialog_->Hwnd();
    pictureWindow_ = dialog_->Picture().Hwnd();
    if (s_.hideVideo) s_.hideVideo();
    PostToDialog(WM_MDDLG_STATUS, kStatusConnecting);
    ::SetWindowPos(dialog_->Hwnd(), HWND_TOP, 0, 0, kMotionDialogSize.cx, kMotionDialogSize.cy, SWP_SHOWWINDOW);
    if (s_.requestSize) s_.requestSize(kMotionDialogSize.cx, kMotionDialogSize.cy);
    dialog_->DisableControls();
    dialog_->SetMode(Mode());
    dialog_->SetCamera(s_.currentCamera ? s_.currentCamera() : 0);
    // A format that came before the dialog did is not told again by the link.
    if (format_.Lock()->has_value()) {
        PostToDialog(WM_MDDLG_CAMERA_LIST);
        s_.poster.Post(ombrix::WM_OCX_REFRESH_MOTION_DLG);
    }
    return true;
}

void MotionDetection::ClosePanelEditor() noexcept {
    if (PanelEditorOpen() && s_.closePanelEditor) s_.closePanelEditor();
}

bool MotionDetection::PanelEditorOpen() const {
    return s_.panelEditorOpen && s_.panelEditorOpen();
}

void MotionDetection::Destroy() noexcept {
    ClosePanelEditor();
    // Its loop returns once this call has: it finds the picture gone and touches nothing.
    if (dialog_) dialog_->Picture().EndChoice();
    dialogWindow_ = nullptr;
    pictureWindow_ = nullptr;
    dialog_.reset();
}

void MotionDetection::PostToDialog(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (HWND dialog = dialogWindow_.load()) ::PostMessageW(dialog, msg, wp, lp);
}

void MotionDetection::OnCameraChanged() {
    if (!dialog_) return;
    dialog_->ForgetBlocks();
    // The editor shows the camera it was opened for: the refresh opens it for the new one.
    if (Mode() == EditMode::Panel) ClosePanelEditor();
    if (IsOn()) s_.poster.Post(ombrix::WM_OCX_REFRESH_MOTION_DLG);
}

LRESULT MotionDetection::OnRefreshMotionDlg(WPARAM, LPARAM) {
    if (!dialog_) return 0;
    const std::optional<BITMAPINFOHEADER> format = *format_.Lock();
    if (format) dialog_->SetVideoFormat(*format);
    const int32_t camera = s_.currentCamera ? s_.currentCamera() : 0;
    dialog_->SetCamera(camera);
    switch (Mode()) {
        case EditMode::Blocks: {
            streamclient::MotionRegionPacket packet{};
            // Blocks that could not be read are not offered for saving over the server's.
            if (dialog_->Scale() && s_.read && s_.read(InfoCode::MotionRegions, camera, &packet))
                dialog_->LoadBlocks(packet, camera);
            else
                dialog_->ForgetBlocks();
            break;
        }
        case EditMode::Mask:
            dialog_->LoadMask();
            break;
        case EditMode::Panel:
            if (!PanelEditorOpen()) dialog_->OpenPanelEditor();
            break;
    }
    if (!dialog_) return 0;  // the control went while the server was asked
    dialog_->EnableControls();
    streamclient::MotionStatusBlock status{};
    const bool read = s_.read && s_.read(InfoCode::MotionStatus, camera, &status);
    if (dialog_) dialog_->SetCapability(read ? CapabilityOf(status, camera) : 0);
    return 0;
}

LRESULT MotionDetection::OnSendMotionRegions(WPARAM, LPARAM) {
    // Only what Save may send: the current camera's blocks, read at the video's known size, on a
    // server that lets them be saved. The message may come from elsewhere than the button.
    if (!dialog_ || Mode() != EditMode::Blocks || !dialog_->CanSaveBlocks()) return 0;
    std::optional<CMDDlg::StoredBlocks> stored = dialog_->StoreBlocks();
    if (!stored || !s_.sendBlock) return 0;
    s_.sendBlock(InfoCode::SetMotionRegions, stored->camera, &stored->packet);
    return 0;
}

void MotionDetection::OnVideoFormat(const BITMAPINFOHEADER& format) noexcept {
    if (format.biWidth <= 0 || format.biHeight == 0) return;
    // Kept while the mode is off too: a dialog made later starts from it.
    *format_.Lock() = format;
    if (!IsOn()) return;
    PostToDialog(WM_MDDLG_CAMERA_LIST);
    s_.poster.Post(ombrix::WM_OCX_REFRESH_MOTION_DLG);
}

void MotionDetection::OnVideoFrame(const uint8_t* pixels, int32_t width, int32_t height, size_t size) noexcept {
    if (!IsOn()) return;
    if (Mode() == EditMode::Panel) {
        // The editor's panel shows the stream in place of the dialog's picture.
        if (!s_.panelFrame || !pixels || width <= 0 || height <= 0) return;
        std::optional<BITMAPINFOHEADER> header = *format_.Lock();
        if (!header) return;
        header->biWidth = width;
        header->biHeight = header->biHeight < 0 ? -height : height;
        header->biSizeImage = static_cast<DWORD>(size);
        s_.panelFrame(*header, pixels);
        return;
    }
    HWND picture = pictureWindow_.load();
    if (!picture || !::IsWindowVisible(picture)) return;
    if (!frames_.Put(pixels, width, height, size)) return;  // busy: the frame is dropped
    ::InvalidateRect(picture, nullptr, FALSE);
    if (frames_.TakeFirstFrame()) PostToDialog(WM_MDDLG_ENABLE, 1);
}

void MotionDetection::OnLinkStatus(DialogStatus status) noexcept {
    if (IsOn()) PostToDialog(WM_MDDLG_STATUS, static_cast<WPARAM>(status));
}

void MotionDetection::OnMotionReport(int32_t camera, bool motion) noexcept {
    if (IsOn()) PostToDialog(WM_MDDLG_CAMERA_ICON, motion ? 1 : 0, static_cast<LPARAM>(camera));
}

}  // namespace detect
