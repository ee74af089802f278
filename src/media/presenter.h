// Presentation of the newest decoded frame. The status-notice thread calls OnFrameReady each time
// the frame callback has queued a frame (status 7): it draws the newest one into the video window,
// or, in device mode while full screen runs, over the whole screen. Every lock but the queue's is
// only tried, so this thread never waits for the user-interface thread.
#pragma once

#include <windows.h>

#include <atomic>

#include "win/guarded.h"

namespace media {

class CBufferControl;
class CCurWnd;
class FullScreen;

// The frame header of the stream: the status callback refreshes it from the library under its
// lock; the presentation keeps its size equal to the frame drawn.
using VideoFormat = win::Guarded<BITMAPINFOHEADER>;

// What a presentation needs of its owner beyond the windows.
class PresentationSite {
  public:
    // Device mode: one device on the link; server mode: a recorder or server of several cameras.
    virtual bool DeviceMode() const noexcept = 0;
    // After each presented frame, on the presenting thread: the status line and the caption label
    // follow the frame's time.
    virtual void OnFramePresented(const SYSTEMTIME& frameTime) noexcept = 0;

  protected:
    ~PresentationSite() = default;
};

class FramePresenter {
  public:
    FramePresenter(CBufferControl& queue, CCurWnd& window, FullScreen& fullScreen, PresentationSite& site) noexcept;
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Status-notice thread, status 7: present the newest queued frame. A busy lock skips this
    // frame; the next status 7 presents the newest one then.
    void OnFrameReady() noexcept;

    // Draws one frame into the video window (when it is shown) and refreshes what goes with it.
    bool PresentFrame(const BITMAPINFOHEADER& header, const void* pixels, const SYSTEMTIME& time) noexcept;

    // 1 while the video window shows a picture: every presentation sets it; the status-notice
    // thread clears it when a notice replaces the picture.
    std::atomic<bool>& VideoShown() noexcept { return videoShown_; }
    VideoFormat& Format() noexcept { return format_; }

  private:
    CBufferControl& queue_;
    CCurWnd& window_;
    FullScreen& fullScreen_;
    PresentationSite& site_;
    VideoFormat format_;
    std::atomic<bool> videoShown_{false};
};

}  // namespace media
