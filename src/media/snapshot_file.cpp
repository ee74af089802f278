/*
 * Checks a 24-bit frame and hands it to the BMP or JPEG writer. For the sizes IsFieldFormat
 * accepts, SaveSnapshotFile first allocates a buffer and has LineDouble24 fill it; other sizes go
 * to the writer as they came. No state is kept between calls.
 */
#include "media/snapshot_file.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "media/bmp_file.h"
#include "media/jpeg_file.h"

namespace media {

SnapshotFormat FormatForPath(std::wstring_view path) noexcept {
    const auto name = path.find_last_of(L"\\/:");
    const auto dot = path.find_last_of(L'.');
    // A dot before the last separator belongs to a folder: in C:\a.jpg\shot the dot is at 4 and
    // the separator at 8, so the result is BMP.
    if (dot == std::wstring_view::npos || (name != std::wstring_view::npos && dot < name)) return SnapshotFormat::Bmp;
    const std::wstring_view extension = path.substr(dot + 1);
    return ::CompareStringOrdinal(extension.data(), static_cast<int>(extension.size()), L"jpg", 3, TRUE) == CSTR_EQUAL
               ? SnapshotFormat::Jpeg
               : SnapshotFormat::Bmp;
}

bool IsFieldFormat(int width, int height) noexcept {
    return (width == 640 && height == 240) || (width == 720 && height == 240) || (width == 720 && height == 288);
}

bool LineDouble24(const FramePixels& frame, std::span<std::uint8_t> destination) noexcept {
    if (!frame.Fits()) return false;
    const std::size_t stride = static_cast<std::size_t>(frame.stride), rowBytes = frame.width * std::size_t{3};
    const int rows = frame.height;
    // Divided rather than multiplied, so that no product can overflow: for 240 rows of stride
    // 2160, 1036800 / 2 / 2160 is 240, just enough.
    if (destination.size() / 2 / stride < static_cast<std::size_t>(rows)) return false;
    std::uint8_t* out = destination.data();
    for (int r = 0; r < rows; ++r)
        std::memcpy(out + stride * 2 * r, frame.Row(r), rowBytes);
    std::memcpy(out + stride * (2 * rows - 1), frame.Row(rows - 1), rowBytes);
    // The averages read the even rows, so those are copied first. Three source rows fill 0, 2 and
    // 4, the last copy fills 5, and this loop fills 1 and 3; bytes 10 and 13 give 11.
    for (int k = 0; k + 1 < rows; ++k) {
        const std::uint8_t* above = out + stride * 2 * k;
        const std::uint8_t* below = above + stride * 2;
        std::uint8_t* between = out + stride * (2 * k + 1);
        for (std::size_t i = 0; i < rowBytes; ++i)
            between[i] = static_cast<std::uint8_t>((above[i] + below[i]) >> 1);
    }
    return true;
}

bool SaveSnapshotFile(const std::wstring& path, SnapshotFormat format, const FramePixels& frame) noexcept {
    if (!frame.Fits()) return false;
    // The doubled picture is the caller's frame read afresh each time: saving twice gives the same
    // file twice.
    std::vector<std::uint8_t> doubled;
    FramePixels picture = frame;
    if (IsFieldFormat(frame.width, frame.height)) {
        try {
            doubled.resize(static_cast<std::size_t>(frame.stride) * frame.height * 2);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!LineDouble24(frame, doubled)) return false;
        picture = {doubled, frame.width, frame.height * 2, frame.stride};
    }
    if (format == SnapshotFormat::Bmp) return SaveBmpFile(path, picture);
    CJpegFile jpeg;
    return jpeg.Save(path, picture);
}

}  // namespace media
