// A 32-bit memory bitmap to paint into and read back pixel by pixel.
#pragma once

#include <windows.h>

#include <cstdint>

#include "win/handle.h"

namespace test {

class Canvas {
  public:
    Canvas(int width, int height) : width_(width), height_(height), dc_(::CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap_.Reset(::CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<uint32_t*>(bits);
        previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
    }
    ~Canvas() { ::SelectObject(dc_.Get(), previous_); }

    HDC Dc() const { return dc_.Get(); }
    void Fill(COLORREF colour) {
        ::GdiFlush();
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = Bgr(colour);
    }
    COLORREF Pixel(int x, int y) const {
        ::GdiFlush();
        uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF colour, const RECT& area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += Pixel(x, y) == colour;
        return n;
    }

  private:
    static uint32_t Bgr(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

    int width_, height_;
    win::UniqueDc dc_;
    win::UniqueBitmap bitmap_;
    uint32_t* bits_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace test
