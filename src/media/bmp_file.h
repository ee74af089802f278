// Snapshots as uncompressed BMP files: the 14-byte file header, a 40-byte BITMAPINFOHEADER and the
// frame's rows as they lie (bottom-up, 24 bits a pixel, no palette), each padded to four bytes.
#pragma once

#include <string>

#include "media/frame_pixels.h"

namespace media {

// True only when the file was written completely; on any failure nothing is left at `path` and a
// file that was there stays as it was.
bool SaveBmpFile(const std::wstring& path, const FramePixels& frame) noexcept;

}  // namespace media
