// Where the caption label and the video window sit, how large the control asks the host to make
// it, and which receive size to ask of the server: from the fixed-size properties, the size of the
// decoded frames and the page's options. All of it runs on the user-interface thread, driven by
// private messages that the frame callbacks and other features post to the control.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "core/color_static.h"
#include "core/connection_settings.h"
#include "media/image_size.h"
#include "media/site.h"
#include "media/video_window.h"
#include "win/guarded.h"

namespace media {

// The picture's area when nothing asks for another, and the room around it in the control.
inline constexpr FrameSize kDefaultPicture{320, 240};

// What one layout decides; the Layout applies it.
struct Placement {
    RECT video{};
    std::optional<RECT> caption;    // shown there; hidden when absent
    std::optional<SIZE> hostSize;   // asked of the host
    bool announceSize = false;      // WM_OCX_GUI_WINDOW_SIZE with hostSize is posted too
    std::optional<SIZE> panelSize;  // told to the video window's panel
};

// A relayout in the control's own display mode.
Placement RelayoutPlacement(FrameSize requested, bool fixSize, SIZE fixed, SIZE initialControl) noexcept;

// Field formats arrive as half frames and are shown at twice their height.
FrameSize DisplaySize(FrameSize image) noexcept;

// The layout for a new image size with auto screen size on, unless FixSize holds it; the default
// picture size asks for a relayout instead.
enum class ImageLayoutKind { None, Relayout, Placed };
struct ImageLayout {
    ImageLayoutKind kind = ImageLayoutKind::None;
    Placement placement;
};
ImageLayout ImageSizePlacement(FrameSize image, bool fixSize) noexcept;

// What the viewer display modes give the viewer for a new image size: the rectangle of its window
// and, when the half-size view turns on or off with it, the new state (the zoom menu's mega-pixel
// mark and WM_OCX_HALF_SIZE follow it). With the mega-pixel option, a picture beyond 800 x 600 is
// shown at half its size, at most 800 x 600, while the half-size choice is on. Nothing while the
// control is stopping and such a picture would be halved.
struct ViewerImageLayout {
    RECT window{};
    std::optional<bool> halfSizeView;
};
std::optional<ViewerImageLayout> ViewerImagePlacement(FrameSize image, bool megaPixelOption, bool halfSizeChoice,
                                                      bool stopping) noexcept;

// The receive size nearest in width to `wanted` among a stream's resolutions; among equals the
// later one wins, and the current size stays only when no resolution is at least as near.
FrameSize NearestReceiveSize(FrameSize current, int wantedWidth, std::span<const FrameSize> resolutions) noexcept;

// The viewer display modes as the layout sees them: in them the viewer's window takes the
// picture's place, and the caption label and the video window stay hidden.
class ViewerWindow {
  public:
    virtual bool InViewerMode() noexcept = 0;
    virtual void SetViewerRect(const RECT& rect) noexcept = 0;
    virtual bool IsStopping() noexcept = 0;

  protected:
    ~ViewerWindow() = default;
};

class Layout {
  public:
    Layout(CCurWnd& video, core::ColorStatic& caption, ImageSize& image, const ViewState& view,
           win::Guarded<core::ConnectionSettings>& connection, MediaSite& site) noexcept;

    // Messages of the control.
    LRESULT OnMsgRelayout(WPARAM width, LPARAM height);
    LRESULT OnMsgImageSize(WPARAM width, LPARAM height);
    // 1 when a new receive size was asked of the server.
    LRESULT OnMsgAutoReceiveSize(WPARAM width, LPARAM height);
    LRESULT OnMsgResetSize(WPARAM, LPARAM);

    // Dispatch methods.
    bool ChangeSizeX(int32_t width, int32_t height);
    bool EnableAutoScreenSize(bool enable) noexcept;
    bool AutoChangeReceiveImgSize(bool enable, int32_t minWidth, int32_t minHeight, int32_t, int32_t) noexcept;
    int32_t GetCurrentImageWidth() noexcept { return image_.Get().width; }
    int32_t GetCurrentImageHeight() noexcept { return image_.Get().height; }

    // SetInfo 136: the next frame asks for the supported resolution nearest the fixed size.
    void RequestReceiveSize() noexcept { image_.RequestReceiveSize(); }

    void LayoutForImageSize(FrameSize image);

    // The viewer's size request (notify code 38): kind 1 saves the current image size and asks
    // for the rectangle's, any other kind for the saved one (WM_OCX_AUTO_RECEIVE_SIZE).
    void OnViewerSizeRequest(int kind, const RECT* rect);

    // The viewer display modes, once they exist.
    void AttachViewer(ViewerWindow* viewer) noexcept { viewer_ = viewer; }

    // SetInfo 129: the mega-pixel option of the viewer display modes (non-zero: on).
    void SetMegaPixelOption(int32_t option) noexcept { megaPixelOption_ = option != 0; }
    bool MegaPixelOption() const noexcept { return megaPixelOption_; }
    // The zoom menu's "mega-pixel view" item: turns the view and the half-size choice over. On,
    // the picture is laid out as 720 x 480; off, at its own size.
    void OnMenuMegaPixelView();
    bool HalfSizeChoice() const noexcept { return halfSize_; }
    // A switch to a camera of the first list turns the half-size choice on again.
    void ResetHalfSizeChoice() noexcept { halfSize_ = true; }
    // A camera switch and a disconnect end the mega-pixel view and lay the picture out again at
    // its present size; the half-size choice stays.
    void MegaPixelViewOff();

  private:
    void Apply(const Placement& placement);
    bool InViewerMode() const noexcept { return viewer_ && viewer_->InViewerMode(); }
    void HideOwnWindows();
    void Post(UINT msg, WPARAM wp, LPARAM lp) const noexcept;

    CCurWnd& video_;
    core::ColorStatic& caption_;
    ImageSize& image_;
    const ViewState& view_;
    win::Guarded<core::ConnectionSettings>& connection_;
    MediaSite& site_;
    ViewerWindow* viewer_ = nullptr;
    bool autoScreenSize_ = false;
    bool megaPixelOption_ = false;
    bool halfSize_ = true;
    FrameSize savedImage_{};  // the viewer's size requests go back to it
};

}  // namespace media
