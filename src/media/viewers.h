// The viewer display modes: the display-mode word, the viewer library's objects and their
// lifetimes, the decoded frames routed to them, and everything the control tells them: notices,
// rates and levels, the server's description, toolbar items, codec changes and the page's
// pass-through settings. In display mode 0 the control draws the picture itself; any positive
// mode hands it to the viewer library, which draws into the control's window.
//
// Threads: the objects are made, shown and destroyed on the user-interface thread; frames, notices
// and the login's description also arrive on the client library's threads, which the library
// accepts. Those threads hold the objects' lock (shared) for the length of each call, and the
// teardown takes it alone, so no call reaches a destroyed object.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>

#include "core/connection_settings.h"
#include "core/connection_status.h"
#include "core/poster.h"
#include "media/camera_caps.h"
#include "media/multicast.h"
#include "media/remote_log_link.h"
#include "media/scene_link.h"
#include "media/viewer_library.h"
#include "media/viewer_link.h"
#include "media/video_window.h"
#include "platform/server_info.h"
#include "platform/viewpane.h"
#include "win/guarded.h"
#include "win/locks.h"

namespace media {

// The display modes the page chooses with SetGUIMode (or SetInfo 125).
enum class DisplayMode : int32_t {
    Own = 0,
    Viewer = 1,         // the viewer with its toolbar and status line
    ViewerCompact = 2,  // the same with the camera-settings item in place of the counter
    PictureOnly = 3,    // the viewer without toolbar or status line
    MultiViewer = 10,   // received multicast channels in a grid
    TextOverlay = 11,
    RemoteLog = 12,  // the remote log query; its library comes with the log viewer
    OsdConfig = 13,
    PaintDetect = 14,  // the scene-change areas; its library comes with the detector
};

// What a mode does to the caption label.
enum class CaptionChange { Show, Hide, Keep };

// The toolbar lists the viewer modes 1 and 2 hand the viewer (VI_TOOLBAR, count 8).
inline constexpr int kModeToolbarCount = 8;
// Mode 2 writes a ninth id after the eight that the count covers; the viewer never reads it.
inline constexpr int kModeToolbar1[] = {0, 1, 2, 5, 6, 7, 8, 13};
inline constexpr int kModeToolbar2[] = {0, 1, 2, 6, 7, 8, 11, 9, 14};

// A status notice in a viewer mode: the viewer's notice id (VI_NOTICE) or, for a lost video,
// VI_VIDEO_LOST; whether only the viewer is told; whether the control posts WM_OCX_CNT_CONNECT.
struct ViewerNotice {
    viewpane::ViewerInfo info;
    int notice;  // VI_NOTICE's value; 0 with VI_VIDEO_LOST
    bool viewerOnly;
    bool postCntConnect;
};
// Nothing for a status without a notice in the viewer modes.
std::optional<ViewerNotice> ViewerNoticeFor(core::StatusCode status) noexcept;

// The viewer's toolbar after a login: the list of items added (VI_TOOLBAR_ITEM 1) in order, and
// whether the GPS item is removed (VI_TOOLBAR_ITEM 0) before the last.
struct ToolbarPlan {
    int items[10]{};
    int count = 0;
    std::optional<int> removed;  // removed before the last item is added
};
ToolbarPlan ToolbarFor(int32_t serverType, uint8_t features) noexcept;
// The features bit that offers the GPS item to servers of other types.
inline constexpr uint8_t kFeatureGps = 1u << 2;

// VI_DEVICE_MODE's value for a camera's device type.
int32_t ViewerDeviceClass(int32_t deviceType) noexcept;

// The current stream after a video-codec change to `codec`: with the first camera list, each
// stream of that codec from the current one on becomes current (one before it makes the last
// stream current); with the second list, the last stream of that codec.
int StreamAfterCodecChange(int current, std::span<const int32_t> streamCodecs, int32_t codec, bool secondList) noexcept;

// What SendRatesToViewer hands the viewer each second.
struct ViewerRates {
    float byteRate = 0;
    float frameRate = 0;
    struct Direction {
        bool on = false;
        float byteRate = 0;
        // The level buffer's first kLevelBytes, or nothing while its lock is busy or when it was
        // never made (`made` false: the lock was free but there is no buffer).
        bool lockFree = false;
        bool made = false;
        int32_t sampleType = 0;
        uint8_t level[viewpane::kLevelBytes]{};
    };
    Direction speaker;
    Direction microphone;
};

class ViewerObjects final : public core::StatusRoute, public MulticastViewer, public ViewerLink {
  public:
    struct Parts {
        const ViewerApi& api;
        viewpane::CViewPaneCallBack& callback;  // registered with every object
        core::MessagePoster& poster;
        win::Guarded<core::ConnectionSettings>& connection;
        ViewState& view;  // the current stream
        // What a camera of a list offers (the stream codecs), read under the server information's lock.
        std::function<std::optional<CameraCaps>(core::CameraList, int)> camera;
        std::function<void(bool)> showCaption;  // the caption label shown or hidden
        std::function<bool()> directDrawEnabled;
        // The stream-settings window's relays; they post only while it exists and its lock is free.
        std::function<void(UINT, WPARAM, LPARAM)> relayToStreamSettings;
        // A mode without the viewer's PTZ buttons (the own display, the grid, the overlay...) took
        // over from one that had them (1 to 3): what those buttons held ends.
        std::function<void()> viewerPadGone = {};
        // The scene-change detector of mode 14; without it the mode shows its library missing.
        SceneDetectorLink* scene = nullptr;
        // The remote log query of mode 12; without it the mode shows nothing of its own.
        RemoteLogLink* remoteLog = nullptr;
        // Modes 1 and 2 hand the viewer the update server's descriptor.
        std::function<void()> sendUpdateServer = {};
    };

    explicit ViewerObjects(Parts parts);
    ~ViewerObjects();
    ViewerObjects(const ViewerObjects&) = delete;
    ViewerObjects& operator=(const ViewerObjects&) = delete;

    // The display-mode word: any positive value is a viewer mode, also one that selects nothing.
    int32_t Mode() const noexcept { return mode_; }
    bool IsGUIMode() const noexcept override { return mode_ > 0; }
    // Whether the library offers the viewer at all; without it SetGUIMode refuses the viewer
    // modes, and the control draws the picture itself.
    bool HasViewer() const noexcept { return viewer_ != nullptr; }

    // SetGUIMode and SetInfo 125: the mode is stored, then applied; TRUE. A mode whose library or
    // object is missing is refused: FALSE, and the mode stays as it was.
    bool SetGUIMode(int32_t mode, int32_t reserved1, int32_t reserved2);
    // The teardown's first step: mode 0 without applying it.
    void ResetMode() noexcept { mode_ = 0; }

    // OnCreate: the viewer is made (once) and given the resource folder; `control` is the parent
    // of every object's window.
    void CreateViewer(HWND control, const std::wstring& resourceFolder);
    // The teardown: text overlay, OSD editor, the scene-change detector and then its area editor,
    // multi-viewer, viewer; each closed and destroyed.
    void Destroy() noexcept;

    // core::StatusRoute: a status notice in a viewer mode goes to the objects; false in mode 0.
    bool TakeNotice(core::Status status) noexcept override;
    // ViewerLink: also the status operations that tell the viewer one id (reconnect 33, stream
    // stopped 59, quality 37, server change 34 and 35, guest time 36, motion 6, disconnect 54).
    bool Tell(viewpane::ViewerInfo id, int value = 0, const void* data = nullptr) noexcept override;
    BOOL Ask(viewpane::ViewerInfo id, int value, const void* data) noexcept override;
    bool TellMultiViewer(viewpane::MultiViewerInfo id, int value, const void* data = nullptr) noexcept override;
    // In mode 14 the detector's settings are fetched for the new camera, and its editor follows.
    void CameraChanged() noexcept override;

    // A decoded frame in a viewer mode (client library's thread): to the object of the mode.
    void SendFrame(int camera, const BITMAPINFOHEADER* header, const void* pixels, const SYSTEMTIME& time,
                   int extra) noexcept;
    void SendCompressedVideo(int camera, int length, BOOL key, const BITMAPINFOHEADER* format, const void* data,
                             const SYSTEMTIME& time) noexcept;
    void SendCompressedAudio(int camera, int length, const void* format, const void* data,
                             const SYSTEMTIME& time) noexcept;

    // The one-second timer, in a viewer mode with a viewer.
    void SendRates(const ViewerRates& rates) noexcept;

    // At login (client library's thread), viewer modes only: toolbar, text information, device
    // mode. `camera` is the current camera.
    void OnLogin(int camera, const streamclient::ServerInfo& info) noexcept;

    // MulticastViewer: what the multicast reception hands the multi-viewer (its thread).
    bool ViewerModeOn() noexcept override { return IsGUIMode(); }
    bool HasMultiViewer() noexcept override;
    bool MultiViewerInfo(int id, int value, int value2, const void* data, const char* name) noexcept override;
    bool MultiViewerFrame(int channel, const BITMAPINFOHEADER* header, const void* pixels, const SYSTEMTIME* time,
                          int reserved, const char* name, int nameLength, int extra) noexcept override;

    // Pass-through settings of SetInfo.
    void SetMultiViewerInfo(int id, int value, const void* data = nullptr) noexcept;
    void SetMultiViewerRect(int32_t width, int32_t height) noexcept;
    void SetViewerPageValue(int32_t value, int32_t camera) noexcept;  // 210, viewer modes only
    // SetInfo 214: the DirectDraw mode value, handed to the viewer at once.
    void SetDirectDrawMode(int32_t value) noexcept;

    // The camera menu was rebuilt: the viewer learns the camera and its list.
    void ViewerSetCameraMode() noexcept;
    // Server notifications (0 I/O status, 1 configuration reply), viewer modes only.
    void ViewerSetInfo66(int type, const void* data) noexcept;
    // The I/O state of one module (a 20-byte record) and the output hold's count-down, viewer
    // modes only.
    void ViewerIOStatus(const void* status) noexcept;
    void ViewerOutputHoldTime(bool granted, int32_t seconds) noexcept;

    // Display mode 13: the OSD editor's window, a child of the control's; null without the editor.
    HWND ShowOSDConfig() noexcept;
    // The PTZ protocol library's OSD dialog taken into the OSD editor's window.
    bool TakeOSDDialog(HWND dialog) noexcept;

    // The layout in viewer modes: the viewer's window rectangle.
    void SetWindowRect(const RECT& rect) noexcept;

    // Private messages.
    LRESULT OnMsgDirectDraw(WPARAM, LPARAM);
    LRESULT OnMsgDrawRect(WPARAM colour, LPARAM);
    LRESULT OnMsgViewerInfo18(WPARAM value, LPARAM);
    LRESULT OnMsgViewerInfo60(WPARAM value, LPARAM);
    // After the stream-settings feature has stored the codec.
    LRESULT OnMsgAudioCodecChanged(WPARAM kind, LPARAM type);
    // After the link has stored the codec.
    LRESULT OnMsgVideoCodecChanged(WPARAM codec, LPARAM lp);
    LRESULT OnMsgImageSizeChanged(WPARAM width, LPARAM height);
    LRESULT OnMsgHalfSize(WPARAM half, LPARAM);

  private:
    template <typename Entries, typename Object>
    struct Closer {
        const Entries* entries;
        void operator()(Object* object) const noexcept {
            entries->close(object);
            entries->destroy(object);
        }
    };
    using Viewer = std::unique_ptr<viewpane::ViewerObject, Closer<ViewerEntries, viewpane::ViewerObject>>;
    using MultiViewer =
        std::unique_ptr<viewpane::MultiViewerObject, Closer<MultiViewerEntries, viewpane::MultiViewerObject>>;
    using TextOverlay =
        std::unique_ptr<viewpane::TextOverlayObject, Closer<TextOverlayEntries, viewpane::TextOverlayObject>>;
    using OsdConfig = std::unique_ptr<viewpane::OsdConfigObject, Closer<OsdConfigEntries, viewpane::OsdConfigObject>>;
    using PaintDetect =
        std::unique_ptr<viewpane::PaintDetectObject, Closer<PaintDetectEntries, viewpane::PaintDetectObject>>;

    // The library offers what `mode` shows (the viewer for every viewer mode but 10, 11 and 13).
    bool Available(int32_t mode) const noexcept;
    void ApplyGUIMode(int32_t mode, int32_t a, int32_t b);
    // Hides the windows of the multi-viewer, overlay and OSD editor but `shown`.
    void HideOthers(HWND shown) noexcept;
    void CreateMultiViewer();
    void CreateTextOverlay();
    void CreateOSDConfig();
    // Mode 14 with its detector loaded: the area editor made once, the detector's editor in it.
    void ShowPaintDetect();
    void Relayout() noexcept;
    void Caption(CaptionChange change);
    // The viewer's SetInfo, when the viewer exists; callers off the user-interface thread hold the
    // lock.
    void ViewerInfo(int id, int value, const void* data = nullptr) noexcept;
    bool OnUiThread() const noexcept { return ::GetCurrentThreadId() == uiThread_; }
    // Runs `call` with the objects, holding their lock shared unless on the user-interface thread.
    template <typename Call>
    void WithObjects(Call&& call) noexcept;

    Parts p_;
    std::atomic<int32_t> mode_{0};
    std::atomic<int32_t> directDrawMode_{1};
    HWND control_ = nullptr;
    bool closed_ = false;  // between the close of the control's window and the next one's creation
    DWORD uiThread_ = 0;
    // The windows the objects of modes 10, 11 and 13 answered ShowDlg with.
    HWND multiViewerWindow_ = nullptr;
    HWND overlayWindow_ = nullptr;
    HWND osdWindow_ = nullptr;
    HWND paintWindow_ = nullptr;

    // Written only on the user-interface thread, under the lock held alone.
    win::SharedMutex lock_;
    Viewer viewer_{nullptr, {&p_.api.viewer}};
    MultiViewer multiViewer_{nullptr, {&p_.api.multiViewer}};
    TextOverlay textOverlay_{nullptr, {&p_.api.textOverlay}};
    OsdConfig osdConfig_{nullptr, {&p_.api.osdConfig}};
    PaintDetect paintDetect_{nullptr, {&p_.api.paintDetect}};
};

}  // namespace media
