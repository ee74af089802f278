// Full screen: a modal, borderless, topmost dialog the size of the screen that shows the newest
// decoded frame stretched over it, and ends at the first click or key press. In server mode it
// redraws itself from the frame queue every 30 ms; in device mode the status-notice thread draws
// each new frame into it.
#pragma once

#include <windows.h>

#include "media/frame_queue.h"
#include "media/site.h"
#include "media/viewer_link.h"
#include "media/video_window.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace media {

class FullScreen : public win::Dialog {
  public:
    static constexpr COLORREF kNoPicture = 0x960000;
    static constexpr UINT kRedrawMs = 30;

    FullScreen(CBufferControl& queue, ViewState& state, MediaSite& site) noexcept;

    // The viewer display modes, once they exist: the viewer goes full screen by itself there.
    void AttachViewer(ViewerLink* viewer) noexcept { viewer_ = viewer; }

    // FullScreenX: while a stream plays and a picture has been shown, runs full screen until the
    // user ends it; true then. False at once otherwise. In a viewer display mode the multi-viewer
    // (when made) and, while a stream plays, the viewer are asked to go full screen, and the
    // answer is false although they do.
    bool FullScreenX();

    enum class Drawn { Busy, NotRunning, Done };
    // Status-notice thread (device mode): draws the frame over the screen while full screen runs.
    // Busy when the full-screen lock was taken; NotRunning when the video window should draw it.
    // The caller holds the format's lock, which this leaves alone.
    Drawn DrawFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept;

  private:
    struct Screen {
        bool running = false;
        HWND window = nullptr;  // while running
        UniqueDrawDib drawDib;
        SIZE size{};
    };

    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void Stop();
    void Redraw(HDC dc);

    CBufferControl& queue_;
    ViewState& state_;
    MediaSite& site_;
    ViewerLink* viewer_ = nullptr;
    win::Guarded<Screen> screen_;  // the full-screen lock
};

}  // namespace media
