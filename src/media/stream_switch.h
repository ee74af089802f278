// Camera, quality, codec and resolution switching: the dispatch methods that ask the server for
// another camera or stream, the codec submenus and the stream menu built from what the current
// camera offers, and the capability queries. Everything runs on the user-interface thread; the
// server's answer arrives later as a status through the callback sink.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/connection_settings.h"
#include "media/image_size.h"
#include "media/layout.h"
#include "media/site.h"
#include "media/viewer_link.h"
#include "win/guarded.h"
#include "win/menu.h"

namespace media {

// What the viewer is told before a request changes the picture (VI_FORMAT_CHANGING's value).
enum class FormatChange : int { Resolution = 0, Codec = 1 };

// Command ids of the menus: stream item i is kStreamItem + i; resolution r of codec c is
// kResolutionItem + 1000·c + r.
inline constexpr UINT kStreamItem = 6000;
inline constexpr UINT kLastStreamItem = 6008;
inline constexpr UINT kResolutionItem = 50000;

class StreamSwitch {
  public:
    static constexpr int kMaxCodecs = 8;
    static constexpr int kMaxResolutions = 20;

    StreamSwitch(win::Guarded<core::ConnectionSettings>& connection, ImageSize& image, ViewState& view, Layout& layout,
                 MediaSite& site) noexcept;
    ~StreamSwitch();
    StreamSwitch(const StreamSwitch&) = delete;
    StreamSwitch& operator=(const StreamSwitch&) = delete;

    // The viewer display modes, once they exist; `nameTip` is the camera-name tip a switch gives
    // the viewer (0 for none).
    void AttachViewer(ViewerLink* viewer, std::function<int32_t()> nameTip) noexcept {
        viewer_ = viewer;
        nameTip_ = std::move(nameTip);
    }

    // WM_OCX_CHANGE_CAMERA (a camera of the first list) and WM_OCX_CHANGE_SUB_CAMERA (of the second).
    LRESULT OnMsgChangeCamera(WPARAM camera, LPARAM);
    LRESULT OnMsgChangeSubCamera(WPARAM index, LPARAM);

    // Dispatch methods.
    bool ChangeCamX(int16_t camera);
    bool ChangeQualityX(int16_t code);
    bool SetReceiveImageSize(int16_t code);
    bool SetReceiveResolution(int32_t width, int32_t height, int32_t quality, int32_t reserve1, int32_t reserve2);
    bool SetVideoCodecType2(int32_t codec, int32_t width, int32_t height, int32_t quality, int32_t version,
                            int32_t type, int32_t reserve);
    bool SetVidCodec(int32_t deviceType, int32_t camera, int32_t codec, int32_t version, int32_t reserve1,
                     int32_t reserve2);
    int32_t SetVideoCodecType(int32_t, int32_t, int32_t, int32_t, int32_t) const noexcept { return -1; }
    bool ShowQulMenuX();
    // SetInfo 171: the stream menu, when the camera offers more than one codec.
    bool ShowStreamMenu();

    // The stream-settings window's choices for the current camera: a quality (which becomes the
    // current one), and a codec at a size (`change` says which of the two was chosen). Nothing
    // without a current camera.
    void SelectQuality(int quality);
    void SelectCodecResolution(int32_t codec, FrameSize size, FormatChange change);

    int32_t GetVideoCodecCounts(int32_t camera);
    int32_t GetVideoCodecID(int32_t camera, int32_t codec);
    int32_t GetVideoResolutionCounts(int32_t camera, int32_t codec);
    int32_t GetVideoResolutionID(int32_t camera, int32_t codec, int32_t resolution);
    int32_t GetVideoResolutionWidth(int32_t camera, int32_t codec, int32_t resolution);
    int32_t GetVideoResolutionHeight(int32_t camera, int32_t codec, int32_t resolution);
    int32_t GetAudioCodecCounts(int32_t camera);
    int32_t GetAudioCodecID(int32_t camera, int32_t codec);
    int32_t GetAudioCodecFormatCounts(int32_t camera, int32_t codec);
    int32_t GetAudioCodecFormatID(int32_t camera, int32_t codec, int32_t format);
    int32_t GetMicCodecCounts(int32_t camera);
    int32_t GetMicCodecID(int32_t camera, int32_t codec);
    int32_t GetMicCodecFormatCounts(int32_t camera, int32_t codec);
    int32_t GetMicCodecFormatID(int32_t camera, int32_t codec, int32_t format);

    // A command of the stream menu or a codec submenu; false for any other id. An id that no
    // table entry stands behind does nothing.
    bool OnCommand(UINT id);

    // Fill the menus from the current camera as they are about to open: true when the camera
    // offers codecs to choose from.
    bool BuildMenus();
    void RefreshCodecMenus();

    // The selected codec (the current stream), and the quality last asked for.
    int StreamIndex() const noexcept { return selectedCodec_; }
    int CurrentQuality() const noexcept { return quality_; }
    // The disconnect starts over from the first stream.
    void ResetStream() noexcept { selectedCodec_ = 0; }

    // Null before their first use and after the teardown.
    HMENU QualityMenu() const noexcept { return qualityMenu_ ? qualityMenu_->Get() : nullptr; }
    HMENU StreamMenu() const noexcept { return streamMenu_ ? streamMenu_->Get() : nullptr; }
    HMENU CodecMenu(int codec) const noexcept;

    // The control's teardown destroys the menus (a popup of them still open is closed first); a
    // later use makes them again.
    void DestroyMenus() noexcept;

  private:
    struct ListTables {
        int codecCount = 0;
        std::array<int32_t, kMaxCodecs> codecIds{};
        std::array<int, kMaxCodecs> resolutionCounts{};
        std::array<std::array<FrameSize, kMaxResolutions>, kMaxCodecs> resolutions{};
    };
    struct Current {
        core::CameraList list;
        int camera;
    };

    Current CurrentCamera();
    std::optional<CameraCaps> CurrentCaps();
    ListTables& Tables(core::CameraList list) noexcept { return tables_[static_cast<int>(list)]; }
    win::PopupMenu& EnsureCodecMenu(int codec);
    win::PopupMenu& EnsureQualityMenu();
    win::PopupMenu& EnsureStreamMenu();
    void AddResolutionItem(int codec, int resolution, FrameSize size, core::CameraList list);
    bool CanShowMenus() const;
    void Track(HMENU menu);
    void SwitchCamera(core::CameraList list, int camera);
    void AskQuality(int camera, int quality);
    // In a viewer display mode the viewer learns that the picture is about to change.
    void FormatChanging(FormatChange change) noexcept;
    bool InViewerMode() const noexcept { return viewer_ && viewer_->IsGUIMode(); }

    win::Guarded<core::ConnectionSettings>& connection_;
    ImageSize& image_;
    ViewState& view_;
    Layout& layout_;
    MediaSite& site_;
    ViewerLink* viewer_ = nullptr;
    std::function<int32_t()> nameTip_;
    std::atomic<int>& selectedCodec_;  // the view's stream
    std::atomic<int> quality_{0};
    std::array<ListTables, 2> tables_{};
    // The codec submenus are attached to the quality menu but stay ours: it lets go of them before
    // it is cleared or destroyed.
    std::array<std::optional<win::PopupMenu>, kMaxCodecs> codecMenus_{};
    std::optional<win::PopupMenu> qualityMenu_;
    std::optional<win::PopupMenu> streamMenu_;
    bool tracking_ = false;
    bool destroyAfterTracking_ = false;
};

}  // namespace media
