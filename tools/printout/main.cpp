// Draws the snapshot dialog's printout of a field of the development server's first camera
// (720 x 288) into an enhanced metafile, and plays the metafile onto a bitmap a quarter of the
// page's size, so that the printout can be looked at without a printer:
//   ombrix-printout OUT.emf OUT.bmp
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "media/frame_queue.h"
#include "media/snapshot_dialog.h"
#include "pictures.h"

namespace {

constexpr int kWidth = 720, kHeight = 288;
// The page as the printout fills it, in printer dots, and the bitmap's share of it.
constexpr SIZE kPage{40 + 7 * kWidth + 40, 60 + 14 * kHeight + 60};
constexpr int kShrink = 4;

// The test picture's RGB rows, top-down, as a frame's bottom-up BGR DIB rows.
std::vector<std::uint8_t> FrameRows(const std::vector<std::uint8_t>& rgb) {
    const int stride = media::DibStride(kWidth);
    std::vector<std::uint8_t> rows(static_cast<size_t>(stride) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* in = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            std::uint8_t* out = &rows[static_cast<size_t>(kHeight - 1 - y) * stride + x * 3];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    return rows;
}

bool WriteBmp(const wchar_t* path, const BITMAPINFOHEADER& header, const void* bits) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(static_cast<const char*>(bits), header.biSizeImage);
    return static_cast<bool>(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: ombrix-printout OUT.emf OUT.bmp\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> rows = FrameRows(devserver::TestPicture(0, 0, kWidth, kHeight));
    HDC dc = ::CreateEnhMetaFileW(nullptr, argv[1], nullptr, L"Ombrix\0Snapshot printout\0");
    if (!dc) return 1;
    const bool printed =
        media::PrintSnapshot(dc, {rows, kWidth, kHeight, media::DibStride(kWidth)}, L"2010/02/05  08:09:10");
    HENHMETAFILE metafile = ::CloseEnhMetaFile(dc);
    if (!printed || !metafile) return 1;

    // The page on white paper, shrunk to a bitmap that fits a screen.
    BITMAPINFO info{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = kPage.cx / kShrink;
    h.biHeight = kPage.cy / kShrink;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = static_cast<DWORD>(media::DibStride(h.biWidth) * h.biHeight);
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        RECT page{0, 0, h.biWidth, h.biHeight};
        ::FillRect(memory, &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // Played where it was drawn (its bounds onto themselves), the page in printer dots scaled
        // onto the bitmap.
        ::SetMapMode(memory, MM_ANISOTROPIC);
        ::SetWindowExtEx(memory, kPage.cx, kPage.cy, nullptr);
        ::SetViewportExtEx(memory, h.biWidth, h.biHeight, nullptr);
        ::SetStretchBltMode(memory, HALFTONE);
        ENHMETAHEADER header{};
        ::GetEnhMetaFileHeader(metafile, sizeof header, &header);
        const RECTL& b = header.rclBounds;
        RECT frame{b.left, b.top, b.right + 1, b.bottom + 1};
        ok = ::PlayEnhMetaFile(memory, metafile, &frame) != 0;
        ::GdiFlush();
        ::SelectObject(memory, old);
        ok = ok && WriteBmp(argv[2], h, bits);
    }
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
    ::DeleteEnhMetaFile(metafile);
    return ok ? 0 : 1;
}
