// CCamCfgDlg: the camera image page of the remote-configuration dialog. Four sliders (brightness,
// contrast, saturation, hue) with their values, a live preview, Default, Apply (device mode) and
// Close. A released slider sends the four values at once; in device mode the values the device
// keeps change only with Apply, and leaving without it puts the kept ones back. Until the values
// and the camera they belong to are loaded, the page sends nothing: values it never read are not
// written back.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "config/config_site.h"
#include "media/video_window.h"
#include "platform/info_blocks.h"
#include "win/dialog.h"

namespace config {

// The page's two ways of working: server mode sends each change, device mode also keeps it.
enum class CameraPageMode : int32_t { Send = 0, Save = 1 };

// The four attributes in the block's order: brightness, contrast, saturation, hue.
using CameraValues = std::array<int32_t, 4>;
inline constexpr int32_t kCameraValueMin = 1;
inline constexpr int32_t kCameraValueMax = 255;
inline constexpr int32_t kCameraValueStart = 128;
// The cameras whose image settings a block can address.
inline constexpr int32_t kCameraImageCameras = 32;

// Whether the four attributes of a block the device answered are picture settings (1 to 255):
// a zero is no value the camera has.
bool CameraValuesValid(const streamclient::CameraImageBlock& block) noexcept;

// The block of a change (request 0) or of the device's defaults asked for (request 1, values 0).
enum class CameraRequest : uint8_t { Set = 0, Defaults = 1 };
streamclient::CameraImageBlock CameraBlock(int32_t camera, const CameraValues& values, CameraRequest request) noexcept;

// Which controls the page enables: the sliders, Send and Default take `changes`; Apply is shown
// and takes it in device mode, hidden and disabled otherwise. Nothing for another mode value,
// which leaves the enabling as it is.
struct CameraPageEnabling {
    bool changes;
    bool applyShown;
    bool applyEnabled;
};
std::optional<CameraPageEnabling> CameraEnabling(int32_t mode, bool supported, bool videoPresent) noexcept;

// AdjustCamAttribute: one attribute of the current camera (iCmd 0 brightness, 1 contrast,
// 2 saturation, 3 hue; another iCmd resends the present values) set to `value` without the page.
// False for a server older than 7100, a user without the camera-settings right, a current camera
// outside 0 to 31, a value outside 1 to 255, present values that could not be read (or read as
// zero), or a change the library refused.
bool AdjustCameraAttribute(ConfigSite& site, int16_t iCmd, int32_t value);
inline constexpr int32_t kCameraAttributeVersion = 7100;

class CCamCfgDlg final : public win::Dialog {
  public:
    explicit CCamCfgDlg(ConfigSite& site);
    ~CCamCfgDlg() override;

    // Before the page is made.
    void SetMode(int32_t mode) noexcept { mode_ = mode; }
    // The camera's values as loaded: current and saved. The fifth byte of the block is not used.
    // Values outside 1 to 255 leave the page unloaded.
    void SetValues(int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue, int32_t reserved) noexcept;
    // The camera whose values were loaded: every send of the page goes to it. One outside 0 to 31
    // leaves the page unloaded.
    void SetCamera(uint8_t camera) noexcept {
        if (camera < kCameraImageCameras) camera_ = camera;
    }
    void SetSupported(bool supported) noexcept { supported_ = supported; }
    // Any thread; the caller posts WM_CFG_REFRESH_CAMERA when it returns true (the flag changed).
    bool SetVideoPresent(bool present) noexcept { return videoPresent_.exchange(present) != present; }

    // The presenting thread, while the dialog's page lock is held and the page is shown: the frame
    // stretched into the preview area.
    void DrawPreview(const BITMAPINFOHEADER& header, const void* pixels) noexcept;

    const CameraValues& Current() const noexcept { return current_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void ApplyEnabling();
    void ShowValues();
    void OnHScroll(HWND slider, int code);
    void OnSend();
    void OnDefault();
    void OnSave();
    void OnDestroy();
    // The values and their camera are loaded: only then does the page send.
    bool Loaded() const noexcept { return loaded_ && camera_.has_value(); }

    ConfigSite& site_;
    CameraValues current_;
    CameraValues saved_;
    bool loaded_ = false;
    std::optional<uint8_t> camera_;
    int32_t mode_ = static_cast<int32_t>(CameraPageMode::Send);
    bool supported_ = false;
    std::atomic<bool> videoPresent_{true};
    media::UniqueDrawDib drawDib_;
    bool applied_ = false;
};

}  // namespace config
