#include "media/jpeg_file.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "media/ycbcr_rows.h"
#include "win/replacing_file.h"

namespace media {

namespace {

// Where the compressor's rows come from: packed rows of a whole picture, unpacked, or a frame
// converted row by row as it goes, straight into the compressor's samples.
struct RowSource {
    const std::uint8_t* packed = nullptr;  // PackedRowBytes(width) × height
    const FramePixels* frame = nullptr;

    void Fill(int y, int width, JSAMPLE* row) const noexcept {
        if (packed)
            UnpackRow(packed + PackedRowBytes(width) * static_cast<std::size_t>(y), width, row);
        else
            YcbcrRow(frame->Row(frame->height - 1 - y), width, row);  // the last row in memory is the top
    }
};

// The library's error exit must not return: it jumps back to Compress, whose frame holds nothing
// with a destructor, and neither does any frame between (the library's own, and our destination's,
// which never raises an error).
struct ErrorManager {
    jpeg_error_mgr base;  // first, so that the library's pointer is ours
    std::jmp_buf escape;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void OnOutput(j_common_ptr) {}  // a snapshot fails silently: no message box, no log

// The library's output buffer, emptied into the file. A failed write is remembered by the file,
// which then skips the rest; the compressor runs to its end and the save reports the failure.
struct Destination {
    jpeg_destination_mgr base;  // first, so that the library's pointer is ours
    win::ReplacingFile* file;
    JOCTET* buffer;
    std::size_t size;
};

Destination* DestinationOf(j_compress_ptr info) noexcept {
    return reinterpret_cast<Destination*>(info->dest);
}

void OnInitDestination(j_compress_ptr info) {
    Destination* d = DestinationOf(info);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = d->size;
}

boolean OnEmptyBuffer(j_compress_ptr info) {
    Destination* d = DestinationOf(info);
    d->file->Write(d->buffer, d->size);
    OnInitDestination(info);
    return TRUE;
}

void OnTermDestination(j_compress_ptr info) {
    Destination* d = DestinationOf(info);
    d->file->Write(d->buffer, d->size - d->base.free_in_buffer);
}

// Compresses the source's rows into `destination`; false on a library error. `row` holds width × 3
// samples. Between setjmp and the jump back there is no object with a destructor on this frame: the
// compressor is destroyed on both paths by hand.
bool Compress(const RowSource& source, int width, int height, int quality, Destination& destination,
              JSAMPLE* row) noexcept {
    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnOutput;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.base.init_destination = OnInitDestination;
    destination.base.empty_output_buffer = OnEmptyBuffer;
    destination.base.term_destination = OnTermDestination;
    info.dest = &destination.base;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    // The rows are Y, Cb, Cr already: the library converts no colour.
    info.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[] = {row};
    while (info.next_scanline < info.image_height) {
        source.Fill(static_cast<int>(info.next_scanline), width, row);
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Room for a whole snapshot of the common sizes, so that the file takes it in one write.
constexpr std::size_t kOutputBuffer = 256 * 1024;

}  // namespace

bool PackYuv422(const FramePixels& frame, std::span<std::uint8_t> out) noexcept {
    const std::size_t rowBytes = PackedRowBytes(frame.width);
    if (!frame.Fits() || out.size() / rowBytes < static_cast<std::size_t>(frame.height)) return false;
    for (int y = 0; y < frame.height; ++y)
        PackRow(frame.Row(frame.height - 1 - y), frame.width, out.data() + rowBytes * y);
    return true;
}

namespace {

// `row` holds width × 3 samples.
bool WriteJpeg(const std::wstring& path, const RowSource& source, int width, int height, int quality,
               JSAMPLE* row) noexcept {
    std::unique_ptr<JOCTET[]> output;
    try {
        output = std::make_unique_for_overwrite<JOCTET[]>(kOutputBuffer);
    } catch (const std::bad_alloc&) {
        return false;
    }
    win::ReplacingFile file;
    if (!file.Open(path)) return false;
    Destination destination{{}, &file, output.get(), kOutputBuffer};
    return Compress(source, width, height, quality, destination, row) && file.Commit();
}

}  // namespace

bool CJpegFile::Save(const std::wstring& path, const FramePixels& frame, int quality) noexcept {
    if (!frame.Fits() || frame.width > kMaxSide || frame.height > kMaxSide) return false;
    // The frame is converted a row at a time, just ahead of the compressor, into a row kept while
    // the width stays: the samples are those of PackYuv422 unpacked, without a picture-sized copy.
    if (frame.width != width_) {
        try {
            buffer_.assign((static_cast<std::size_t>(frame.width) * 3 + sizeof(Block) - 1) / sizeof(Block), Block{});
        } catch (const std::bad_alloc&) {
            buffer_.clear();
            width_ = 0;
            return false;
        }
        width_ = frame.width;
    }
    return WriteJpeg(path, RowSource{nullptr, &frame}, frame.width, frame.height, quality,
                     reinterpret_cast<JSAMPLE*>(buffer_.data()));
}

bool CJpegFile::WriteFile(const std::wstring& path, std::span<const std::uint8_t> packed, int width, int height,
                          int quality) noexcept {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (packed.size() / PackedRowBytes(width) < static_cast<std::size_t>(height)) return false;
    std::vector<JSAMPLE> row;
    try {
        row.resize(static_cast<std::size_t>(width) * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return WriteJpeg(path, RowSource{packed.data(), nullptr}, width, height, quality, row.data());
}

}  // namespace media
