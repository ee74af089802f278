// What the media features need of the control that owns them, beyond the references they are
// built with: its window, the state of the link, and the few steps that belong to other features.
// The control implements it; tests implement it with plain fields.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/connection_settings.h"
#include "media/camera_caps.h"
#include "platform/streamclient.h"

namespace media {

// The current camera as the camera tip names it.
struct NamedCamera {
    int index = 0;  // from 0
    std::wstring name;
};

class MediaSite {
  public:
    // The control's own window (null before it exists): private messages are posted to it.
    virtual HWND ControlWindow() noexcept = 0;
    // Server mode or device mode, as the link found it.
    virtual core::DeviceMode DeviceMode() noexcept = 0;
    // The same for the presenting thread, which only tries the connection settings' lock: nothing
    // while another thread holds it.
    virtual std::optional<core::DeviceMode> TryDeviceMode() noexcept = 0;
    // A stream was asked for or runs (the play state), and the login was accepted.
    virtual bool IsPlaying() noexcept = 0;
    virtual bool IsLoggedIn() noexcept = 0;
    // The FixSize property: the host fixes the picture's size, and no caption label is shown.
    virtual bool FixSize() noexcept = 0;
    // FixWidth and FixHeight; ChangeSizeX sets them.
    virtual SIZE FixedSize() noexcept = 0;
    virtual void SetFixedSize(SIZE size) = 0;
    // The control's client size when its window was made.
    virtual SIZE InitialControlSize() noexcept = 0;

    // The client object, null when the library is missing or after the teardown.
    virtual streamclient::WebCamClient* Client() noexcept = 0;
    // What a camera of a list offers, read under the server information's lock; nothing without
    // server information or for a camera outside the list.
    virtual std::optional<CameraCaps> Camera(core::CameraList list, int camera) = 0;
    // A text of the language table, by its key.
    virtual std::wstring Text(std::wstring_view key) = 0;
    // The DefaultCam property (1-based), which a camera switch moves along.
    virtual void SetDefaultCam(int16_t camera) = 0;

    // Presenting thread: the current camera and its name, nothing without server information or a
    // current camera. False, and `camera` untouched, while another thread holds the connection
    // settings, which are only tried here.
    virtual bool TryCurrentCamera(std::optional<NamedCamera>& camera) noexcept = 0;

    // Once per presented frame, on the presenting thread: the camera tip and the status line
    // follow the frame, from what the link and the recorder know.
    virtual void RefreshStatusLine(const SYSTEMTIME& frameTime) noexcept = 0;
    // Once per frame drawn into the video window, on the presenting thread: the remote
    // configuration's camera page previews it while it is shown.
    virtual void FeedCameraCfgPreview(const BITMAPINFOHEADER& header, const void* pixels) noexcept = 0;
    // Asks the host to give the control this size in pixels (user-interface thread).
    virtual void RequestControlSize(int width, int height) = 0;

    // The camera menu's check mark follows a camera switch, and the option menu's camera-name
    // item the camera-name switch (user-interface thread).
    virtual void MarkCamera(core::CameraList list, int camera) noexcept = 0;
    virtual void MarkCameraName(bool shown) noexcept = 0;
    // The option menu's DirectDraw item follows the DirectDraw option (user-interface thread).
    virtual void MarkDirectDraw(bool on) noexcept = 0;
    // The zoom menu's mega-pixel view item follows the layout's view (user-interface thread).
    virtual void MarkMegaPixelView(bool on) noexcept = 0;
    virtual bool IsMegaPixelViewMarked() noexcept = 0;
    // A camera switch ends the listening and hides the rate dialogs; talk-back goes on.
    virtual void StopListening() = 0;
    // A camera switch of a running stream ends the local recording (user-interface thread).
    virtual void StopRecording() = 0;

  protected:
    ~MediaSite() = default;
};

}  // namespace media
