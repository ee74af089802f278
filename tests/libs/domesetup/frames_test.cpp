// The dome families' frames against frames written out by hand, checksums included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "domesetup/engine.h"
#include "domesetup/frames.h"
#include "platform/domesetup.h"

using namespace domesetup;

namespace {

// One row is a request for Encode and the frames it must give. Rows are filled by position and
// five ints stand side by side, so two swapped values still compile and quietly test another
// command.
struct Case {
    // Printed when the row fails, which is the quickest way to find it, since the loop shares one
    // assertion between the rows.
    const char* what;
    Family family;
    // Preset numbers count from 1 here, while VISCA sends them less 1: preset 16 leaves as 0F.
    // Addresses count from 1 too, and Pelco-P sends address 3 as 02. Speed reaches 63, which
    // Pelco-D carries unchanged as 3F, while VISCA scales it to 18 for pan and 14 for tilt.
    int code, parameter, address, speed, lensSpeed;
    // Frames in the order they must be sent; menu enter on Pelco-D and focus on VISCA need two. An
    // empty list means that nothing may be produced, as for address 0, preset 256 or a command the
    // family lacks.
    Frames expected;
};

// The Pelco-D sum keeps its low byte: for right-down at 2, 02 + 00 + 12 + 3F + 3F = 92, and for
// preset 255 at address 255, FF + 00 + 07 + 00 + FF = 205, sent as 05. The Pelco-P check takes in
// both A0 and AF: for down at 3, A0 ^ 02 ^ 00 ^ 10 ^ 00 ^ 3F ^ AF = 22. The refusal rows sit just
// past a limit, such as Pelco-P address 33 or VISCA preset 17, so moving a limit means changing
// its row as well.
const Case kCases[] = {
    // Pelco-D: FF, address, command 1, command 2, data 1, data 2, sum of bytes 2-6.
    {"D left full speed", Family::PelcoD, kLeft, 0, 1, 63, 0, {{0xFF, 0x01, 0x00, 0x04, 0x3F, 0x00, 0x44}}},
    {"D up full speed", Family::PelcoD, kUp, 0, 1, 63, 0, {{0xFF, 0x01, 0x00, 0x08, 0x00, 0x3F, 0x48}}},
    {"D right-down at 2", Family::PelcoD, kRightDown, 0, 2, 63, 0, {{0xFF, 0x02, 0x00, 0x12, 0x3F, 0x3F, 0x92}}},
    {"D left-up slow", Family::PelcoD, kLeftUp, 0, 1, 13, 0, {{0xFF, 0x01, 0x00, 0x0C, 0x0D, 0x0D, 0x27}}},
    {"D stop", Family::PelcoD, kStopPanTilt, 0, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}}},
    {"D zoom stop is the stop", Family::PelcoD, kStopZoom, 0, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}}},
    {"D zoom in", Family::PelcoD, kZoomIn, 0, 1, 63, 0, {{0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21}}},
    {"D zoom out", Family::PelcoD, kZoomOut, 0, 1, 63, 0, {{0xFF, 0x01, 0x00, 0x40, 0x00, 0x00, 0x41}}},
    {"D focus near", Family::PelcoD, kFocusNear, 0, 1, 63, 0, {{0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02}}},
    {"D focus far", Family::PelcoD, kFocusFar, 0, 1, 63, 0, {{0xFF, 0x01, 0x00, 0x80, 0x00, 0x00, 0x81}}},
    {"D iris open", Family::PelcoD, kIrisOpen, 0, 1, 63, 0, {{0xFF, 0x01, 0x02, 0x00, 0x00, 0x00, 0x03}}},
    {"D iris close", Family::PelcoD, kIrisClose, 0, 1, 63, 0, {{0xFF, 0x01, 0x04, 0x00, 0x00, 0x00, 0x05}}},
    {"D go to preset 5", Family::PelcoD, kGotoPreset, 5, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x07, 0x00, 0x05, 0x0D}}},
    {"D set preset 5", Family::PelcoD, kSetPreset, 5, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x03, 0x00, 0x05, 0x09}}},
    {"D clear preset 5", Family::PelcoD, kClearPreset, 5, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x05, 0x00, 0x05, 0x0B}}},
    {"D preset 255 at 255: the sum wraps",
     Family::PelcoD,
     kGotoPreset,
     255,
     255,
     0,
     0,
     {{0xFF, 0xFF, 0x00, 0x07, 0x00, 0xFF, 0x05}}},
    {"D aux 1 on", Family::PelcoD, kAuxOn, 1, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x09, 0x00, 0x01, 0x0B}}},
    {"D aux 0 means 1", Family::PelcoD, kAuxOff, 0, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x0B, 0x00, 0x01, 0x0D}}},
    {"D auto focus", Family::PelcoD, kAutoFocus, 0, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x2B, 0x00, 0x00, 0x2C}}},
    {"D menu: preset 95", Family::PelcoD, kMenuOpen, 0, 1, 0, 0, {{0xFF, 0x01, 0x00, 0x07, 0x00, 0x5F, 0x67}}},
    {"D menu enter: iris open, stop",
     Family::PelcoD,
     kMenuEnter,
     0,
     1,
     0,
     0,
     {{0xFF, 0x01, 0x02, 0x00, 0x00, 0x00, 0x03}, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}}},
    {"D address 0", Family::PelcoD, kLeft, 0, 0, 63, 0, {}},
    {"D address 256", Family::PelcoD, kLeft, 0, 256, 63, 0, {}},
    {"D preset 0", Family::PelcoD, kGotoPreset, 0, 1, 0, 0, {}},
    {"D preset 256", Family::PelcoD, kGotoPreset, 256, 1, 0, 0, {}},
    {"D aux 9", Family::PelcoD, kAuxOn, 9, 1, 0, 0, {}},
    {"D no home command", Family::PelcoD, kHome, 0, 1, 0, 0, {}},
    {"unknown code", Family::PelcoD, 99, 0, 1, 0, 0, {}},

    // Pelco-P: A0, address - 1, data 1-4, AF, XOR of bytes 1-7.
    {"P left full speed", Family::PelcoP, kLeft, 0, 1, 63, 0, {{0xA0, 0x00, 0x00, 0x04, 0x3F, 0x00, 0xAF, 0x34}}},
    {"P down at 3", Family::PelcoP, kDown, 0, 3, 63, 0, {{0xA0, 0x02, 0x00, 0x10, 0x00, 0x3F, 0xAF, 0x22}}},
    {"P stop", Family::PelcoP, kStopPan, 0, 1, 0, 0, {{0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAF, 0x0F}}},
    {"P zoom in", Family::PelcoP, kZoomIn, 0, 1, 63, 0, {{0xA0, 0x00, 0x00, 0x20, 0x00, 0x00, 0xAF, 0x2F}}},
    {"P focus far", Family::PelcoP, kFocusFar, 0, 1, 63, 0, {{0xA0, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAF, 0x0E}}},
    {"P focus near", Family::PelcoP, kFocusNear, 0, 1, 63, 0, {{0xA0, 0x00, 0x02, 0x00, 0x00, 0x00, 0xAF, 0x0D}}},
    {"P iris open", Family::PelcoP, kIrisOpen, 0, 1, 63, 0, {{0xA0, 0x00, 0x04, 0x00, 0x00, 0x00, 0xAF, 0x0B}}},
    {"P go to preset 3 at 2",
     Family::PelcoP,
     kGotoPreset,
     3,
     2,
     0,
     0,
     {{0xA0, 0x01, 0x00, 0x07, 0x00, 0x03, 0xAF, 0x0A}}},
    {"P no auto focus", Family::PelcoP, kAutoFocus, 0, 1, 0, 0, {}},
    {"P address 33", Family::PelcoP, kLeft, 0, 33, 63, 0, {}},

    // VISCA: 80 + address, the command, FF.
    {"V left full speed", Family::Visca, kLeft, 0, 1, 63, 0, {{0x81, 0x01, 0x06, 0x01, 0x18, 0x14, 0x01, 0x03, 0xFF}}},
    {"V up slowest step", Family::Visca, kUp, 0, 1, 13, 0, {{0x81, 0x01, 0x06, 0x01, 0x05, 0x04, 0x03, 0x01, 0xFF}}},
    {"V right-down at 7",
     Family::Visca,
     kRightDown,
     0,
     7,
     63,
     0,
     {{0x87, 0x01, 0x06, 0x01, 0x18, 0x14, 0x02, 0x02, 0xFF}}},
    {"V stop", Family::Visca, kStopTilt, 0, 1, 0, 0, {{0x81, 0x01, 0x06, 0x01, 0x01, 0x01, 0x03, 0x03, 0xFF}}},
    {"V zoom in", Family::Visca, kZoomIn, 0, 1, 63, 0, {{0x81, 0x01, 0x04, 0x07, 0x02, 0xFF}}},
    {"V zoom out, fastest lens", Family::Visca, kZoomOut, 0, 1, 63, 63, {{0x81, 0x01, 0x04, 0x07, 0x37, 0xFF}}},
    {"V zoom stop", Family::Visca, kStopZoom, 0, 1, 0, 0, {{0x81, 0x01, 0x04, 0x07, 0x00, 0xFF}}},
    {"V focus far: manual first",
     Family::Visca,
     kFocusFar,
     0,
     1,
     63,
     0,
     {{0x81, 0x01, 0x04, 0x38, 0x03, 0xFF}, {0x81, 0x01, 0x04, 0x08, 0x02, 0xFF}}},
    {"V focus stop", Family::Visca, kStopFocus, 0, 1, 0, 0, {{0x81, 0x01, 0x04, 0x08, 0x00, 0xFF}}},
    {"V auto focus", Family::Visca, kAutoFocus, 0, 1, 0, 0, {{0x81, 0x01, 0x04, 0x38, 0x02, 0xFF}}},
    {"V home", Family::Visca, kHome, 0, 1, 0, 0, {{0x81, 0x01, 0x06, 0x04, 0xFF}}},
    {"V recall preset 1 at 2", Family::Visca, kGotoPreset, 1, 2, 0, 0, {{0x82, 0x01, 0x04, 0x3F, 0x02, 0x00, 0xFF}}},
    {"V set preset 16", Family::Visca, kSetPreset, 16, 1, 0, 0, {{0x81, 0x01, 0x04, 0x3F, 0x01, 0x0F, 0xFF}}},
    {"V menu on", Family::Visca, kMenuOpen, 0, 1, 0, 0, {{0x81, 0x01, 0x06, 0x06, 0x02, 0xFF}}},
    {"V menu off", Family::Visca, kMenuClose, 0, 1, 0, 0, {{0x81, 0x01, 0x06, 0x06, 0x03, 0xFF}}},
    {"V preset 17", Family::Visca, kGotoPreset, 17, 1, 0, 0, {}},
    {"V address 8", Family::Visca, kLeft, 0, 8, 63, 0, {}},
    {"V no aux", Family::Visca, kAuxOn, 1, 1, 0, 0, {}},
    {"V no iris", Family::Visca, kIrisOpen, 0, 1, 0, 0, {}},
    {"no family", Family::None, kLeft, 0, 1, 63, 0, {}},
};

// Encode is called directly, without the DLL, so a failure here points at the byte layout and not
// at dome files, contexts or callbacks.
TEST(Frames, EachCommandGivesTheFramesWrittenOutByHand) {
    for (const Case& c : kCases) {
        // A new request for each row keeps a value from the row before from leaking into this one.
        Request r;
        r.code = c.code;
        r.parameter = c.parameter;
        r.address = c.address;
        r.speed = c.speed;
        r.lensSpeed = c.lensSpeed;
        // The whole list is compared, so an extra frame, a missing one or a changed order fails
        // just as a wrong byte does.
        EXPECT_EQ(Encode(c.family, r), c.expected) << c.what;
    }
}

// Steps 11 to 15 are fifths of 63, rounded: step 12 is 2 * 63 / 5 = 25.2, so 25, and step 13 is
// 37.8, so 38. Step 3 gives the same 38 as step 13. Values outside are held at the ends: 0 and -4
// give 13, the slowest speed and not a stop, while 16 and 1000 give 63.
TEST(Frames, TheCommandLayersSpeedStepsSpanTheWholeRange) {
    const struct {
        int speed, expected;
    } steps[] = {{11, 13}, {12, 25}, {13, 38}, {14, 50}, {15, 63}, {3, 38}, {0, 13}, {-4, 13}, {16, 63}, {1000, 63}};
    // The failing step is printed, because the expected speeds repeat: 13, 38 and 63 each belong
    // to more than one step.
    for (auto s : steps)
        EXPECT_EQ(SpeedOfStep(s.speed), s.expected) << s.speed;
}

}  // namespace
