// The snapshot dialog: the newest frame with its date and time, saved as JPEG or BMP or printed.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "media/frame_pixels.h"
#include "media/frame_queue.h"
#include "win/dialog.h"

namespace media {

// The snapshot's printout on `dc`: on a printer a document of one page, on a metafile (to look at
// it) the page alone. The line `caption` (the date, two spaces, the time) in the page's upper part
// and the picture from near its corner, each pixel 7 dots wide and 7 high (14 for a field of an
// interlaced picture). False when the picture's rows are not DIB rows or the device refused.
bool PrintSnapshot(HDC dc, const FramePixels& picture, std::wstring_view caption);

class SnapshotDialog final : public win::Dialog {
  public:
    SnapshotDialog();
    ~SnapshotDialog() override;

    // Copies the frame to show (under the frame queue's lock, before the dialog runs). Throws
    // std::bad_alloc when the copy can't be had.
    void Take(const CVideoBuffer& frame);
    FramePixels Pixels() const noexcept;

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnFinalMessage() override;
    // The picture stretched into the picture frame.
    void DrawPicture(HDC dc, const RECT& area);
    void Save();
    void Print();

    HANDLE drawDib_ = nullptr;  // the DrawDib handle, while the dialog is up
    std::vector<std::uint8_t> pixels_;
    BITMAPINFOHEADER header_{};
    std::wstring date_, time_, fileName_;
};

}  // namespace media
