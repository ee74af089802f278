/*
 * Works out where the caption, the picture and the viewer's window go, how large the control
 * should be and which receive size to request. The free functions compute these results from sizes
 * and flags without touching a window, and the Layout methods gather the inputs and carry the
 * results out. A new image size enters through LayoutForImageSize, which sizes the viewer in
 * viewer mode and otherwise applies a placement or posts a relayout that comes back as
 * OnMsgRelayout. Receive sizes take a separate path: OnViewerSizeRequest posts a wish and
 * OnMsgAutoReceiveSize decides whether it reaches the server.
 */
#include "media/layout.h"

#include <algorithm>
#include <cstdlib>

#include "core/private_messages.h"
#include "media/stream_tables.h"

namespace media {

namespace {

// The own display mode's frame around the picture: the caption label above it, a margin all round.
constexpr int kLayoutWidth = 360;  // the default control's width, the picture centred in it
constexpr int kPictureTop = 41;    // below the caption label
constexpr RECT kCaptionRect{19, 14, 341, 36};
constexpr int kImageLeft = 20;
constexpr int kImageTop = 42;
constexpr int kExtraWidth = 40;   // control width beyond the picture's
constexpr int kExtraHeight = 80;  // control height beyond the picture's
constexpr int kMinInitialSide = 10;

constexpr FrameSize kFieldSizes[] = {{640, 240}, {720, 240}, {720, 288}, {704, 240}, {704, 288}};

// The mega-pixel view: pictures beyond this are halved in the viewer, and the control's own
// display lays the view out at the size of a full D1 picture.
constexpr FrameSize kMegaPixelLimit{800, 600};
constexpr FrameSize kMegaPixelViewPicture{720, 480};

}  // namespace

// With a fixed size the picture fills the control from its origin. The caption stays absent, so
// Apply hides it, and the host request goes out without the size announcement.
Placement RelayoutPlacement(FrameSize requested, bool fixSize, SIZE fixed, SIZE initialControl) noexcept {
    Placement p;
    if (fixSize) {
        p.video = RECT{0, 0, fixed.cx, fixed.cy};
        p.hostSize = fixed;
        p.panelSize = fixed;
        return p;
    }
    // A request can shrink the picture area but not enlarge it past 320 x 240, and a smaller one
    // is centred in that area. For 160 x 120, left is (360 - 160) / 2 = 100 and top is 41 + (240 -
    // 120) / 2 = 101.
    const int width = std::min(requested.width, kDefaultPicture.width);
    const int height = std::min(requested.height, kDefaultPicture.height);
    const int left = (kLayoutWidth - width) / 2;
    const int top = kPictureTop + (kDefaultPicture.height - height) / 2;
    p.video = RECT{left, top, left + width, top + height};
    p.caption = kCaptionRect;
    // Both sides must exceed 10. Otherwise hostSize stays empty and Apply leaves the control's
    // size alone.
    if (initialControl.cx > kMinInitialSide && initialControl.cy > kMinInitialSide) {
        p.hostSize = initialControl;
        p.announceSize = true;
    }
    return p;
}

FrameSize DisplaySize(FrameSize image) noexcept {
    // Only an exact match is doubled: 720 x 240 becomes 720 x 480, while 352 x 240 is not in the
    // table and comes back unchanged.
    for (FrameSize field : kFieldSizes)
        if (field == image) return {image.width, image.height * 2};
    return image;
}

ImageLayout ImageSizePlacement(FrameSize image, bool fixSize) noexcept {
    const FrameSize shown = DisplaySize(image);
    if (fixSize) return {};
    if (shown == kDefaultPicture) return {ImageLayoutKind::Relayout, {}};
    ImageLayout layout{ImageLayoutKind::Placed, {}};
    Placement& p = layout.placement;
    // A 704 x 240 field is shown as 704 x 480, so the host is asked for 744 x 560 and the picture
    // lies at 20, 42, 724, 522.
    p.hostSize = SIZE{shown.width + kExtraWidth, shown.height + kExtraHeight};
    p.announceSize = true;
    p.panelSize = SIZE{shown.width, shown.height};
    p.video = RECT{kImageLeft, kImageTop, kImageLeft + shown.width, kImageTop + shown.height};
    // The caption's right edge follows the picture's, so the label widens or narrows with it.
    p.caption = RECT{kCaptionRect.left, kCaptionRect.top, shown.width + kImageLeft, kCaptionRect.bottom};
    return layout;
}

// An empty halfSizeView in the result means the view's state is left as it is, which differs from
// false, which turns it off.
std::optional<ViewerImageLayout> ViewerImagePlacement(FrameSize image, bool megaPixelOption, bool halfSizeChoice,
                                                      bool stopping) noexcept {
    ViewerImageLayout layout{RECT{0, 0, image.width, image.height}, std::nullopt};
    if (!megaPixelOption) return layout;
    // One side over the limit is enough to count as large: 1024 x 600 does not fit.
    if (image.width <= kMegaPixelLimit.width && image.height <= kMegaPixelLimit.height) {
        // The view ends for a picture that fits; the choice stays for the next large one.
        if (halfSizeChoice && !stopping) layout.halfSizeView = false;
        return layout;
    }
    if (!halfSizeChoice) return layout;
    if (stopping) return std::nullopt;
    // Each side is halved and then capped on its own. 1280 x 960 gives 640 x 480, and 1920 x 1080
    // gives 800 x 540 because the halved width of 960 meets the cap.
    layout.window = RECT{0, 0, std::min(image.width / 2, kMegaPixelLimit.width),
                         std::min(image.height / 2, kMegaPixelLimit.height)};
    layout.halfSizeView = true;
    return layout;
}

FrameSize NearestReceiveSize(FrameSize current, int wantedWidth, std::span<const FrameSize> resolutions) noexcept {
    FrameSize best = current;
    int bestDistance = std::abs(current.width - wantedWidth);
    for (FrameSize r : resolutions) {
        const int distance = std::abs(r.width - wantedWidth);
        // The current size sets the distance to beat, and a tie replaces it. With 640 current and
        // 480 wanted, both are 160 away from 320 as well, so a listed 320 x 240 takes over from
        // the current size.
        if (distance <= bestDistance) {
            best = r;
            bestDistance = distance;
        }
    }
    return best;
}

// Everything passed in is held by reference and must outlive the Layout. The viewer comes later
// through AttachViewer, and until then the control's own display mode applies.
Layout::Layout(CCurWnd& video, core::ColorStatic& caption, ImageSize& image, const ViewState& view,
               win::Guarded<core::ConnectionSettings>& connection, MediaSite& site) noexcept
    : video_(video), caption_(caption), image_(image), view_(view), connection_(connection), site_(site) {}

// Posting lets the calling method finish before the message is handled. Without a control window
// the message is dropped.
void Layout::Post(UINT msg, WPARAM wp, LPARAM lp) const noexcept {
    if (HWND control = site_.ControlWindow()) ::PostMessageW(control, msg, wp, lp);
}

// Each absent optional leaves its step out, except the caption, which is hidden. A window not yet
// created is passed over, but the host request is still made.
void Layout::Apply(const Placement& p) {
    if (HWND caption = caption_.Hwnd()) {
        if (p.caption) {
            const RECT& c = *p.caption;
            ::MoveWindow(caption, c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
        }
        ::ShowWindow(caption, p.caption ? SW_SHOW : SW_HIDE);
    }
    if (HWND video = video_.Hwnd()) {
        ::MoveWindow(video, p.video.left, p.video.top, p.video.right - p.video.left, p.video.bottom - p.video.top,
                     TRUE);
        if (p.panelSize) ::PostMessageW(video, WM_VIDEO_PANEL_SIZE, p.panelSize->cx, p.panelSize->cy);
    }
    if (p.hostSize) {
        if (p.announceSize) Post(ombrix::WM_OCX_GUI_WINDOW_SIZE, p.hostSize->cx, p.hostSize->cy);
        site_.RequestControlSize(p.hostSize->cx, p.hostSize->cy);
    }
}

void Layout::HideOwnWindows() {
    if (HWND caption = caption_.Hwnd()) ::ShowWindow(caption, SW_HIDE);
    if (HWND video = video_.Hwnd()) ::PostMessageW(video, WM_VIDEO_SHOW, FALSE, 0);
}

LRESULT Layout::OnMsgRelayout(WPARAM width, LPARAM height) {
    // The message's size is ignored in viewer mode. The viewer's rectangle changes here only under
    // FixSize; otherwise it keeps what the last image size gave it.
    if (InViewerMode()) {
        HideOwnWindows();
        if (site_.FixSize()) {
            const SIZE fixed = site_.FixedSize();
            site_.RequestControlSize(fixed.cx, fixed.cy);
            viewer_->SetViewerRect(RECT{0, 0, fixed.cx, fixed.cy});
        }
        return 0;
    }
    const FrameSize requested{static_cast<int>(width), static_cast<int>(height)};
    Apply(RelayoutPlacement(requested, site_.FixSize(), site_.FixedSize(), site_.InitialControlSize()));
    // Undoes the hiding done by HideOwnWindows when the control has left viewer mode.
    if (HWND video = video_.Hwnd()) ::PostMessageW(video, WM_VIDEO_SHOW, TRUE, 0);
    return 0;
}

void Layout::LayoutForImageSize(FrameSize image) {
    // Auto screen size starts off, so new image sizes, and the layouts requested by the mega-pixel
    // methods, have no effect until EnableAutoScreenSize turns it on.
    if ((image.width == 0 && image.height == 0) || !autoScreenSize_) return;
    if (InViewerMode()) {
        if (HWND caption = caption_.Hwnd()) ::ShowWindow(caption, SW_HIDE);
        const std::optional<ViewerImageLayout> layout =
            ViewerImagePlacement(image, megaPixelOption_, halfSize_, viewer_->IsStopping());
        if (!layout) return;
        viewer_->SetViewerRect(layout->window);
        if (layout->halfSizeView) {
            site_.MarkMegaPixelView(*layout->halfSizeView);
            Post(ombrix::WM_OCX_HALF_SIZE, *layout->halfSizeView ? 1 : 0, 0);
        }
        return;
    }
    const ImageLayout layout = ImageSizePlacement(image, site_.FixSize());
    switch (layout.kind) {
        case ImageLayoutKind::None:
            break;
        case ImageLayoutKind::Relayout:
            // The relayout puts the windows back in the default frame, but without FixSize its
            // placement carries no panel size, so the panel is told separately below.
            Post(ombrix::WM_OCX_RELAYOUT, kDefaultPicture.width, kDefaultPicture.height);
            if (HWND video = video_.Hwnd())
                ::PostMessageW(video, WM_VIDEO_PANEL_SIZE, kDefaultPicture.width, kDefaultPicture.height);
            break;
        case ImageLayoutKind::Placed:
            Apply(layout.placement);
            break;
    }
}

LRESULT Layout::OnMsgImageSize(WPARAM width, LPARAM height) {
    LayoutForImageSize({static_cast<int>(width), static_cast<int>(height)});
    return 0;
}

LRESULT Layout::OnMsgAutoReceiveSize(WPARAM width, LPARAM height) {
    if (site_.DeviceMode() == core::DeviceMode::Device) return 0;
    const SIZE fixed = site_.FixedSize();
    // A request without a width asks for the fixed size.
    const FrameSize wanted =
        width == 0 ? FrameSize{fixed.cx, fixed.cy} : FrameSize{static_cast<int>(width), static_cast<int>(height)};
    const FrameSize current = image_.Get();
    // The receive size is left alone while a recording runs.
    if (view_.recording) return 0;
    core::CameraList list = core::CameraList::First;
    int camera = -1;
    {
        // The list and camera are copied in a short scope so that the lock is released before the
        // calls to the site and the client.
        auto c = connection_.Lock();
        list = c->cameraList;
        camera = c->camera;
    }
    if (list == core::CameraList::Second || camera < 0 || wanted == current) return 0;
    const std::optional<CameraCaps> caps = site_.Camera(list, camera);
    const int stream = view_.stream;
    // The stream index is checked at both ends before it indexes the camera's video list.
    if (!caps || stream < 0 || stream >= static_cast<int>(caps->video.size())) return 0;
    const std::vector<FrameSize>& resolutions = caps->video[stream].resolutions;
    if (resolutions.size() <= 1) return 0;
    // Heights play no part in the choice.
    const FrameSize best = NearestReceiveSize(current, wanted.width, resolutions);
    // The nearest resolution may be the one already received, and then nothing is sent.
    if (best == current) return 0;
    streamclient::WebCamClient* client = site_.Client();
    if (!client) return 0;
    client->ChangeResolution(0, camera, 0, best.width, best.height, 0, kControlVersion, 0);
    return 1;
}

// A second request of kind 1 overwrites the saved size with the size at that moment. If none was
// saved, the other kinds post a width of 0, which OnMsgAutoReceiveSize takes as a wish for the
// fixed size.
void Layout::OnViewerSizeRequest(int kind, const RECT* rect) {
    if (kind == 1) {
        if (!rect) return;
        savedImage_ = image_.Get();
        Post(ombrix::WM_OCX_AUTO_RECEIVE_SIZE, static_cast<WPARAM>(rect->right - rect->left),
             static_cast<LPARAM>(rect->bottom - rect->top));
        return;
    }
    Post(ombrix::WM_OCX_AUTO_RECEIVE_SIZE, static_cast<WPARAM>(savedImage_.width),
         static_cast<LPARAM>(savedImage_.height));
}

LRESULT Layout::OnMsgResetSize(WPARAM, LPARAM) {
    // Under FixSize the default size must not reach the viewer, so the relayout is posted and
    // OnMsgRelayout gives it the fixed rectangle.
    if (InViewerMode() && !site_.FixSize())
        viewer_->SetViewerRect(RECT{0, 0, kDefaultPicture.width, kDefaultPicture.height});
    else
        Post(ombrix::WM_OCX_RELAYOUT, kDefaultPicture.width, kDefaultPicture.height);
    image_.Reset();
    return 0;
}

bool Layout::ChangeSizeX(int32_t width, int32_t height) {
    if (!site_.FixSize()) return false;
    // Stored before the windows move, so that a later relayout works from the new size.
    site_.SetFixedSize(SIZE{width, height});
    if (HWND video = video_.Hwnd()) ::MoveWindow(video, 0, 0, width, height, TRUE);
    site_.RequestControlSize(width, height);
    if (InViewerMode()) viewer_->SetViewerRect(RECT{0, 0, width, height});
    return true;
}

bool Layout::EnableAutoScreenSize(bool enable) noexcept {
    autoScreenSize_ = enable;
    return true;
}

bool Layout::AutoChangeReceiveImgSize(bool enable, int32_t, int32_t, int32_t, int32_t) noexcept {
    // The minimum sizes were never used; the nearest supported size is asked for instead.
    image_.EnableReceiveSizeRequests(enable);
    return true;
}

void Layout::OnMenuMegaPixelView() {
    const bool on = !site_.IsMegaPixelViewMarked();
    site_.MarkMegaPixelView(on);
    Post(ombrix::WM_OCX_HALF_SIZE, on ? 1 : 0, 0);
    // Set before the layout call, because ViewerImagePlacement reads the choice. In the control's
    // own display, 720 x 480 leads to a control of 760 x 560 unless FixSize holds it.
    halfSize_ = on;
    LayoutForImageSize(on ? kMegaPixelViewPicture : image_.Get());
}

void Layout::MegaPixelViewOff() {
    site_.MarkMegaPixelView(false);
    Post(ombrix::WM_OCX_HALF_SIZE, 0, 0);
    LayoutForImageSize(image_.Get());
}

}  // namespace media
