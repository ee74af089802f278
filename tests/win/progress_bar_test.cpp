#include "win/progress_bar.h"

#include <gtest/gtest.h>

#include "support/canvas.h"

namespace {

constexpr COLORREF kUntouched = RGB(255, 0, 255);

// The colour of stripe `k` from `base`: each step takes 4 off every channel, down to 0.
COLORREF Stripe(win::BarColour base, int k) {
    for (int i = 0; i < k; ++i)
        base = base.Darker();
    return base.Ref();
}

class ProgressBar : public ::testing::Test {
  protected:
    ProgressBar() {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    }
    ~ProgressBar() override { ::DestroyWindow(parent_); }

    // A bar of the given client size, its range 0..100, at `position`, painted onto a fresh canvas.
    void Paint(int width, int height, int position, DWORD style = 0) {
        bar_.Create(parent_, 1, RECT{0, 0, width, height}, WS_CHILD | PBS_SMOOTH | style);
        bar_.SetRange(0, 100);
        bar_.SetPos(position);
        canvas_.Fill(kUntouched);
        bar_.Paint(canvas_.Dc());
    }

    HWND parent_;
    win::KRProgressCtrl bar_;
    test::Canvas canvas_{300, 300};
    const win::BarColour bar{120, 120, 255};
    const win::BarColour window = win::BarColour::FromRef(::GetSysColor(COLOR_WINDOW));
};

TEST_F(ProgressBar, TwentyPixelsTallTakeTenStripesDarkeningDownwards) {
    Paint(200, 20, 100);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(canvas_.Pixel(10, y), Stripe(bar, y / 2)) << "row " << y;
    EXPECT_EQ(canvas_.Pixel(10, 20), kUntouched);
}

TEST_F(ProgressBar, TwentyOnePixelsTallLeaveTheLastRowAsItWas) {
    Paint(200, 21, 100);
    EXPECT_EQ(canvas_.Pixel(10, 19), Stripe(bar, 9));
    EXPECT_EQ(canvas_.Pixel(10, 20), kUntouched);
}

TEST_F(ProgressBar, OnePixelTallPaintsNothing) {
    Paint(200, 1, 50);
    EXPECT_EQ(canvas_.Count(kUntouched, RECT{0, 0, 200, 1}), 200);
}

TEST_F(ProgressBar, StripesTurnBlackAfterTheSixtyFourthAndStayBlack) {
    Paint(50, 140, 100);
    EXPECT_EQ(canvas_.Pixel(5, 125), Stripe(bar, 62));
    EXPECT_EQ(canvas_.Pixel(5, 126), RGB(0, 0, 0));
    EXPECT_EQ(canvas_.Pixel(5, 138), RGB(0, 0, 0));
    EXPECT_EQ(canvas_.Pixel(5, 139), kUntouched);
}

TEST_F(ProgressBar, HalfOfTheRangeFillsHalfOfTheWidth) {
    Paint(200, 20, 50);
    EXPECT_EQ(canvas_.Pixel(99, 0), Stripe(bar, 0));
    EXPECT_EQ(canvas_.Pixel(100, 0), Stripe(window, 0));
    EXPECT_EQ(canvas_.Pixel(100, 4), Stripe(window, 2));
}

TEST_F(ProgressBar, AVerticalBarFillsFromTheTopWithStripesDarkeningRightwards) {
    Paint(21, 200, 50, PBS_VERTICAL);
    EXPECT_EQ(canvas_.Pixel(0, 99), Stripe(bar, 0));
    EXPECT_EQ(canvas_.Pixel(6, 99), Stripe(bar, 3));
    EXPECT_EQ(canvas_.Pixel(19, 50), Stripe(bar, 9));
    EXPECT_EQ(canvas_.Pixel(20, 50), kUntouched);  // the last column, as the last row of a horizontal bar
    EXPECT_EQ(canvas_.Pixel(0, 100), Stripe(window, 0));
}

TEST_F(ProgressBar, ARangeWithoutWidthFillsNothing) {
    Paint(200, 20, 0);
    bar_.SetRange(0, 0);
    canvas_.Fill(kUntouched);
    bar_.Paint(canvas_.Dc());
    EXPECT_EQ(canvas_.Pixel(0, 0), Stripe(window, 0));
    EXPECT_EQ(canvas_.Pixel(199, 0), Stripe(window, 0));
}

TEST_F(ProgressBar, TheCaptionIsDrawnOnlyWhenThereIsOne) {
    const COLORREF red = RGB(255, 0, 0);
    Paint(200, 30, 0);
    bar_.SetTextColour(red);
    canvas_.Fill(kUntouched);
    bar_.Paint(canvas_.Dc());
    EXPECT_EQ(canvas_.Count(red, RECT{0, 0, 200, 30}), 0);

    bar_.SetText(L"Sending data...");
    canvas_.Fill(kUntouched);
    bar_.Paint(canvas_.Dc());
    EXPECT_GT(canvas_.Count(red, RECT{40, 0, 160, 30}), 20);
    EXPECT_EQ(canvas_.Count(red, RECT{0, 0, 20, 30}), 0);  // centred
}

TEST_F(ProgressBar, SettersRepaintOnlyOnChange) {
    ::ShowWindow(parent_, SW_SHOWNOACTIVATE);  // only a visible window collects what is invalid
    Paint(200, 20, 30, WS_VISIBLE);
    auto invalidated = [&] {
        bool any = ::GetUpdateRect(bar_.Hwnd(), nullptr, FALSE) != FALSE;
        ::ValidateRect(bar_.Hwnd(), nullptr);
        return any;
    };
    invalidated();
    bar_.SetPos(30);
    bar_.SetRange(0, 100);
    bar_.SetBarColour(bar);
    bar_.SetTextColour(::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_FALSE(invalidated());

    bar_.SetPos(31);
    EXPECT_TRUE(invalidated());
    bar_.SetRange(0, 200);
    EXPECT_TRUE(invalidated());
    bar_.SetBarColour({1, 2, 3});
    EXPECT_TRUE(invalidated());
    EXPECT_EQ(bar_.Pos(), 31);
    EXPECT_EQ(bar_.Range(), std::pair(0, 200));
}

}  // namespace
