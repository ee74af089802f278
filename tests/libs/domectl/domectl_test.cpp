// DomeCtlDLL.dll driven as the control drives it: loaded by name, a panel opened with the
// install folder's pictures, clicks posted to its buttons, its events heard through a sink and
// its count-down read back from the screen.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "domectl/layout.h"
#include "platform/domectl.h"
#include "win/handle.h"
#include "support/exports.h"
#include "support/pump.h"

using namespace domectl;

namespace {

// The base is constructed first, so the library has been asked for before the member initialisers
// look up their entries. The fixture checks the pointers before a test uses them.
struct Library : test::Exports {
    Library() : Exports(kLibraryFile) {}
#define DC_ENTRY(name) decltype(&::domectl::name) name = Get(&::domectl::name, #name)
    // Expands to a member pcdCreateDlg2 with the type of the header's function, looked up under
    // the text "pcdCreateDlg2".
    DC_ENTRY(pcdCreateDlg2);
    DC_ENTRY(pcdSetOption2);
    DC_ENTRY(pcdRegCallBack);
    DC_ENTRY(pcdSetTimeColor);
    DC_ENTRY(pcdSetTime);
    DC_ENTRY(pcdCommand);
    DC_ENTRY(pcdDeleteDlg);
    DC_ENTRY(pcdGetWindow);
#undef DC_ENTRY
};

// Loaded at the first call and shared by the tests from then on.
const Library& Lib() {
    static const Library library;
    return library;
}

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
std::wstring ResourceFolder() {
    // Zeroed, so an unset variable leaves an empty string and the result begins at \PTZ. A value
    // of /opt/x becomes Z:\opt\x\PTZ\PTZSetup_new\PTZ_Res.
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + L"\\PTZ\\PTZSetup_new\\PTZ_Res";
}

// The panel's window belongs to the thread that opened it, so what is posted to it is handled only
// while that thread pumps.
void Pump(int milliseconds = 60) {
    test::PumpFor(milliseconds);
}

// One call to the sink. Equality compares the three numbers, and the stream operator lets gtest
// print a list that differs.
struct Heard {
    int type, a, b;
    bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{" << h.type << ", " << h.a << ", " << h.b << "}";
}
// Stands for OnPanelClose, which has no numbers of its own, so a close keeps its place in order
// among the events.
constexpr Heard kClosed{-1, 0, 0};

// Keeps the calls in the order they came. The tests compare whole lists, so an extra event fails a
// check just as a missing one does.
class Sink final : public CPCDCallBack {
  public:
    std::vector<Heard> heard;
    std::int32_t deleteOnEvent = kNoPanel;  // set: the first event deletes this panel
    void OnPanelClose() noexcept override { heard.push_back(kClosed); }
    void OnPanelEvent(int type, int a, int b) noexcept override {
        heard.push_back({type, a, b});
        // The member is cleared before the call: deleting a panel can itself report a held move's
        // stop to this sink, and that event must not delete a second time.
        if (deleteOnEvent != kNoPanel) Lib().pcdDeleteDlg(std::exchange(deleteOnEvent, kNoPanel));
    }
    // Hands over the list and leaves it empty, so each check sees only what came since the one
    // before.
    std::vector<Heard> Take() { return std::exchange(heard, {}); }
};

// Opens one panel with its sink for each test. A test that deletes the panel itself sets handle to
// kNoPanel, which tells TearDown to leave it alone.
class Panel : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Lib().module);
        ASSERT_TRUE(Lib().pcdCreateDlg2 && Lib().pcdSetOption2 && Lib().pcdRegCallBack && Lib().pcdSetTimeColor &&
                    Lib().pcdSetTime && Lib().pcdCommand && Lib().pcdDeleteDlg && Lib().pcdGetWindow);
        handle = Open();
        ASSERT_NE(handle, kNoPanel);
        window = Lib().pcdGetWindow(handle);
        ASSERT_TRUE(window);
        ASSERT_TRUE(Lib().pcdRegCallBack(handle, &sink));
    }
    void TearDown() override {
        if (handle != kNoPanel) Lib().pcdDeleteDlg(handle);
        // Lets the window finish going while the sink, a member of this fixture, still exists.
        Pump(20);
        if (pointerMoved) ::SetCursorPos(pointer.x, pointer.y);  // the display is shared
    }

    // The caller owns the panel it gets and has to delete it. The pump lets the new window handle
    // its first messages before it is used.
    std::int32_t Open() {
        const PTZPanelCreateParams params{30, 30, nullptr, 0, 0, 0, 0, 0};
        const std::int32_t h = Lib().pcdCreateDlg2(L"", L"", L"", L"", 0, 0, 0, ResourceFolder().c_str(), params);
        Pump();
        return h;
    }
    // Expects an empty sink, because the whole list is compared, and leaves it empty again. A
    // failed assertion returns from this helper only, not from the test that called it.
    void PowerOn() {
        ASSERT_TRUE(Lib().pcdCommand(handle, kCommandPowerOn, 0));
        Pump();
        ASSERT_EQ(sink.Take(), (std::vector<Heard>{{kPanelPowerOn, 0, 0}}));
    }
    // Looks in the fixture's own panel; a button of a second panel has to be found through that
    // panel's window.
    HWND Item(int id) const { return ::GetDlgItem(window, id); }
    // A press is held against the real pointer too: any move the display reports while the button
    // holds the mouse (a window of another program appearing under the pointer, say) ends the press
    // where the pointer is. So the pointer goes where the press is.
    void Post(int id, UINT msg, int x = 6, int y = 6) {
        if (msg == WM_LBUTTONDOWN) {
            // Saved at the first press only. Later the pointer is already where a press put it,
            // and TearDown would restore the wrong place.
            if (!pointerMoved) pointerMoved = ::GetCursorPos(&pointer) != FALSE;
            // x and y count from the button's own corner, while SetCursorPos wants screen
            // coordinates.
            POINT at{x, y};
            ::ClientToScreen(Item(id), &at);
            ::SetCursorPos(at.x, at.y);
        }
        ::PostMessageW(Item(id), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
        // The message was posted, so it is handled in here. When Post returns, its events are
        // already in the sink.
        Pump(30);
    }
    // caps lists the capability words to set. Words 8 and 11 are fields of their own, the ones
    // below 8 share an array, and other numbers are passed over. An empty list leaves them all
    // zero.
    void Options(int presetCount, int tourCount, std::vector<int> caps = {}) {
        // make_unique zeroes the record, so whatever is not set below reaches the panel as 0.
        auto options = std::make_unique<PTZPanelOptions>();
        std::strcpy(options->cameraName, "Gate");
        options->hasPtz = 1;
        options->presets.count = presetCount;
        // Names are written past the count as well, so a panel that ignored the count would show
        // too many entries.
        for (int i = 0; i < kMaxPresets; ++i)
            std::snprintf(options->presets.names[i], kPresetNameBytes, "P%d", i);
        auto c = std::make_unique<PTZPanelCaps>();
        for (int word : caps) {
            if (word < 8) c->words[word] = 1;
            if (word == 8) c->word8 = 1;
            if (word == 11) c->word11 = 1;
        }
        c->tourCount = tourCount;
        for (int i = 0; i < kMaxTours; ++i)
            std::snprintf(c->tourNames[i], kTourNameBytes, "T%d", i);
        ASSERT_TRUE(Lib().pcdSetOption2(handle, options.get(), c.get(), 0));
        Pump();
    }

    Sink sink;
    std::int32_t handle = kNoPanel;
    HWND window = nullptr;
    POINT pointer{};  // where the pointer was before the first press moved it
    bool pointerMoved = false;
};

// The expected events come from the same button table the panel is laid out by, each with the
// speed the panel starts with.
TEST_F(Panel, EveryMoveIsHeldFromItsPressToItsStop) {
    PowerOn();
    // Counted because a table without held buttons would pass the loop without a single check.
    int moves = 0;
    for (const ButtonDef& b : Buttons()) {
        if (b.kind != ButtonKind::Hold) continue;
        ++moves;
        Post(b.id, WM_LBUTTONDOWN);
        EXPECT_EQ(sink.Take(), (std::vector<Heard>{{b.event, 0, kDefaultSpeed}})) << b.id;
        Post(b.id, WM_MOUSEMOVE, 8, 8);  // moving over the button changes nothing
        Post(b.id, WM_LBUTTONUP);
        EXPECT_EQ(sink.Take(), (std::vector<Heard>{{b.stop, 0, kDefaultSpeed}})) << b.id;
    }
    EXPECT_EQ(moves, 14);  // eight directions, zoom, focus and iris
}

TEST_F(Panel, AHeldMoveStopsWhenThePointerLeavesOrTheCaptureIsLost) {
    PowerOn();
    Post(kItemLeft, WM_LBUTTONDOWN);
    // An x of -4 is left of the button, so this move already ends the press. The release that
    // follows must not add a second stop.
    Post(kItemLeft, WM_MOUSEMOVE, -4, 10);
    Post(kItemLeft, WM_LBUTTONUP, -4, 10);
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelLeft, 0, 2}, {kPanelStop, 0, 2}}));

    Post(kItemZoomIn, WM_LBUTTONDOWN);
    // GetCapture answers only for windows of the calling thread, which holds here because the
    // test's thread opened the panel.
    EXPECT_EQ(::GetCapture(), Item(kItemZoomIn));
    ::ReleaseCapture();
    Pump(30);
    // The lost capture has already stopped the lens; this late release must stay silent.
    Post(kItemZoomIn, WM_LBUTTONUP);
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelZoomIn, 0, 2}, {kPanelStopLens, 0, 2}}));

    // Another window takes the capture.
    Post(kItemDown, WM_LBUTTONDOWN);
    ::SetCapture(Item(kItemUp));
    Pump(30);
    ::ReleaseCapture();
    // The stop belongs to the button that was held, and the button that took the capture reports
    // nothing.
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelDown, 0, 2}, {kPanelStop, 0, 2}}));

    // Powered off, hidden by its close box, deleted: each ends the move first.
    Post(kItemRight, WM_LBUTTONDOWN);
    ASSERT_TRUE(Lib().pcdCommand(handle, kCommandPowerOff, 0));
    Pump();
    // The order matters: the stop is heard before the power-off.
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelRight, 0, 2}, {kPanelStop, 0, 2}, {kPanelPowerOff, 0, 0}}));
    PowerOn();
    Post(kItemFocusFar, WM_LBUTTONDOWN);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelFocusFar, 0, 2}, {kPanelStopLens, 0, 2}, kClosed}));
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(Lib().pcdSetTime(handle, "0001")) << "a closed panel stays until it is deleted";

    // Power-on is reported again here, so closing had switched the panel off, although the list
    // above shows no event for that.
    PowerOn();
    ::ShowWindow(window, SW_SHOW);
    Post(kItemLeftDown, WM_LBUTTONDOWN);
    EXPECT_TRUE(Lib().pcdDeleteDlg(handle));
    // Taken out of the fixture so that TearDown does not delete it again, and kept for the
    // refusals below.
    const std::int32_t deleted = std::exchange(handle, kNoPanel);
    Pump();
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelLeftDown, 0, 2}, {kPanelStop, 0, 2}}));
    EXPECT_FALSE(::IsWindow(window));
    // A deleted panel's handle is refused, and nothing more is heard.
    EXPECT_FALSE(Lib().pcdSetTime(deleted, "0000"));
    EXPECT_FALSE(Lib().pcdCommand(deleted, kCommandPowerOn, 0));
    EXPECT_FALSE(Lib().pcdDeleteDlg(deleted));
    EXPECT_EQ(Lib().pcdGetWindow(deleted), nullptr);
    Pump();
    EXPECT_TRUE(sink.Take().empty());
}

// A new panel starts powered off. A posted message reaches even a disabled window, so the presses
// test the panel's own refusal and not just the greyed button.
TEST_F(Panel, PoweredOffOrWithoutPtzItReportsNoMove) {
    Post(kItemUp, WM_LBUTTONDOWN);
    Post(kItemUp, WM_LBUTTONUP);
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemUp)));
    EXPECT_TRUE(::IsWindowEnabled(Item(kItemPower)));

    // The power button switches it on and off.
    Post(kItemPower, WM_LBUTTONDOWN);
    Post(kItemPower, WM_LBUTTONUP);
    Post(kItemPower, WM_LBUTTONDOWN);
    Post(kItemPower, WM_LBUTTONUP);
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelPowerOn, 0, 0}, {kPanelPowerOff, 0, 0}}));

    auto options = std::make_unique<PTZPanelOptions>();
    options->hasPtz = 0;
    // Without capabilities the call is still accepted; hasPtz alone decides what follows.
    ASSERT_TRUE(Lib().pcdSetOption2(handle, options.get(), nullptr, 0));
    ASSERT_TRUE(Lib().pcdCommand(handle, kCommandPowerOn, 0));
    Pump();
    // The command was accepted, yet without PTZ the panel stays off and reports no power-on.
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemPower)));
    EXPECT_FALSE(Lib().pcdCommand(handle, 99, 0));
}

TEST_F(Panel, ClicksSpeedPresetsToursAndAuxReportTheirValues) {
    Options(3, 2);
    PowerOn();
    // Home and auto focus report when let go over the button, not when the pointer left it.
    Post(kItemHome, WM_LBUTTONDOWN);
    EXPECT_TRUE(sink.Take().empty());
    Post(kItemHome, WM_LBUTTONUP);
    Post(kItemAutoFocus, WM_LBUTTONDOWN);
    Post(kItemAutoFocus, WM_LBUTTONUP, 200, 200);
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelHome, 0, 2}}));

    // The speed: reported when it changes, carried by the moves after it.
    HWND speed = Item(kItemSpeed);
    ::SendMessageW(speed, TBM_SETPOS, TRUE, 5);
    ::SendMessageW(window, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 5), reinterpret_cast<LPARAM>(speed));
    // TBM_SETPOS moves the slider without telling its parent, so the WM_HSCROLL sent above is what
    // makes the panel take up the 5.
    Post(kItemUp, WM_LBUTTONDOWN);
    Post(kItemUp, WM_LBUTTONUP);
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelSpeed, 5, 0}, {kPanelUp, 0, 5}, {kPanelStop, 0, 5}}));

    // Presets and tours by their index in the list.
    EXPECT_EQ(::SendMessageW(Item(kItemPresets), CB_GETCOUNT, 0, 0), 3);
    ::SendMessageW(Item(kItemPresets), CB_SETCURSEL, 2, 0);
    ::SendMessageW(Item(kItemPresetGo), BM_CLICK, 0, 0);
    ::SendMessageW(Item(kItemPresetSet), BM_CLICK, 0, 0);
    ::SendMessageW(Item(kItemTours), CB_SETCURSEL, 1, 0);
    ::SendMessageW(Item(kItemTourRun), BM_CLICK, 0, 0);
    Pump();
    // Indexes start at 0, so 2 is the last of three presets, P2. CB_SETCURSEL sends the parent no
    // notice of the change, so these values show that the selection is current when the button is
    // clicked.
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelPreset, 2, 0}, {kPanelPresetSet, 2, 0}, {kPanelTour, 1, 0}}));

    Post(kItemAux, WM_LBUTTONDOWN);
    Post(kItemAux, WM_LBUTTONUP);
    Post(kItemAux, WM_LBUTTONDOWN);
    Post(kItemAux, WM_LBUTTONUP);
    // Each click flips the switch, and the event carries the new state: 1, then 0.
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelAux, 1, 0}, {kPanelAux, 0, 0}}));
}

TEST_F(Panel, OptionsAreBoundedAndCapabilitiesEnableTheirButtons) {
    // Counts past the records' limits, names without their terminator.
    auto options = std::make_unique<PTZPanelOptions>();
    // The whole array is filled with no zero in it, so a reader has to stop at the array's size.
    // The preset names below are filled the same way.
    std::memset(options->cameraName, 'C', sizeof(options->cameraName));
    options->hasPtz = 1;
    options->presets.count = 100000;
    std::memset(options->presets.names, 'N', sizeof(options->presets.names));
    auto caps = std::make_unique<PTZPanelCaps>();
    // A negative count has to behave as an empty list, which also disables the run button.
    caps->tourCount = -3;
    // One reported capability is enough to turn off the buttons of those not reported.
    caps->words[kCapPanTilt] = 1;  // pan and tilt, nothing else
    ASSERT_TRUE(Lib().pcdSetOption2(handle, options.get(), caps.get(), 0));
    PowerOn();
    EXPECT_EQ(::SendMessageW(Item(kItemPresets), CB_GETCOUNT, 0, 0), kMaxPresets);
    // The last entry is exactly one name long. Without a bound it would run on past its own row.
    EXPECT_EQ(::SendMessageW(Item(kItemPresets), CB_GETLBTEXTLEN, kMaxPresets - 1, 0), kPresetNameBytes);
    EXPECT_EQ(::SendMessageW(Item(kItemTours), CB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemTourRun)));
    wchar_t title[128] = {};
    ::GetWindowTextW(window, title, 128);
    EXPECT_EQ(std::wstring(title), L"PTZ - " + std::wstring(kCameraNameBytes, L'C'));
    EXPECT_TRUE(::IsWindowEnabled(Item(kItemLeft)));
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemZoomIn)));
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemHome)));
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemPresetGo)));

    // A block that reports nothing enables everything; the presets need a list.
    Options(0, 1, {});
    EXPECT_TRUE(::IsWindowEnabled(Item(kItemZoomIn)));
    EXPECT_TRUE(::IsWindowEnabled(Item(kItemIrisOpen)));
    EXPECT_TRUE(::IsWindowEnabled(Item(kItemTourRun)));
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemPresetGo)));
    Options(2, 0, {kCapPanTilt, kCapPresets});
    EXPECT_TRUE(::IsWindowEnabled(Item(kItemPresetGo)));
    // Going to a preset and storing one are separate capabilities: kCapPresets enables the first
    // and not the second.
    EXPECT_FALSE(::IsWindowEnabled(Item(kItemPresetSet)));
    EXPECT_TRUE(Lib().pcdSetOption2(handle, nullptr, nullptr, 0));
}

// How many pixels of `colour` the count-down's box shows on the screen.
int CountColour(HWND window, COLORREF colour) {
    RECT box{};
    ::GetWindowRect(::GetDlgItem(window, kItemSpeedLabel), &box);  // any child: the layout is known
    RECT client{};
    ::GetClientRect(window, &client);
    // The client area's corner in screen coordinates, because the pixels are read from the screen.
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    // Reading the screen and not the window tests what is really visible, so the panel must be
    // shown with nothing covering it.
    HDC screen = ::GetDC(nullptr);
    int count = 0;
    // The count-down lies in the top band, right of the power button.
    for (int y = origin.y; y < origin.y + 50; ++y)
        for (int x = origin.x + client.right / 2; x < origin.x + client.right; ++x) {
            // Outside the screen GetPixel answers 0xFFFFFFFF, which reads as white and is far from
            // both the red and the yellow looked for.
            const COLORREF c = ::GetPixel(screen, x, y);
            // The margin admits shades near the colour: (230, 240, 20) counts as yellow, being off
            // by 25, 15 and 20. Red and yellow differ by 255 in green, so no pixel counts as both.
            if (std::abs(GetRValue(c) - GetRValue(colour)) < 40 && std::abs(GetGValue(c) - GetGValue(colour)) < 40 &&
                std::abs(GetBValue(c) - GetBValue(colour)) < 40)
                ++count;
        }
    ::ReleaseDC(nullptr, screen);
    return count;
}

TEST_F(Panel, TheCountDownIsShownInItsColour) {
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Time for the topmost window to be painted before its pixels are read.
    Pump(100);
    EXPECT_GT(CountColour(window, RGB(255, 255, 0)), 20) << "0000 in yellow at the start";
    EXPECT_TRUE(Lib().pcdSetTimeColor(handle, kTimeWaiting));
    // 40 bytes without a terminator: the first 32 are read.
    char text[40];
    std::memset(text, '8', sizeof(text));
    EXPECT_TRUE(Lib().pcdSetTime(handle, text));
    ::UpdateWindow(window);
    Pump(100);
    EXPECT_GT(CountColour(window, RGB(255, 0, 0)), 20);
    // No yellow is left, so the change of colour repainted the whole text and not just the digits
    // that changed.
    EXPECT_EQ(CountColour(window, RGB(255, 255, 0)), 0);
    EXPECT_TRUE(Lib().pcdSetTime(handle, nullptr));
    EXPECT_TRUE(Lib().pcdSetTimeColor(handle, kTimeRunning));
    EXPECT_TRUE(Lib().pcdSetTime(handle, "0042"));
    Pump(100);
    EXPECT_GT(CountColour(window, RGB(255, 255, 0)), 20);
}

TEST_F(Panel, ASinkMayDeleteThePanelFromInsideAnEvent) {
    // The sink now holds the only copy of the handle, and TearDown sees kNoPanel and deletes
    // nothing.
    sink.deleteOnEvent = std::exchange(handle, kNoPanel);
    ASSERT_TRUE(Lib().pcdCommand(sink.deleteOnEvent, kCommandPowerOn, 0));
    Pump(100);
    // No move was held, so the deletion adds no stop after the power-on.
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelPowerOn, 0, 0}}));
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(Panel, AnotherThreadMayDriveAndDeleteIt) {
    // This thread owns the window and is blocked in join, so a command that waited for the window
    // to answer would hang here.
    std::thread([&] { EXPECT_TRUE(Lib().pcdCommand(handle, kCommandPowerOn, 0)); }).join();
    EXPECT_TRUE(sink.Take().empty()) << "the power switch is reported from the window's thread";
    Pump();
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelPowerOn, 0, 0}}));

    Post(kItemUp, WM_LBUTTONDOWN);
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelUp, 0, 2}}));
    const std::int32_t deleted = std::exchange(handle, kNoPanel);
    std::thread([&] {
        EXPECT_TRUE(Lib().pcdSetTime(deleted, "0007"));
        EXPECT_TRUE(Lib().pcdDeleteDlg(deleted));
        // The handle is refused as soon as the deletion returns, although the window itself goes
        // only at the next pump.
        EXPECT_FALSE(Lib().pcdSetTime(deleted, "0006"));
    }).join();
    // The held move's stop came inside the deletion; the window goes on its own thread.
    EXPECT_EQ(sink.Take(), (std::vector<Heard>{{kPanelStop, 0, 2}}));
    Pump();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(sink.Take().empty());
}

// The second panel is not known to the fixture, so the test has to delete it itself, before the
// local sinks go out of scope.
TEST_F(Panel, ASecondPanelAndTheSinksOfEachAreApart) {
    PowerOn();
    Sink other;
    const std::int32_t second = Open();
    ASSERT_NE(second, kNoPanel);
    EXPECT_NE(second, handle);
    ASSERT_TRUE(Lib().pcdRegCallBack(second, &other));
    ASSERT_TRUE(Lib().pcdCommand(second, kCommandPowerOn, 0));
    Pump();
    ::PostMessageW(::GetDlgItem(Lib().pcdGetWindow(second), kItemRight), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Pump();
    // The press goes straight to the second panel's button, since Post looks only in the first.
    // Its events must reach other alone.
    EXPECT_EQ(other.Take(), (std::vector<Heard>{{kPanelPowerOn, 0, 0}, {kPanelRight, 0, 2}}));
    // A sink replaced while a move is held hears nothing more; the new one gets the stop.
    Sink third;
    ASSERT_TRUE(Lib().pcdRegCallBack(second, &third));
    ASSERT_TRUE(Lib().pcdDeleteDlg(second));
    Pump();
    EXPECT_TRUE(other.Take().empty());
    EXPECT_EQ(third.Take(), (std::vector<Heard>{{kPanelStop, 0, 2}}));
    EXPECT_TRUE(sink.Take().empty());
}

// Needs no fixture, since no panel is opened: every entry that takes a handle has to refuse these
// before it does any work.
TEST(PanelLibrary, UnknownHandlesAreRefused) {
    ASSERT_TRUE(Lib().module);
    for (std::int32_t h : {kNoPanel, 0, 77777}) {
        EXPECT_FALSE(Lib().pcdSetOption2(h, nullptr, nullptr, 0));
        EXPECT_FALSE(Lib().pcdRegCallBack(h, nullptr));
        EXPECT_FALSE(Lib().pcdSetTimeColor(h, 0));
        EXPECT_FALSE(Lib().pcdSetTime(h, "0000"));
        EXPECT_FALSE(Lib().pcdCommand(h, kCommandPowerOn, 0));
        EXPECT_FALSE(Lib().pcdDeleteDlg(h));
        EXPECT_EQ(Lib().pcdGetWindow(h), nullptr);
    }
}

TEST(PanelLibrary, EveryButtonHasItsPictureInTheResourceFolder) {
    const std::wstring folder = ResourceFolder();
    for (const ButtonDef& b : Buttons()) {
        // LR_CREATEDIBSECTION keeps the file's own colour depth. Otherwise the picture would be
        // converted to the screen's, and the check for 32 bits would test the display.
        win::UniqueBitmap picture(static_cast<HBITMAP>(::LoadImageW(
            nullptr, (folder + L"\\" + b.picture).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
        ASSERT_TRUE(picture) << b.id;
        BITMAP info{};
        ::GetObjectW(picture.Get(), sizeof(info), &info);
        EXPECT_EQ(info.bmBitsPixel, 32) << b.id;
        EXPECT_EQ(info.bmWidth, 20) << b.id;
    }
    // For a missing file the answer is 0xFFFFFFFF, which has the directory bit set too, so this
    // one check fails both for a missing picture and for a folder of that name.
    EXPECT_EQ(::GetFileAttributesW((folder + L"\\" + kProbePicture).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The layout is computed from the measurements alone, so no window or font is needed and unusual
// sizes can be tried directly.
TEST(PanelLayout, NothingOverlapsAndEveryTextHasItsRoom) {
    const Metrics cases[] = {
        {13, 30, 20, 40, 21},   // the usual message font
        {20, 60, 36, 64, 32},   // large fonts
        {16, 120, 90, 40, 60},  // long translated labels, a count-down taller than a button
    };
    for (const Metrics& m : cases) {
        const Layout l = ComputeLayout(m);
        const RECT client{0, 0, l.client.cx, l.client.cy};
        // The layout is indexed by item id, from kItemPower up to but not including kItemEnd.
        for (int i = kItemPower; i < kItemEnd; ++i) {
            RECT inside{};
            // An item lies wholly inside the client area exactly when its intersection with that
            // area is the item itself.
            EXPECT_TRUE(::IntersectRect(&inside, &l[i], &client) && ::EqualRect(&inside, &l[i])) << i;
            EXPECT_GT(l[i].right - l[i].left, 0) << i;
            // Starting at i + 1 tries each pair once. Items may touch: a rectangle excludes its
            // right and bottom edges, so one ending at x = 10 does not overlap one starting there.
            for (int j = i + 1; j < kItemEnd; ++j) {
                RECT both{};
                EXPECT_FALSE(::IntersectRect(&both, &l[i], &l[j])) << i << " and " << j;
            }
        }
        for (int id :
             {kItemZoomLabel, kItemFocusLabel, kItemIrisLabel, kItemSpeedLabel, kItemPresetLabel, kItemTourLabel}) {
            EXPECT_GE(l[id].right - l[id].left, m.labelWidth) << id;
            EXPECT_GE(l[id].bottom - l[id].top, m.textHeight) << id;
        }
        for (int id : {kItemPresetGo, kItemPresetSet, kItemTourRun})
            EXPECT_GE(l[id].right - l[id].left, m.wordWidth + 8);
        EXPECT_GE(l[kItemTime].right - l[kItemTime].left, m.digitsWidth);
        EXPECT_GE(l[kItemTime].bottom - l[kItemTime].top, m.digitsHeight);
    }
}

}  // namespace
