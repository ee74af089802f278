// The snapshot dialog: the newest frame with its date and time, saved as JPEG or BMP or printed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "media/frame_pixels.h"
#include "media/frame_queue.h"
#include "win/dialog.h"

namespace media {

class SnapshotDialog final : public win::Dialog {
  public:
    SnapshotDialog();
    ~SnapshotDialog() override;

    // Copies the frame to show (under the frame queue's lock, before the dialog runs). Throws
    // std::bad_alloc when the copy can't be had.
    void Take(const CVideoBuffer& frame);
    FramePixels Pixels() const noexcept;
    const std::wstring& FileName() const noexcept { return fileName_; }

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
