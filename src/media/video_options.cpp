#include "media/video_options.h"

#include <algorithm>

namespace media {

COLORREF BackColourOf(int32_t red, int32_t green, int32_t blue) noexcept {
    return RGB(std::clamp(red, 0, 255), green & 0xFF, blue & 0xFF);
}

std::wstring ServerListIniPath() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    return path + L"KorServerList.INI";
}

void VideoOptions::RePaint() const noexcept {
    if (HWND control = site_.ControlWindow()) ::InvalidateRect(control, nullptr, TRUE);
}

bool VideoOptions::SetBackColor(int32_t red, int32_t green, int32_t blue) {
    window_.SetBackColour(BackColourOf(red, green, blue));
    return true;
}

bool VideoOptions::DrawRectX(int32_t colour) {
    window_.SetBorderColour(static_cast<COLORREF>(colour));
    return true;
}

bool VideoOptions::SetTipFormat(int32_t format, int32_t textColour, int32_t backColour) {
    tip_.Lock()->Configure(format, static_cast<core::Colour>(textColour), static_cast<core::Colour>(backColour));
    window_.SetTipColours(static_cast<COLORREF>(textColour), static_cast<COLORREF>(backColour));
    return true;
}

bool VideoOptions::ShowTipMessage(bool show) {
    tipShown_ = show;
    if (HWND video = window_.Hwnd()) ::PostMessageW(video, WM_VIDEO_SHOW_TIP, show, 0);
    return true;
}

void VideoOptions::UpdateCameraCaption(bool recording) noexcept {
    try {
        std::optional<NamedCamera> camera;
        if (!site_.TryCurrentCamera(camera)) return;
        auto tip = tip_.TryLock();
        if (!tip) return;
        std::optional<core::TipCamera> current;
        if (camera) current = core::TipCamera{camera->index, camera->name};
        const core::TipChange change = core::UpdateCameraCaption(**tip, current, recording);
        if (!change.text && !change.colours) return;
        const std::wstring text = (*tip)->lastText;
        const COLORREF textColour = (*tip)->textColour, backColour = (*tip)->backColour;
        tip.reset();  // the video window takes locks of its own
        if (change.text)
            window_.SetTipText(text, textColour, backColour);
        else
            window_.SetTipColours(textColour, backColour);
    } catch (...) {
        // Out of memory: the tip shows what it showed.
    }
}

bool VideoOptions::EnableDirectDraw(bool enable) noexcept {
    directDraw_ = enable;
    site_.MarkDirectDraw(enable);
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
}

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
