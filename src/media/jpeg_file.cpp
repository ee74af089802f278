#include "media/jpeg_file.h"

#include <windows.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include "win/replacing_file.h"

namespace media {

namespace {

std::uint8_t Clamp(int v) noexcept {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

struct Yuv {
    int y, u, v;
};

// JPEG's own YCbCr (the JFIF equations), in 15-bit fixed point: a decoder turns these samples back
// into the frame's colours. Each chroma row sums to zero, so grey stays at 128; >> of a negative
// value is an arithmetic shift.
Yuv ToYuv(const std::uint8_t* bgr) noexcept {
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    return {Clamp((19235 * g + 9798 * r + 3736 * b) >> 15), Clamp(((16384 * b - 10855 * g - 5529 * r) >> 15) + 128),
            Clamp(((16384 * r - 13720 * g - 2664 * b) >> 15) + 128)};
}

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

// Compresses the packed rows into `destination`; false on a library error. `row` holds width × 3
// bytes. Between setjmp and the jump back there is no object with a destructor on this frame: the
// compressor is destroyed on both paths by hand.
bool Compress(const std::uint8_t* packed, std::size_t packedRow, int width, int height, int quality,
              Destination& destination, JSAMPLE* row) noexcept {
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
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* in = packed + packedRow * info.next_scanline;
        JSAMPLE* out = row;
        for (int x = 0; x < width; x += 2, in += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[3];
            out += 3;
            if (x + 1 < width) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[3];
                out += 3;
            }
        }
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

constexpr std::size_t kOutputBuffer = 64 * 1024;

}  // namespace

bool PackYuv422(const FramePixels& frame, std::span<std::uint8_t> out) noexcept {
    const std::size_t rowBytes = PackedRowBytes(frame.width);
    if (!frame.Fits() || out.size() / rowBytes < static_cast<std::size_t>(frame.height)) return false;
    std::uint8_t* o = out.data();
    // The source's last row in memory is the top of the picture.
    for (int y = frame.height - 1; y >= 0; --y) {
        const std::uint8_t* p = frame.Row(y);
        for (int x = 0; x < frame.width; x += 2, p += 6, o += 4) {
            const Yuv first = ToYuv(p);
            const Yuv second = x + 1 < frame.width ? ToYuv(p + 3) : first;
            o[0] = static_cast<std::uint8_t>(first.y);
            o[1] = static_cast<std::uint8_t>((first.u + second.u) >> 1);
            o[2] = static_cast<std::uint8_t>(second.y);
            o[3] = static_cast<std::uint8_t>((first.v + second.v) >> 1);
        }
    }
    return true;
}

bool CJpegFile::Save(const std::wstring& path, const FramePixels& frame, int quality) noexcept {
    if (!frame.Fits()) return false;
    const std::size_t bytes = PackedRowBytes(frame.width) * static_cast<std::size_t>(frame.height);
    if (frame.width != width_ || frame.height != height_) {
        try {
            buffer_.assign((bytes + sizeof(Block) - 1) / sizeof(Block), Block{});
        } catch (const std::bad_alloc&) {
            buffer_.clear();
            width_ = height_ = 0;
            return false;
        }
        width_ = frame.width;
        height_ = frame.height;
    }
    const std::span<std::uint8_t> packed(reinterpret_cast<std::uint8_t*>(buffer_.data()), bytes);
    return PackYuv422(frame, packed) && WriteFile(path, packed, frame.width, frame.height, quality);
}

bool CJpegFile::WriteFile(const std::wstring& path, std::span<const std::uint8_t> packed, int width, int height,
                          int quality) noexcept {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    const std::size_t packedRow = PackedRowBytes(width);
    if (packed.size() / packedRow < static_cast<std::size_t>(height)) return false;
    std::vector<JSAMPLE> row, output;
    try {
        row.resize(static_cast<std::size_t>(width) * 3);
        output.resize(kOutputBuffer);
    } catch (const std::bad_alloc&) {
        return false;
    }
    win::ReplacingFile file;
    if (!file.Open(path)) return false;
    Destination destination{{}, &file, output.data(), output.size()};
    if (!Compress(packed.data(), packedRow, width, height, quality, destination, row.data())) return false;
    return file.Commit();
}

}  // namespace media
