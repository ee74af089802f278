// What the page sets about the video window: its background and border colours, the camera tip's
// format and colours, and whether the camera's name is shown. User-interface thread; the tip is
// also read once per presented frame on the presenting thread, under its lock.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "core/status_line.h"
#include "media/site.h"
#include "media/video_window.h"
#include "win/guarded.h"

namespace media {

// SetBackColor's colour: red is clamped, green and blue keep their low byte.
COLORREF BackColourOf(int32_t red, int32_t green, int32_t blue) noexcept;

// The server list's settings file in the Windows directory, where the DirectDraw item is noted.
std::wstring ServerListIniPath();

class VideoOptions {
  public:
    VideoOptions(CCurWnd& window, MediaSite& site) noexcept : window_(window), site_(site) {}

    void RePaint() const noexcept;
    bool SetBackColor(int32_t red, int32_t green, int32_t blue);
    bool DrawRectX(int32_t colour);
    bool SetTipFormat(int32_t format, int32_t textColour, int32_t backColour);
    bool ShowTipMessage(bool show);
    // Always 0, also when it switched the tip on.
    int32_t ShowCameraName(bool show);
    // The option menu's "show camera name" item: the other state than now.
    void OnMenuCameraName() { ShowCameraName(!cameraName_); }
    // The disconnect turns the camera-name switch off and unchecks its menu item.
    void ResetCameraName() noexcept;
    // The one camera-name switch; the option menu shows it.
    bool CameraNameShown() const noexcept { return cameraName_; }

    // EnableDirectDraw: the option that the viewer objects follow; the video window draws with
    // DrawDib either way. Gives back `enable`.
    bool EnableDirectDraw(bool enable) noexcept;
    // The option menu's DirectDraw item: the other state than now, also written to the server
    // list's settings file (which nothing here reads back).
    void OnMenuDirectDraw() noexcept;
    bool DirectDrawEnabled() const noexcept { return directDraw_; }

    // First step of the status line's refresh, once per presented frame on the presenting thread:
    // the camera tip follows the current camera and the recording. The video window is told only
    // what changed; a busy lock leaves the tip as it is until the next frame.
    void UpdateCameraCaption(bool recording) noexcept;

  private:
    CCurWnd& window_;
    MediaSite& site_;
    win::Guarded<core::CameraTip> tip_;
    std::atomic<bool> tipShown_{false};
    std::atomic<bool> cameraName_{false};
    std::atomic<bool> directDraw_{true};
};

}  // namespace media
