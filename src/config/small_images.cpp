/*
 * Builds the image list in one pass per index: a fresh bitmap is filled with the mask colour, Draw
 * paints that index's shape over it, and the result is appended. Because images are added in
 * order, the loop counter becomes the number by which a tree item names its picture.
 */
#include "config/small_images.h"

#include "config/status_page.h"
#include "win/gdi.h"

namespace config {

namespace {

constexpr int kSize = 16;
// One more than the highest number drawn, kImageServer at 20; the loop never reaches a picture
// numbered beyond it.
constexpr int kCount = 21;
constexpr int kImageCamera = 19;
// Pixels of exactly this colour turn transparent, so no shape in Draw may use it.
constexpr COLORREF kMask = RGB(0, 128, 128);

void Draw(HDC dc, int image) {
    switch (image) {
        case kImageLinkUp:
            win::DrawShape(dc, true, {2, 2, 14, 14}, RGB(0, 180, 0), RGB(0, 90, 0));
            win::DrawLine(dc, {5, 8}, {7, 11}, RGB(255, 255, 255), 2);
            win::DrawLine(dc, {7, 11}, {11, 5}, RGB(255, 255, 255), 2);
            break;
        case kImageLinkDown:
            win::DrawShape(dc, true, {2, 2, 14, 14}, RGB(220, 0, 0), RGB(110, 0, 0));
            win::DrawLine(dc, {5, 5}, {11, 11}, RGB(255, 255, 255), 2);
            win::DrawLine(dc, {11, 5}, {5, 11}, RGB(255, 255, 255), 2);
            break;
        case kImageServer:
            win::DrawShape(dc, false, {3, 1, 13, 15}, RGB(90, 90, 110), RGB(0, 0, 0));
            // y takes 4, 8 and 12; the last bar ends at 14, inside the body's edge at 15.
            for (int y = 4; y < 13; y += 4)
                win::DrawShape(dc, false, {5, y, 11, y + 2}, RGB(170, 200, 255), RGB(170, 200, 255));
            break;
        case kImageCamera:
            win::DrawShape(dc, false, {1, 4, 12, 12}, RGB(40, 90, 200), RGB(0, 0, 0));
            win::DrawShape(dc, false, {11, 6, 15, 10}, RGB(40, 90, 200), RGB(0, 0, 0));
            win::DrawShape(dc, true, {3, 6, 8, 11}, RGB(255, 255, 255), RGB(0, 0, 0));
            break;
        // Other numbers stay entirely mask-coloured: transparent placeholders that keep the later
        // indices in place.
        default:
            break;
    }
}

}  // namespace

UniqueImageList MakeSmallImages() {
    UniqueImageList list(::ImageList_Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, kCount, 1));
    if (!list) return list;
    win::UniqueDc dc(::CreateCompatibleDC(nullptr));
    win::ClientDc screen(nullptr);
    for (int image = 0; image < kCount; ++image) {
        // Taken from the screen DC, since a new memory DC holds a monochrome bitmap and would give
        // a bitmap without colours.
        win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), kSize, kSize));
        {
            // The inner block ends the selection before the bitmap is added, as an image list
            // needs one not selected into a DC.
            win::SelectedObject selected(dc.Get(), bitmap.Get());
            win::UniqueBrush mask(::CreateSolidBrush(kMask));
            RECT all{0, 0, kSize, kSize};
            ::FillRect(dc.Get(), &all, mask.Get());
            Draw(dc.Get(), image);
        }
        ::ImageList_AddMasked(list.Get(), bitmap.Get(), kMask);
    }
    return list;
}

}  // namespace config
