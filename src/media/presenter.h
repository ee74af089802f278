// Presentation of the newest decoded frame. The status-notice thread calls OnFrameReady each time
// the frame callback has queued a frame (status 7): it draws the newest one into the video window,
// or, in device mode while full screen runs, over the whole screen. Every lock but the queue's is
// only tried, so this thread never waits for the user-interface thread.
#pragma once

#include <windows.h>

#include <atomic>

#include "core/color_static.h"
#include "core/status_line.h"
#include "media/site.h"
#include "media/video_window.h"

namespace media {

class CBufferControl;
class FullScreen;

class FramePresenter {
  public:
    FramePresenter(CBufferControl& queue, ViewState& state, CCurWnd& window, FullScreen& fullScreen,
                   core::StatusStore& status, core::ColorStatic& captionLabel, MediaSite& site) noexcept;
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Status-notice thread, status 7: present the newest queued frame. A busy lock skips this
    // frame; the next status 7 presents the newest one then.
    void OnFrameReady() noexcept;

    // Draws one frame into the video window (when it is shown) and refreshes what goes with it.
    bool PresentFrame(const BITMAPINFOHEADER& header, const void* pixels, const SYSTEMTIME& time) noexcept;

    // WM_OCX_REFRESH_CAPTION (user-interface thread): the status lines go to the video window's
    // caption and the caption label's zones, and both are repainted.
    void RefreshCaptionTexts();
    // After each presented frame: the caption label's zones follow the status lines. A zone is
    // repainted only when its text or colour changed.
    void RefreshCaptionLabel() noexcept;

    // The status callback refreshes the stream's frame header under this lock.
    VideoFormat& Format() noexcept { return state_.format; }

  private:
    CBufferControl& queue_;
    ViewState& state_;
    CCurWnd& window_;
    FullScreen& fullScreen_;
    core::StatusStore& status_;
    core::ColorStatic& captionLabel_;
    MediaSite& site_;
};

}  // namespace media
