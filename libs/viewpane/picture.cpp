#include "viewpane/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include <jpeglib.h>

#include "win/handle.h"

namespace viewpane {

BITMAPINFOHEADER Picture::Header() const noexcept {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(Stride()) * static_cast<DWORD>(height);
    return h;
}

COLORREF Picture::PixelAt(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = rows.data() + static_cast<std::size_t>(height - 1 - y) * Stride() + x * 3;
    return RGB(p[2], p[1], p[0]);
}

bool StorePicture(Picture& picture, const BITMAPINFOHEADER* header, const void* pixels) noexcept {
    if (!header || !pixels || header->biBitCount != 24 || header->biCompression != BI_RGB) return false;
    const int width = header->biWidth;
    const bool topDown = header->biHeight < 0;
    const long long rawHeight = header->biHeight;
    const int height = static_cast<int>(topDown ? -rawHeight : rawHeight);
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    try {
        const int stride = (width * 3 + 3) & ~3;
        picture.rows.resize(static_cast<std::size_t>(stride) * height);
        const auto* source = static_cast<const std::uint8_t*>(pixels);
        const std::size_t sourceStride = static_cast<std::size_t>(width) * 3;
        for (int y = 0; y < height; ++y) {
            const int from = topDown ? height - 1 - y : y;
            std::memcpy(picture.rows.data() + static_cast<std::size_t>(stride) * y, source + sourceStride * from,
                        sourceStride);
        }
        picture.width = width;
        picture.height = height;
        return true;
    } catch (...) {
        picture = Picture{};
        return false;
    }
}

namespace {

bool EndsWithJpg(const wchar_t* path) noexcept {
    const std::size_t n = std::wcslen(path);
    return n >= 4 && _wcsicmp(path + n - 4, L".jpg") == 0;
}

struct JpegErrors {
    jpeg_error_mgr base;  // first, so that the library's pointer is ours
    std::jmp_buf exit;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
}

// Compresses into memory; false on any error of the library. No object with a destructor lives
// in this frame, so the jump back is safe.
bool CompressJpeg(const Picture& picture, unsigned char** out, unsigned long* size) noexcept {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    if (setjmp(errors.exit)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The picture's rows are bottom-up; JPEG's run from the top.
        JSAMPROW row = const_cast<JSAMPROW>(
            picture.rows.data() + static_cast<std::size_t>(picture.height - 1 - info.next_scanline) * picture.Stride());
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool WriteWhole(const wchar_t* path, const void* head, std::size_t headSize, const void* body,
                std::size_t bodySize) noexcept {
    win::UniqueFile file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    bool ok = (!headSize || (::WriteFile(file.Get(), head, static_cast<DWORD>(headSize), &written, nullptr) &&
                             written == headSize)) &&
              ::WriteFile(file.Get(), body, static_cast<DWORD>(bodySize), &written, nullptr) && written == bodySize;
    file.Reset();
    if (!ok) ::DeleteFileW(path);
    return ok;
}

}  // namespace

bool SavePicture(const Picture& picture, const wchar_t* path) noexcept {
    if (!path || !*path || picture.Empty()) return false;
    if (EndsWithJpg(path)) {
        unsigned char* bytes = nullptr;
        unsigned long size = 0;
        const bool compressed = CompressJpeg(picture, &bytes, &size);
        const bool ok = compressed && WriteWhole(path, nullptr, 0, bytes, size);
        std::free(bytes);  // jpeg_mem_dest's buffer comes from malloc
        return ok;
    }
    const BITMAPINFOHEADER info = picture.Header();
    struct {
        BITMAPFILEHEADER file;
        BITMAPINFOHEADER info;
    } __attribute__((packed)) head{};
    head.file.bfType = 0x4D42;  // "BM"
    head.file.bfOffBits = sizeof(head);
    head.file.bfSize = static_cast<DWORD>(sizeof(head) + picture.rows.size());
    head.info = info;
    return WriteWhole(path, &head, sizeof(head), picture.rows.data(), picture.rows.size());
}

}  // namespace viewpane
