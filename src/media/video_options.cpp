/*
 * Applies the page's and the menu's video settings by storing them and then telling whoever shows
 * or uses them. In the viewer modes that is the viewer link or a message posted to the control;
 * otherwise it is the video window. The stream options take a detour: a change posts a message to
 * the control, and OnMsgSendStreamOptions later composes the word from the values stored by then.
 * Values are therefore stored before the message that announces them is posted.
 */
#include "media/video_options.h"

#include <algorithm>

#include "core/private_messages.h"

namespace media {

// For example, (300, 300, -1) gives red 255, green 44 and blue 255.
COLORREF BackColourOf(int32_t red, int32_t green, int32_t blue) noexcept {
    return RGB(std::clamp(red, 0, 255), green & 0xFF, blue & 0xFF);
}

std::wstring ServerListIniPath() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    // The call returns 0 on failure and the size it needs when the buffer is too short; in both
    // cases the folder text is unusable, and the empty path tells the caller to skip the file.
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring path(folder, length);
    // The system adds a trailing backslash only when the directory is a drive's root.
    if (path.back() != L'\\') path += L'\\';
    return path + L"KorServerList.INI";
}

uint32_t StreamOptionWord(const DisplayOptions& options, uint32_t cameraFeatures, bool streamOptionFlag) noexcept {
    using namespace stream_option;
    // De-interlace on, de-block off, feature word 1 and the flag on give 1 + 4 + 512 = 517. With
    // the flag off, 65536 is added, because that bit is the flag inverted.
    uint32_t word = kAlwaysOn;
    if (options.deInterlace) word |= kDeInterlace;
    if (options.deBlock) word |= kDeBlock;
    if (cameraFeatures & 1u) word |= kDefog;
    if (cameraFeatures & 2u) word |= kStabilizer;
    if (!streamOptionFlag) word |= kUnlessFlag;
    return word;
}

void VideoOptions::RePaint() const noexcept {
    // Without the check a null handle would make InvalidateRect repaint every window on the
    // desktop.
    if (HWND control = site_.ControlWindow()) ::InvalidateRect(control, nullptr, TRUE);
}

bool VideoOptions::SetBackColor(int32_t red, int32_t green, int32_t blue) {
    window_.SetBackColour(BackColourOf(red, green, blue));
    return true;
}

bool VideoOptions::DrawRectX(int32_t colour) {
    if (InViewerMode()) {
        // The viewer draws the picture's frame; its message hands the colour on.
        if (HWND control = site_.ControlWindow())
            ::PostMessageW(control, ombrix::WM_OCX_DRAW_RECT, static_cast<WPARAM>(colour), 0);
        return true;
    }
    window_.SetBorderColour(static_cast<COLORREF>(colour));
    return true;
}

bool VideoOptions::SetTipFormat(int32_t format, int32_t textColour, int32_t backColour) {
    // The lock is a temporary that ends with this statement, so it is not held while the video
    // window takes its own locks.
    tip_.Lock()->Configure(format, static_cast<core::Colour>(textColour), static_cast<core::Colour>(backColour));
    window_.SetTipColours(static_cast<COLORREF>(textColour), static_cast<COLORREF>(backColour));
    return true;
}

bool VideoOptions::ShowTipMessage(bool show) {
    tipShown_ = show;
    if (InViewerMode()) {
        std::optional<NamedCamera> camera;
        const bool selected = site_.TryCurrentCamera(camera) && camera.has_value();
        // Format 0 stands for no tip, so hiding it and having no camera selected send the viewer
        // the same value.
        const int32_t tip = selected && show ? tip_.Lock()->format : 0;
        viewer_->Tell(viewpane::VI_CAMERA_NAME_TIP, tip);
        viewer_->TellMultiViewer(viewpane::MV_NAME_TIP, tip);
        return true;
    }
    if (HWND video = window_.Hwnd()) ::PostMessageW(video, WM_VIDEO_SHOW_TIP, show, 0);
    return true;
}

int32_t VideoOptions::ViewerNameTip() noexcept {
    return cameraName_ ? tip_.Lock()->format : 0;
}

void VideoOptions::TellViewerDirectDraw() const noexcept {
    if (!InViewerMode()) return;
    if (HWND control = site_.ControlWindow()) ::PostMessageW(control, ombrix::WM_OCX_DIRECTDRAW, 0, 0);
}

void VideoOptions::UpdateCameraCaption(bool recording) noexcept {
    try {
        std::optional<NamedCamera> camera;
        // A failed query leaves the tip alone. A successful one without a camera goes on, and the
        // rules in core then get an empty camera.
        if (!site_.TryCurrentCamera(camera)) return;
        auto tip = tip_.TryLock();
        if (!tip) return;
        std::optional<core::TipCamera> current;
        if (camera) current = core::TipCamera{camera->index, camera->name};
        const core::TipChange change = core::UpdateCameraCaption(**tip, current, recording);
        if (!change.text && !change.colours) return;
        // Text and colours are copied while the lock is held, because they are used after it is
        // released.
        const std::wstring text = (*tip)->lastText;
        const COLORREF textColour = (*tip)->textColour, backColour = (*tip)->backColour;
        tip.reset();  // the video window takes locks of its own
        // SetTipText carries the colours as well, so a change of both needs just this one call.
        if (change.text)
            window_.SetTipText(text, textColour, backColour);
        else
            window_.SetTipColours(textColour, backColour);
    } catch (...) {
        // Out of memory: the tip shows what it showed.
    }
}

bool VideoOptions::EnableDirectDraw(bool enable) noexcept {
    // The message posted below carries no value, so the option has to be stored first.
    directDraw_ = enable;
    site_.MarkDirectDraw(enable);
    TellViewerDirectDraw();
    return enable;
}

void VideoOptions::OnMenuDirectDraw() noexcept {
    const bool on = !directDraw_;
    site_.MarkDirectDraw(on);
    try {
        if (const std::wstring path = ServerListIniPath(); !path.empty())
            ::WritePrivateProfileStringW(L"LIVEConfig", L"EnableDirectDraw", on ? L"1" : L"0", path.c_str());
    } catch (...) {
        // Out of memory: the note is not written, the option still changes.
    }
    directDraw_ = on;
    TellViewerDirectDraw();
}

// Changes the switch and its menu mark without sending a tip message, unlike ShowCameraName.
void VideoOptions::ResetCameraName() noexcept {
    cameraName_ = false;
    site_.MarkCameraName(false);
}

int32_t VideoOptions::ShowCameraName(bool show) {
    ShowTipMessage(show);
    cameraName_ = show;
    site_.MarkCameraName(show);
    return 0;
}

}  // namespace media

namespace media {

int32_t VideoOptions::ShowImgEnhaceDlg() {
    if (enhanceDialog_) return 0;  // one at a time
    CEnhanceDlg dialog(Options());
    dialog.SetLook(link_.look);
    // The dialog lives on this stack frame. The pointer is set only while DoModal runs, which lets
    // CloseEnhanceDialog reach it and turns a second call away.
    enhanceDialog_ = &dialog;
    const INT_PTR result = dialog.DoModal(site_.ControlWindow());
    enhanceDialog_ = nullptr;
    if (result != IDOK) return 0;
    // Stored before the messages are posted, since the stream option word is composed from these
    // members when its message arrives.
    const DisplayOptions chosen = dialog.Chosen();
    deInterlace_ = chosen.deInterlace;
    deBlock_ = chosen.deBlock;
    directDraw_ = chosen.directDraw;
    site_.MarkDirectDraw(chosen.directDraw);
    if (HWND control = site_.ControlWindow()) {
        ::PostMessageW(control, ombrix::WM_OCX_SEND_STREAM_OPTIONS, 0, 0);
        ::PostMessageW(control, ombrix::WM_OCX_DIRECTDRAW, 0, 0);
    }
    return 0;
}

void VideoOptions::CloseEnhanceDialog() noexcept {
    // Ending with IDCANCEL makes DoModal return something other than IDOK, so ShowImgEnhaceDlg
    // stores nothing.
    if (enhanceDialog_) enhanceDialog_->End(IDCANCEL);
}

void VideoOptions::SetDisplayOptionBits(int32_t bits) noexcept {
    // Bits 2 mean de-interlace off and de-block on. Nothing is sent from here.
    deInterlace_ = (bits & 1) != 0;
    deBlock_ = (bits & 2) != 0;
}

bool VideoOptions::SetStreamOptionFlag(bool on) noexcept {
    // The flag is atomic and the message is posted, so a calling thread neither waits nor sends
    // the word itself.
    streamOptionFlag_ = on;
    if (HWND control = site_.ControlWindow()) ::PostMessageW(control, ombrix::WM_OCX_SEND_STREAM_OPTIONS, 0, 0);
    return true;
}

LRESULT VideoOptions::OnMsgSendStreamOptions(WPARAM, LPARAM) {
    if (!link_.send) return 0;
    try {
        const uint32_t features = link_.cameraFeatures ? link_.cameraFeatures() : 0;
        link_.send(StreamOptionWord(Options(), features, streamOptionFlag_));
    } catch (...) {
        // Out of memory: the server keeps the options it had.
    }
    return 0;
}

}  // namespace media
