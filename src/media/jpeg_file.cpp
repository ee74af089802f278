#include "media/jpeg_file.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include "win/replacing_file.h"

namespace media {

namespace {

// JPEG's own YCbCr (the JFIF equations) in 15-bit fixed point, so that a decoder turns the samples
// back into the frame's colours. Each chroma row sums to zero and its largest weight is half of
// 32768, so every result lies within 0..255 without clamping; >> of a negative value is an
// arithmetic shift. The products come from tables, which are faster here than multiplying.
struct Products {
    int value[256];
};
constexpr Products Times(int coefficient) {
    Products p{};
    for (int i = 0; i < 256; ++i)
        p.value[i] = i * coefficient;
    return p;
}
constexpr Products kYg = Times(19235), kYr = Times(9798), kYb = Times(3736);
constexpr Products kUg = Times(-10855), kUr = Times(-5529), kVg = Times(-13720), kVb = Times(-2664);

inline int Luma(int b, int g, int r) noexcept {
    return (kYg.value[g] + kYr.value[r] + kYb.value[b]) >> 15;
}
inline int BlueChroma(int b, int g, int r) noexcept {
    return (((b << 14) + kUg.value[g] + kUr.value[r]) >> 15) + 128;
}
inline int RedChroma(int b, int g, int r) noexcept {
    return (((r << 14) + kVg.value[g] + kVb.value[b]) >> 15) + 128;
}

// One picture row of BGR pixels into packed 4:2:2 samples, two pixels a step.
void PackRow(const std::uint8_t* p, int width, std::uint8_t* o) noexcept {
    int x = 0;
    for (; x + 1 < width; x += 2, p += 6, o += 4) {
        o[0] = static_cast<std::uint8_t>(Luma(p[0], p[1], p[2]));
        o[1] = static_cast<std::uint8_t>((BlueChroma(p[0], p[1], p[2]) + BlueChroma(p[3], p[4], p[5])) >> 1);
        o[2] = static_cast<std::uint8_t>(Luma(p[3], p[4], p[5]));
        o[3] = static_cast<std::uint8_t>((RedChroma(p[0], p[1], p[2]) + RedChroma(p[3], p[4], p[5])) >> 1);
    }
    if (x < width) {  // an odd last pixel is its own pair
        o[0] = o[2] = static_cast<std::uint8_t>(Luma(p[0], p[1], p[2]));
        o[1] = static_cast<std::uint8_t>(BlueChroma(p[0], p[1], p[2]));
        o[3] = static_cast<std::uint8_t>(RedChroma(p[0], p[1], p[2]));
    }
}

// One packed row into the library's full-width Y, Cb, Cr samples, each pair's chroma repeated.
void UnpackRow(const std::uint8_t* in, int width, JSAMPLE* out) noexcept {
    int x = 0;
    for (; x + 1 < width; x += 2, in += 4, out += 6) {
        out[0] = in[0];
        out[1] = out[4] = in[1];
        out[2] = out[5] = in[3];
        out[3] = in[2];
    }
    if (x < width) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[3];
    }
}

// Where the compressor's rows come from: packed rows of a whole picture, or a frame packed row by
// row as it goes.
struct RowSource {
    const std::uint8_t* packed = nullptr;  // PackedRowBytes(width) × height
    const FramePixels* frame = nullptr;
    std::uint8_t* packedRow = nullptr;  // room for one packed row, for a frame

    const std::uint8_t* Packed(int y, int width) const noexcept {
        if (packed) return packed + PackedRowBytes(width) * static_cast<std::size_t>(y);
        PackRow(frame->Row(frame->height - 1 - y), width, packedRow);  // the last row in memory is the top
        return packedRow;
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
        UnpackRow(source.Packed(static_cast<int>(info.next_scanline), width), width, row);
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
    for (int y = 0; y < frame.height; ++y)
        PackRow(frame.Row(frame.height - 1 - y), frame.width, out.data() + rowBytes * y);
    return true;
}

namespace {

bool WriteJpeg(const std::wstring& path, const RowSource& source, int width, int height, int quality) noexcept {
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
    return Compress(source, width, height, quality, destination, row.data()) && file.Commit();
}

}  // namespace

bool CJpegFile::Save(const std::wstring& path, const FramePixels& frame, int quality) noexcept {
    if (!frame.Fits() || frame.width > kMaxSide || frame.height > kMaxSide) return false;
    // The frame is packed a row at a time, just ahead of the compressor, into a buffer kept while
    // the width stays: the samples are those of PackYuv422, without a picture-sized copy.
    if (frame.width != width_) {
        try {
            buffer_.assign((PackedRowBytes(frame.width) + sizeof(Block) - 1) / sizeof(Block), Block{});
        } catch (const std::bad_alloc&) {
            buffer_.clear();
            width_ = 0;
            return false;
        }
        width_ = frame.width;
    }
    const RowSource source{nullptr, &frame, reinterpret_cast<std::uint8_t*>(buffer_.data())};
    return WriteJpeg(path, source, frame.width, frame.height, quality);
}

bool CJpegFile::WriteFile(const std::wstring& path, std::span<const std::uint8_t> packed, int width, int height,
                          int quality) noexcept {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (packed.size() / PackedRowBytes(width) < static_cast<std::size_t>(height)) return false;
    return WriteJpeg(path, RowSource{packed.data(), nullptr, nullptr}, width, height, quality);
}

}  // namespace media
