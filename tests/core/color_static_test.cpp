#include "core/color_static.h"

#include <gtest/gtest.h>

#include "support/canvas.h"

namespace {

class Label : public ::testing::Test {
  protected:
    Label() {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
        label_.Create(parent_, 1, RECT{0, 0, 300, 20});
        canvas_.Fill(RGB(255, 0, 255));
    }
    ~Label() override { ::DestroyWindow(parent_); }

    // Pixels of `colour` in the left, middle and right thirds.
    std::array<int, 3> Thirds(COLORREF colour) {
        label_.Paint(canvas_.Dc());
        return {canvas_.Count(colour, RECT{0, 0, 100, 20}), canvas_.Count(colour, RECT{100, 0, 200, 20}),
                canvas_.Count(colour, RECT{200, 0, 300, 20})};
    }

    HWND parent_;
    core::ColorStatic label_;
    test::Canvas canvas_{300, 20};
};

TEST_F(Label, AnEmptyLabelIsBlack) {
    label_.Paint(canvas_.Dc());
    EXPECT_EQ(canvas_.Count(RGB(0, 0, 0), RECT{0, 0, 300, 20}), 300 * 20);
}

TEST_F(Label, EachZoneIsDrawnInItsPlaceAndColours) {
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), grey = RGB(80, 80, 80);
    label_.SetLeftText(L"Play", red, grey);
    auto left = Thirds(red);
    EXPECT_GT(left[0], 0);
    EXPECT_EQ(left[1] + left[2], 0);
    EXPECT_GT(Thirds(grey)[0], 0);  // the zone's own back colour behind its text

    label_.SetRightText(L"12:34:56", green, 0);
    label_.SetMiddleText(L"Motion", blue, 0);
    auto right = Thirds(green);
    EXPECT_GT(right[2], 0);
    EXPECT_EQ(right[0] + right[1], 0);
    auto middle = Thirds(blue);
    EXPECT_GT(middle[1], 0);
    EXPECT_EQ(middle[0] + middle[2], 0);
}

TEST_F(Label, TheControlColourGoesIntoTheDeviceContext) {
    label_.SetColors(RGB(1, 2, 3), RGB(4, 5, 6));
    HBRUSH brush = label_.OnCtlColor(canvas_.Dc());
    LOGBRUSH info{};
    ASSERT_EQ(::GetObjectW(brush, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.lbColor, RGB(4, 5, 6));
    EXPECT_EQ(::GetTextColor(canvas_.Dc()), RGB(1, 2, 3));
    EXPECT_EQ(::GetBkColor(canvas_.Dc()), RGB(4, 5, 6));
}

}  // namespace
