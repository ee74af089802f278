// What the server link tells the detection-editing mode. Every call comes on one of the client
// library's threads and returns at once: what the dialog must do is posted to it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace detect {

// The statuses the dialog shows in place of the picture.
enum DialogStatus : int {
    kStatusCannotConnect = 0,
    kStatusConnected = 1,
    kStatusServerClosed = 2,
    kStatusConnecting = 4,
    kStatusVideoLost = 5,
};

class DetectionSink {
  public:
    // The stream's format became known, or its picture size changed.
    virtual void OnVideoFormat(const BITMAPINFOHEADER& format) noexcept = 0;
    // A decoded frame: 24-bit rows of width × 3 bytes, bottom-up.
    virtual void OnVideoFrame(const uint8_t* pixels, int32_t width, int32_t height, size_t size) noexcept = 0;
    virtual void OnLinkStatus(DialogStatus status) noexcept = 0;
    // A camera's motion began or ended.
    virtual void OnMotionReport(int32_t camera, bool motion) noexcept = 0;

  protected:
    ~DetectionSink() = default;
};

}  // namespace detect
