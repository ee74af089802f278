/*
 * Computes where controls, regions and the count-down badge lie, from the sizes passed in and with
 * no state kept. Painting and mouse handling both ask for the same layout, so what is drawn is
 * also what can be clicked, as long as both pass the same client size. Mapping converts between
 * frame pixels, in which regions are stored, and window pixels, in which they are drawn and
 * dragged. Sizes too small for a control are cut off at zero rather than turned negative.
 */
#include "iapanel/layout.h"

#include <algorithm>

namespace iapanel {

namespace {

RECT Box(int x, int y, int w, int h) noexcept {
    return RECT{x, y, x + w, y + h};
}

}  // namespace

// Relies on the command codes from left to focus far being one unbroken run of held commands.
bool IsHeldPtz(int id) noexcept {
    return id >= kCommandLeft && id <= kCommandFocusFar;
}

std::vector<Item> PtzLayout(int width, int height) {
    std::vector<Item> items;
    // For 352 by 288 the bar starts at 242: row one covers 242 to 264, row two 265 to 287. The
    // arrows use the space above it.
    const int barTop = height - 2 * kBarHeight - 2;  // two rows at the bottom
    const int a = kArrowSize;
    const int midX = (width - a) / 2, midY = (barTop - a) / 2;
    const int right = width - a - 2, bottom = barTop - a - 2;
    items.push_back({kPtzLeftUp, Box(2, 2, a, a)});
    items.push_back({kPtzUp, Box(midX, 2, a, a)});
    items.push_back({kPtzRightUp, Box(right, 2, a, a)});
    items.push_back({kPtzLeft, Box(2, midY, a, a)});
    items.push_back({kPtzRight, Box(right, midY, a, a)});
    items.push_back({kPtzLeftDown, Box(2, bottom, a, a)});
    items.push_back({kPtzDown, Box(midX, bottom, a, a)});
    items.push_back({kPtzRightDown, Box(right, bottom, a, a)});

    // Upper row: presets and tours; lower row: the lens, home, the speed and the count-down.
    const int row1 = barTop, row2 = barTop + kBarHeight + 1, h = kBarHeight;
    const int half = std::max(0, (width - 8) / 2);
    // What is left of a half after two 20-pixel step buttons and the gaps: at width 352 half is
    // 172 and the name gets 128.
    const int nameWidth = std::max(0, half - 2 * 20 - 4);
    int x = 2;
    items.push_back({kPtzPresetPrevious, Box(x, row1, 20, h)});
    items.push_back({kPtzPresetGo, Box(x + 21, row1, nameWidth, h)});
    items.push_back({kPtzPresetNext, Box(x + 22 + nameWidth, row1, 20, h)});
    x = 6 + half;
    items.push_back({kPtzTourPrevious, Box(x, row1, 20, h)});
    items.push_back({kPtzTourRun, Box(x + 21, row1, nameWidth, h)});
    items.push_back({kPtzTourNext, Box(x + 22 + nameWidth, row1, 20, h)});

    static constexpr int kLens[] = {kPtzZoomIn, kPtzZoomOut, kPtzFocusNear, kPtzFocusFar, kPtzAutoFocus, kPtzHome};
    x = 2;
    for (int id : kLens) {
        items.push_back({id, Box(x, row2, 30, h)});
        x += 31;
    }
    x += 4;
    items.push_back({kPtzSpeedDown, Box(x, row2, 20, h)});
    items.push_back({kPtzSpeedText, Box(x + 21, row2, 56, h)});
    items.push_back({kPtzSpeedUp, Box(x + 78, row2, 20, h)});
    x += 102;
    // Takes the rest of the row. The controls before it end at a fixed 290, so at width 352 it
    // runs from 294 to 350, and at 296 or less it is empty.
    items.push_back({kPtzTime, Box(x, row2, std::max(0, width - x - 2), h)});
    return items;
}

RECT EditorPicture(int width, int height) noexcept {
    return RECT{0, 0, width, std::max(0, height - kBarHeight - 4)};
}

std::vector<Item> EditorLayout(int width, int height) {
    const int y = height - kBarHeight - 2;
    std::vector<Item> items;
    items.push_back({kEditDelete, Box(2, y, 52, kBarHeight)});
    items.push_back({kEditOutput, Box(56, y, 84, kBarHeight)});
    items.push_back({kEditReload, Box(142, y, 52, kBarHeight)});
    items.push_back({kEditSave, Box(196, y, 52, kBarHeight)});
    items.push_back({kEditNote, Box(252, y, std::max(0, width - 254), kBarHeight)});
    return items;
}

const Item* Find(const std::vector<Item>& items, int id) noexcept {
    for (const Item& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

// The items that only show text are passed over. In a window so small that rectangles overlap, the
// earlier item in the list wins.
const Item* Hit(const std::vector<Item>& items, POINT point) noexcept {
    for (const Item& item : items)
        if (item.id != kPtzTime && item.id != kPtzSpeedText && item.id != kEditNote && ::PtInRect(&item.rect, point))
            return &item;
    return nullptr;
}

// Both frame sizes must be above zero, since they divide. With a 704-pixel frame in a 352-pixel
// area, 176 becomes 88 and 900 becomes 352. Swapped edges are put in order.
RECT Mapping::ToWindow(const VisualIORegion& r) const noexcept {
    const int w = area.right - area.left, h = area.bottom - area.top;
    // Coordinates from a server may be anything: off the frame counts as its edge.
    auto x = [&](int v) {
        return area.left + static_cast<int>(std::clamp(v, 0, frameWidth) * static_cast<long long>(w) / frameWidth);
    };
    auto y = [&](int v) {
        return area.top + static_cast<int>(std::clamp(v, 0, frameHeight) * static_cast<long long>(h) / frameHeight);
    };
    RECT rect{x(std::min(r.left, r.right)), y(std::min(r.top, r.bottom)), x(std::max(r.left, r.right)),
              y(std::max(r.top, r.bottom))};
    return rect;
}

// A point outside the area counts as its edge, so the result may equal the frame's width or
// height. Division rounds down both ways: with 704 frame pixels on 300, 101 goes to 43 and comes
// back as 100.
POINT Mapping::ToFrame(POINT p) const noexcept {
    const int w = std::max<LONG>(1, area.right - area.left), h = std::max<LONG>(1, area.bottom - area.top);
    const int x = std::clamp<LONG>(p.x - area.left, 0, w), y = std::clamp<LONG>(p.y - area.top, 0, h);
    return POINT{static_cast<LONG>(static_cast<long long>(x) * frameWidth / w),
                 static_cast<LONG>(static_cast<long long>(y) * frameHeight / h)};
}

RECT CornerPlace(int width, int height, SIZE size, std::span<const RECT> avoid) noexcept {
    constexpr LONG kMargin = 4;
    // In a window smaller than the badge the right edge moves out instead of the left: width 50
    // with a 60-pixel badge gives left 0 and right 60.
    const LONG right = std::max<LONG>(size.cx, width - kMargin);
    const LONG bottom = std::max<LONG>(size.cy, height - kMargin);
    const LONG left = std::min<LONG>(kMargin, right - size.cx);
    const LONG top = std::min<LONG>(kMargin, bottom - size.cy);
    const RECT corners[] = {
        {right - size.cx, top, right, top + size.cy},
        {right - size.cx, bottom - size.cy, right, bottom},
        {left, bottom - size.cy, left + size.cx, bottom},
        {left, top, left + size.cx, top + size.cy},
    };
    const RECT* best = &corners[0];
    long long bestCovered = -1;
    for (const RECT& corner : corners) {
        long long covered = 0;
        for (const RECT& other : avoid) {
            // A frame's pixels on the edge count: the badge must leave them visible.
            RECT grown = other, common{};
            ::InflateRect(&grown, 1, 1);
            if (::IntersectRect(&common, &corner, &grown))
                covered += static_cast<long long>(common.right - common.left) * (common.bottom - common.top);
        }
        if (covered == 0) return corner;
        // Strictly less, so of two corners that cover equally much the earlier one stays.
        if (bestCovered < 0 || covered < bestCovered) {
            best = &corner;
            bestCovered = covered;
        }
    }
    return *best;
}

}  // namespace iapanel
