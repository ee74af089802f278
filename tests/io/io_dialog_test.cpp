// The I/O control dialog's plain rules: the pins' item data, when the output buttons are offered,
// the count-down text, the grouping of the alarm tree, and the force button's press and release.
#include "io/io_dialog.h"
#include "io/io_config.h"
#include "io/io_front.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace io {
namespace {

TEST(IODialogRules, APinsItemDataNamesItsModulePinAndKindAndOtherNodesNone) {
    constexpr PinItem kPins[] = {{0, 0, PinKind::Input}, {8, 15, PinKind::Output}, {3, 7, PinKind::Input}};
    for (const PinItem& pin : kPins) {
        const PinItem back = PinItemOf(PinItemData(pin));
        EXPECT_EQ(back.module, pin.module);
        EXPECT_EQ(back.pin, pin.pin);
        EXPECT_EQ(back.kind, pin.kind);
    }
    EXPECT_EQ(PinItemData({1, 1, PinKind::Output}), 0x01010001);
    EXPECT_EQ(PinItemOf(0).kind, PinKind::None);  // a module or group node
    EXPECT_EQ(PinItemOf(0x01010003).kind, PinKind::None);
}

TEST(IODialogRules, ForceAndResetNeedAnEnabledOutputAndInServerModeTheGrantedHold) {
    struct Case {
        OutputFacts facts;
        bool enabled;
    };
    const Case cases[] = {
        {{.deviceMode = true, .outputs = true, .inControl = true, .granted = false, .enabledOutput = true}, true},
        {{.deviceMode = true, .outputs = true, .inControl = true, .enabledOutput = false}, false},  // dimmed pin
        {{.deviceMode = true, .outputs = false, .inControl = true, .enabledOutput = true}, false},
        {{.deviceMode = false, .outputs = true, .inControl = false, .enabledOutput = true}, false},
        {{.deviceMode = false, .outputs = true, .inControl = true, .granted = false, .enabledOutput = true}, false},
        {{.deviceMode = false, .outputs = true, .inControl = true, .granted = true, .enabledOutput = true}, true},
        {{.deviceMode = false, .outputs = true, .inControl = true, .granted = true, .enabledOutput = false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinButtonsEnabled(c.facts), c.enabled) << &c - cases;
}

TEST(IODialogRules, TheCountDownShowsTheSecondsHeldOrWaitedFor) {
    EXPECT_EQ(HoldText({true, 7}, L"Waiting"), L"0007");
    EXPECT_EQ(HoldText({false, 12}, L"Waiting"), L"Waiting 0012");
    EXPECT_EQ(HoldText({true, 65535}, L""), L"65535");
    EXPECT_EQ(HoldText({false, 3}, std::wstring(200, L'x')), std::wstring(64, L'x') + L" 0003");
}

TEST(IODialogRules, AlarmsOfOneDateAndTimeShareTheirNodes) {
    AlarmGrouping grouping;
    auto step = grouping.Add(L"2026/01/02", L"10:00:00");
    EXPECT_TRUE(step.newDate && step.newTime);
    step = grouping.Add(L"2026/01/02", L"10:00:00");
    EXPECT_FALSE(step.newDate || step.newTime);
    step = grouping.Add(L"2026/01/02", L"10:00:01");
    EXPECT_FALSE(step.newDate);
    EXPECT_TRUE(step.newTime);
    // The same time on a new date gets its own time node under the new date.
    step = grouping.Add(L"2026/01/03", L"10:00:01");
    EXPECT_TRUE(step.newDate && step.newTime);
    grouping.Reset();
    step = grouping.Add(L"2026/01/03", L"10:00:01");
    EXPECT_TRUE(step.newDate && step.newTime);
}

TEST(IOConfigRules, APinsBitMovesBetweenItsEnabledAndDisabledWords) {
    IOConfigState state;
    MovePin(state, false, 2, 5, false);
    EXPECT_EQ(state.inputsDisabled[2], 1u << 5);
    MovePin(state, false, 2, 5, true);
    MovePin(state, false, 2, 5, true);  // a bit already there stays
    EXPECT_EQ(state.inputsEnabled[2], 1u << 5);
    EXPECT_EQ(state.inputsDisabled[2], 0u);
    MovePin(state, true, 8, 15, false);
    EXPECT_EQ(state.outputsDisabled[8], 1u << 15);
    EXPECT_EQ(state.inputsDisabled[8], 0u);
    const IOConfigState before = state;
    MovePin(state, true, 9, 0, false);  // beyond the tables
    MovePin(state, true, 0, 16, false);
    MovePin(state, false, -1, 0, true);
    EXPECT_EQ(state.outputsDisabled, before.outputsDisabled);
    EXPECT_EQ(state.inputsEnabled, before.inputsEnabled);
}

TEST(IOConfigRules, AGroupIsCheckedUncheckedOrPartlyByItsPins) {
    EXPECT_EQ(GroupCheck(3, 0), Check::Checked);
    EXPECT_EQ(GroupCheck(0, 0), Check::Checked);  // no pins, none disabled
    EXPECT_EQ(GroupCheck(1, 2), Check::Partly);
    EXPECT_EQ(GroupCheck(0, 4), Check::Unchecked);
}

TEST(IOMenuRules, TheDialogItemNeedsPlayAndAServerStillThereVisualIOAPictureToo) {
    EXPECT_TRUE(IOMenuItemEnabled(241, {.playing = true, .serverClosed = false}));
    EXPECT_FALSE(IOMenuItemEnabled(241, {.playing = false, .serverClosed = false}));
    EXPECT_FALSE(IOMenuItemEnabled(241, {.playing = true, .serverClosed = true}));
    EXPECT_TRUE(IOMenuItemEnabled(241, {.playing = true, .noPicture = true}));
    EXPECT_FALSE(IOMenuItemEnabled(2217, {.playing = true, .serverClosed = false}));
    EXPECT_TRUE(IOMenuItemEnabled(2217, {.playing = true, .visualIO = true}));
    EXPECT_FALSE(IOMenuItemEnabled(2217, {.playing = true, .noPicture = true, .visualIO = true}));
    EXPECT_FALSE(IOMenuItemEnabled(2217, {.playing = true, .serverClosed = true, .visualIO = true}));
    EXPECT_FALSE(IOMenuItemEnabled(2217, {.playing = false, .visualIO = true}));
}

// The force button's reports, as the dialog would read them from its queue: 'D' down, 'U' up. A
// button that loses the mouse never sees the button go up.
std::string Reports(HWND target) {
    std::string seen;
    MSG msg;
    while (::PeekMessageW(&msg, target, WM_IOBUTTON_DOWN, WM_IOBUTTON_UP, PM_REMOVE))
        seen += msg.message == WM_IOBUTTON_DOWN ? 'D' : 'U';
    return seen;
}

TEST(IOButtonRules, EveryPressIsReleasedOnceHoweverTheButtonLetsGoOfTheMouse) {
    struct Case {
        const char* name;
        std::function<void(HWND button, HWND other)> steps;
        const char* reports;
    };
    const auto down = [](HWND b) { ::SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); };
    const auto up = [](HWND b) { ::SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); };
    const Case cases[] = {
        {"press and release", [&](HWND b, HWND) { down(b), up(b); }, "DU"},
        {"a release with no press", [&](HWND b, HWND) { up(b); }, ""},
        {"another window takes the mouse", [&](HWND b, HWND o) { down(b), ::SetCapture(o); }, "DU"},
        {"the mode is cancelled", [&](HWND b, HWND) { down(b), ::SendMessageW(b, WM_CANCELMODE, 0, 0); }, "DU"},
        {"the button is disabled while held", [&](HWND b, HWND) { down(b), ::EnableWindow(b, FALSE); }, "DU"},
        {"a second press while held", [&](HWND b, HWND) { down(b), down(b), up(b); }, "DU"},
        {"two presses", [&](HWND b, HWND) { down(b), up(b), down(b), up(b); }, "DUDU"},
    };
    for (const Case& c : cases) {
        HWND target =
            ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        HWND button = ::CreateWindowExW(0, L"BUTTON", L"Force", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 80, 24,
                                        target, nullptr, nullptr, nullptr);
        ASSERT_TRUE(target && other && button);
        IOButton force;
        ASSERT_TRUE(force.Subclass(button));
        force.ReportTo(target);
        c.steps(button, other);
        EXPECT_EQ(Reports(target), c.reports) << c.name;
        EXPECT_FALSE(force.Pressed()) << c.name;
        ::ReleaseCapture();
        ::DestroyWindow(other);
        ::DestroyWindow(target);
    }
}

}  // namespace
}  // namespace io
