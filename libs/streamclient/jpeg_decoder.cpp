#include "jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace streamclient {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that the library's pointer is ours
    std::jmp_buf escape;
    int warnings;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level < 0) ++reinterpret_cast<ErrorManager*>(info->err)->warnings;  // damaged data
}

void OnOutput(j_common_ptr) {}

// Sizes the picture's buffer; false when memory ran out.
bool Prepare(Picture& out, int width, int height) noexcept {
    try {
        out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out.width = width;
    out.height = height;
    return true;
}

}  // namespace

// Between setjmp and a longjmp out of the library there is no object with a destructor on this
// frame: the decompressor is destroyed on both paths by hand.
bool DecodeJpeg(std::span<const std::uint8_t> jpeg, Picture& out) noexcept {
    if (jpeg.size() < 4 || jpeg.size() > 0x7FFFFFFF) return false;
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = OnOutput;
    errors.warnings = 0;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    const JDIMENSION width = info.image_width, height = info.image_height;
    ok = ok && width > 0 && height > 0 && width <= kMaxDecodedSide && height <= kMaxDecodedSide &&
         static_cast<std::size_t>(width) * height <= kMaxDecodedPixels;
    if (ok) {
        info.out_color_space = JCS_EXT_BGR;
        ok = Prepare(out, static_cast<int>(width), static_cast<int>(height));
    }
    if (ok) {
        jpeg_start_decompress(&info);
        ok = info.output_width == width && info.output_height == height && info.output_components == 3;
    }
    if (ok) {
        const std::size_t stride = static_cast<std::size_t>(width) * 3;
        while (info.output_scanline < height) {
            JSAMPROW row = out.pixels.data() + (height - 1 - info.output_scanline) * stride;  // bottom-up
            if (jpeg_read_scanlines(&info, &row, 1) != 1) {
                ok = false;
                break;
            }
        }
        if (ok) jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return ok && errors.warnings == 0;
}

}  // namespace streamclient
