// A frame saved as a snapshot file, as the snapshot dialog and the file snapshot save it: a field
// of an interlaced picture first doubled in height, then written as JPEG or BMP.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "media/frame_pixels.h"

namespace media {

enum class SnapshotFormat { Jpeg, Bmp };

// JPEG for a name whose last extension is ".jpg" in any case, BMP for any other.
SnapshotFormat FormatForPath(std::wstring_view path) noexcept;

// 640 × 240, 720 × 240 and 720 × 288 carry one field of an interlaced picture; they are shown and
// saved at twice their height.
bool IsFieldFormat(int width, int height) noexcept;

// Doubles the frame's height into `destination` (2 × height rows of the frame's stride), in the
// frame's row order: row 2r is source row r, each odd row the average of its neighbours, the last
// row a copy of the last source row. False, with nothing written, when either is too small.
bool LineDouble24(const FramePixels& frame, std::span<std::uint8_t> destination) noexcept;

// Writes the frame to `path` in `format`, a field format at double height. True only when the file
// was written completely; otherwise nothing is left at `path` and a file that was there stays.
bool SaveSnapshotFile(const std::wstring& path, SnapshotFormat format, const FramePixels& frame) noexcept;

}  // namespace media
