#include "media/presenter.h"

#include <chrono>

#include "media/frame_queue.h"
#include "media/full_screen.h"

namespace media {

namespace {

constexpr auto kQueueWait = std::chrono::milliseconds(20);
constexpr COLORREF kLabelBack = 0;

}  // namespace

FramePresenter::FramePresenter(CBufferControl& queue, ViewState& state, CCurWnd& window, FullScreen& fullScreen,
                               core::StatusStore& status, core::ColorStatic& captionLabel, MediaSite& site) noexcept
    : queue_(queue),
      state_(state),
      window_(window),
      fullScreen_(fullScreen),
      status_(status),
      captionLabel_(captionLabel),
      site_(site) {}

void FramePresenter::OnFrameReady() noexcept {
    const std::optional<core::DeviceMode> mode = site_.TryDeviceMode();
    if (!mode) return;
    // The status callback holds the format while it refreshes it from a new stream.
    auto format = state_.format.TryLock();
    if (!format) return;
    auto queue = queue_.Lock(kQueueWait);
    if (!queue) return;
    queue->RemoveAllButLast();
    if (const CVideoBuffer* frame = queue->GetAt(0); frame && frame->GetData()) {
        const BITMAPINFOHEADER header = frame->Header();
        KeepFormatSize(**format, header);
        if (*mode == core::DeviceMode::Server) {
            // Full screen draws by itself from its timer in server mode.
            PresentFrame(header, frame->GetData(), frame->Time());
        } else {
            switch (fullScreen_.DrawFrame(header, frame->GetData())) {
                case FullScreen::Drawn::NotRunning:
                    PresentFrame(header, frame->GetData(), frame->Time());
                    break;
                case FullScreen::Drawn::Busy:
                case FullScreen::Drawn::Done:
                    break;
            }
        }
    }
    // The newest frame stays queued, for full screen and snapshots.
    if (queue->GetCount() > 1) queue->RemoveHead();
}

bool FramePresenter::PresentFrame(const BITMAPINFOHEADER& header, const void* pixels, const SYSTEMTIME& time) noexcept {
    state_.videoShown = true;
    window_.DrawFrame(header, pixels);
    site_.FeedCameraCfgPreview(header, pixels);
    site_.RefreshStatusLine(time);
    if (!site_.FixSize()) RefreshCaptionLabel();
    return true;
}

void FramePresenter::RefreshCaptionLabel() noexcept {
    auto lines = status_.TryLock();
    if (!lines) return;
    const core::StatusLines& l = **lines;
    captionLabel_.SetLeftText(l.line2, l.colour, kLabelBack);
    captionLabel_.SetRightText(l.line4, l.colour, kLabelBack);
    captionLabel_.SetMiddleText(l.line3, l.colour, kLabelBack);
}

void FramePresenter::RefreshCaptionTexts() {
    if (auto lines = status_.TryLock()) {
        const core::StatusLines& l = **lines;
        window_.SetCaption(l.line1, l.colour, CCurWnd::kBackground);
        captionLabel_.SetLeftText(l.line2, l.colour, kLabelBack);
        captionLabel_.SetRightText(l.line4, l.colour, kLabelBack);
        captionLabel_.SetMiddleText(l.line3, l.colour, kLabelBack);
    }
    if (captionLabel_.Hwnd()) ::InvalidateRect(captionLabel_.Hwnd(), nullptr, TRUE);
    window_.Repaint();
}

}  // namespace media
