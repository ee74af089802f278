#include "win/mac_slider.h"

#include <gtest/gtest.h>

namespace {

TEST(MacSliderColours, LightenAndDarkenLeaveAChannelThatWouldLeaveTheRange) {
    struct Case {
        COLORREF colour;
        COLORREF lighter;
        COLORREF darker;
    };
    const Case cases[] = {
        // Each channel on its own: red and green 0xF3 would pass 255 and stay; blue 0 can't go down.
        {RGB(0xF3, 0xF3, 0), RGB(0xF3, 0xF3, 51), RGB(0xC0, 0xC0, 0)},
        {RGB(200, 205, 210), RGB(251, 205, 210), RGB(149, 154, 159)},
        {RGB(204, 50, 51), RGB(255, 101, 102), RGB(153, 50, 0)},
        {RGB(0, 255, 52), RGB(51, 255, 103), RGB(0, 204, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::LightenColor(c.colour, 51), c.lighter) << std::hex << c.colour;
        EXPECT_EQ(win::DarkenColor(c.colour, 51), c.darker) << std::hex << c.colour;
    }
}

TEST(MacSliderColours, ThePaletteStepsTwiceFromTheFaceAndMixesTheSystemColours) {
    const win::SliderSystemColours system{RGB(240, 240, 240), RGB(160, 160, 160), RGB(105, 105, 105),
                                          RGB(255, 255, 255), RGB(100, 100, 100)};
    const win::SliderPalette p = win::MakeSliderPalette(RGB(0xF3, 0xF3, 0x00), 0xFFC4C4, 0xFF4040, system);
    EXPECT_EQ(p.light1, RGB(0xF3, 0xF3, 0x33));
    EXPECT_EQ(p.light2, RGB(0xF3, 0xF3, 0x66));
    EXPECT_EQ(p.dark1, RGB(0xC0, 0xC0, 0x00));
    EXPECT_EQ(p.dark2, RGB(0x8D, 0x8D, 0x00));
    EXPECT_EQ(p.faceShadow, RGB(200, 200, 200));
    EXPECT_EQ(p.shadowDark, RGB(132, 132, 132));
    EXPECT_EQ(p.buttonLight, RGB(255, 255, 255));
    EXPECT_EQ(p.window, 0xFFC4C4u);
    EXPECT_EQ(p.highlight, 0xFF4040u);
}

}  // namespace
