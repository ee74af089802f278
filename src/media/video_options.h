// What the page sets about the video window: its background and border colours, the camera tip's
// format and colours, and whether the camera's name is shown; and the display options that the
// server and the viewer objects follow (DirectDraw, de-interlace, de-block), with the dialog that
// sets them and the stream option word that tells the server. User-interface thread; the tip is
// also read once per presented frame on the presenting thread, under its lock.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/status_line.h"
#include "media/enhance_dialog.h"
#include "media/site.h"
#include "media/viewer_link.h"
#include "media/video_window.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace media {

// SetBackColor's colour: red is clamped, green and blue keep their low byte.
COLORREF BackColourOf(int32_t red, int32_t green, int32_t blue) noexcept;

// The server list's settings file in the Windows directory, where the DirectDraw item is noted.
std::wstring ServerListIniPath();

// The stream option word (SetInfo 82's parameter): how the server prepares the pictures it sends.
namespace stream_option {
inline constexpr uint32_t kDeInterlace = 1u << 0;
inline constexpr uint32_t kDeBlock = 1u << 1;
inline constexpr uint32_t kAlwaysOn = 1u << 2;     // no switch of ours turns it off
inline constexpr uint32_t kDefog = 1u << 9;        // the camera's image-feature word, bit 0
inline constexpr uint32_t kStabilizer = 1u << 10;  // the camera's image-feature word, bit 1
inline constexpr uint32_t kUnlessFlag = 1u << 16;  // set while the stream-option flag is off
}  // namespace stream_option

// The word from the display options, the current camera's image-feature word (bit 0 defog, bit 1
// stabilizer) and the stream-option flag.
uint32_t StreamOptionWord(const DisplayOptions& options, uint32_t cameraFeatures, bool streamOptionFlag) noexcept;

class VideoOptions {
  public:
    // How the display options reach the server, and how their dialog looks.
    struct StreamOptionLink {
        win::DialogLook look;
        // The current camera's image-feature word; 0 without a current camera.
        std::function<uint32_t()> cameraFeatures;
        // SetInfo 82 with the word, for the current camera.
        std::function<void(uint32_t word)> send;
    };

    VideoOptions(CCurWnd& window, MediaSite& site, StreamOptionLink link = {}) noexcept
        : window_(window), site_(site), link_(std::move(link)) {}

    // The viewer display modes, once they exist: the tip, the frame's colour and DirectDraw go to
    // the viewer there.
    void AttachViewer(ViewerLink* viewer) noexcept { viewer_ = viewer; }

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
    // What the viewer's camera-name tip is given after a camera switch: the tip format while the
    // camera-name switch is on, else 0 (no tip).
    int32_t ViewerNameTip() noexcept;

    // EnableDirectDraw: the option that the viewer objects follow; the video window draws with
    // DrawDib either way. Gives back `enable`.
    bool EnableDirectDraw(bool enable) noexcept;
    // The option menu's DirectDraw item: the other state than now, also written to the server
    // list's settings file (which nothing here reads back).
    void OnMenuDirectDraw() noexcept;
    bool DirectDrawEnabled() const noexcept { return directDraw_; }

    // The image-enhancement dialog, modal over the control's window, and menu item 5191. OK stores
    // the three options and has the stream option word sent and the viewer objects told; Cancel
    // changes nothing. Always 0.
    int32_t ShowImgEnhaceDlg();
    // The control's close ends the dialog as Cancel does.
    void CloseEnhanceDialog() noexcept;
    DisplayOptions Options() const noexcept { return {directDraw_, deInterlace_, deBlock_}; }
    // SetInfo 90: bit 0 de-interlace, bit 1 de-block.
    void SetDisplayOptionBits(int32_t bits) noexcept;
    // Any thread: the stream-option flag, and the word sent again.
    bool SetStreamOptionFlag(bool on) noexcept;
    // The login's share: the flag cleared, sent with the word the login asks for next.
    void ClearStreamOptionFlag() noexcept { streamOptionFlag_ = false; }
    // WM_OCX_SEND_STREAM_OPTIONS: the word composed now and sent.
    LRESULT OnMsgSendStreamOptions(WPARAM, LPARAM);

    // First step of the status line's refresh, once per presented frame on the presenting thread:
    // the camera tip follows the current camera and the recording. The video window is told only
    // what changed; a busy lock leaves the tip as it is until the next frame.
    void UpdateCameraCaption(bool recording) noexcept;

  private:
    bool InViewerMode() const noexcept { return viewer_ && viewer_->IsGUIMode(); }
    // The viewer modes' DirectDraw message: the viewer objects learn the option.
    void TellViewerDirectDraw() const noexcept;

    CCurWnd& window_;
    MediaSite& site_;
    StreamOptionLink link_;
    ViewerLink* viewer_ = nullptr;
    CEnhanceDlg* enhanceDialog_ = nullptr;  // while it runs
    win::Guarded<core::CameraTip> tip_;
    std::atomic<bool> tipShown_{false};
    std::atomic<bool> cameraName_{false};
    std::atomic<bool> directDraw_{true};
    std::atomic<bool> deInterlace_{true};
    std::atomic<bool> deBlock_{false};
    std::atomic<bool> streamOptionFlag_{true};
};

}  // namespace media
