#include "io/io_images.h"

#include "win/gdi.h"

namespace io {

namespace {

constexpr int kSize = 16;
constexpr COLORREF kMask = RGB(0, 128, 128);

enum class Glyph {
    Blank,
    Camera,
    CameraLost,
    CameraMotion,
    Module,
    Input,
    InputAlarm,
    OutputOff,
    OutputOn,
    Bell,
    Clock,
    Calendar
};

void Fill(HDC dc, RECT r, COLORREF colour) {
    win::UniqueBrush brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &r, brush.Get());
}

void Camera(HDC dc, COLORREF body) {
    win::DrawShape(dc, false, {1, 4, 12, 12}, body, RGB(0, 0, 0));
    win::DrawShape(dc, false, {11, 6, 15, 10}, body, RGB(0, 0, 0));
    win::DrawShape(dc, true, {3, 6, 8, 11}, RGB(255, 255, 255), RGB(0, 0, 0));
}

void Draw(HDC dc, Glyph glyph) {
    switch (glyph) {
        case Glyph::Blank:
            break;
        case Glyph::Camera:
            Camera(dc, RGB(40, 90, 200));
            break;
        case Glyph::CameraLost:
            Camera(dc, RGB(150, 150, 150));
            win::DrawLine(dc, {2, 2}, {14, 14}, RGB(220, 0, 0), 2);
            win::DrawLine(dc, {14, 2}, {2, 14}, RGB(220, 0, 0), 2);
            break;
        case Glyph::CameraMotion:
            Camera(dc, RGB(240, 120, 0));
            break;
        case Glyph::Module:
            win::DrawShape(dc, false, {2, 3, 14, 13}, RGB(70, 70, 70), RGB(0, 0, 0));
            for (int x = 4; x < 13; x += 3) {
                win::DrawLine(dc, {x, 1}, {x, 3}, RGB(0, 0, 0));
                win::DrawLine(dc, {x, 13}, {x, 15}, RGB(0, 0, 0));
            }
            break;
        case Glyph::Input:
            win::DrawShape(dc, true, {3, 3, 13, 13}, RGB(0, 170, 0), RGB(0, 80, 0));
            break;
        case Glyph::InputAlarm:
            win::DrawShape(dc, true, {3, 3, 13, 13}, RGB(230, 0, 0), RGB(120, 0, 0));
            break;
        case Glyph::OutputOff:
            win::DrawShape(dc, false, {3, 3, 13, 13}, RGB(190, 190, 190), RGB(80, 80, 80));
            break;
        case Glyph::OutputOn:
            win::DrawShape(dc, false, {3, 3, 13, 13}, RGB(255, 200, 0), RGB(140, 90, 0));
            break;
        case Glyph::Bell:
            win::DrawShape(dc, true, {3, 2, 13, 13}, RGB(250, 200, 0), RGB(120, 80, 0));
            Fill(dc, {3, 10, 13, 13}, RGB(250, 200, 0));
            win::DrawLine(dc, {2, 13}, {14, 13}, RGB(120, 80, 0));
            win::DrawShape(dc, true, {7, 12, 10, 15}, RGB(120, 80, 0), RGB(120, 80, 0));
            break;
        case Glyph::Clock:
            win::DrawShape(dc, true, {1, 1, 15, 15}, RGB(255, 255, 255), RGB(200, 0, 0));
            win::DrawLine(dc, {8, 8}, {8, 3}, RGB(0, 0, 0));
            win::DrawLine(dc, {8, 8}, {11, 8}, RGB(0, 0, 0));
            break;
        case Glyph::Calendar:
            win::DrawShape(dc, false, {1, 2, 15, 15}, RGB(255, 255, 255), RGB(0, 0, 0));
            Fill(dc, {2, 3, 14, 6}, RGB(200, 0, 0));
            for (int y = 8; y < 14; y += 3)
                for (int x = 3; x < 13; x += 3)
                    Fill(dc, {x, y, x + 2, y + 2}, RGB(60, 60, 60));
            break;
    }
}

template <size_t N>
UniqueImageList Make(const Glyph (&glyphs)[N]) {
    UniqueImageList list(::ImageList_Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, static_cast<int>(N), 1));
    if (!list) return list;
    win::UniqueDc dc(::CreateCompatibleDC(nullptr));
    win::ClientDc screen(nullptr);
    for (Glyph glyph : glyphs) {
        win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), kSize, kSize));
        {
            win::SelectedObject selected(dc.Get(), bitmap.Get());
            Fill(dc.Get(), {0, 0, kSize, kSize}, kMask);
            Draw(dc.Get(), glyph);
        }
        ::ImageList_AddMasked(list.Get(), bitmap.Get(), kMask);
    }
    return list;
}

}  // namespace

UniqueImageList MakeIOImages() {
    Glyph glyphs[kIOImageCount];
    for (Glyph& g : glyphs)
        g = Glyph::Blank;
    glyphs[kImageVideoLost] = Glyph::CameraLost;
    glyphs[kImageCamera] = Glyph::Camera;
    glyphs[kImageModule] = Glyph::Module;
    glyphs[kImageInput] = Glyph::Input;
    glyphs[kImageOutputOff] = Glyph::OutputOff;
    glyphs[kImageOutputOn] = Glyph::OutputOn;
    glyphs[kImageAlarm] = Glyph::InputAlarm;
    return Make(glyphs);
}

UniqueImageList MakeAlarmImages() {
    constexpr Glyph glyphs[kAlarmImageCount] = {Glyph::Bell, Glyph::Clock, Glyph::Clock, Glyph::Clock, Glyph::Calendar};
    return Make(glyphs);
}

}  // namespace io
