// IA_PANEL.dll driven as the control drives it: loaded by name, handed a description of cameras,
// modules and regions, shown inside a window, clicked with posted mouse messages, and heard
// through its callbacks.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "iapanel/layout.h"
#include "platform/iapanel.h"
#include "win/handle.h"
#include "support/exports.h"
#include "support/pump.h"

using namespace iapanel;

namespace {

struct Library : test::Exports {
    Library() : Exports(kLibraryFile) {}
// The member gets the pointer type of the function declared in the header, and the stringised name
// is what gets looked up, so one line adds an entry. SetUp lists the same names in its check and
// has to grow with them.
#define IA_ENTRY(name) decltype(&::iapanel::name) name = Get(&::iapanel::name, #name)
    IA_ENTRY(InitDlg);
    IA_ENTRY(IA_CreateDlg);
    IA_ENTRY(SetObjectPtr);
    IA_ENTRY(ShowDlg);
    IA_ENTRY(CloseDlg);
    IA_ENTRY(RpyVideo);
    IA_ENTRY(SetStatus);
    IA_ENTRY(SetPinName);
    IA_ENTRY(IA_SetInfo);
    IA_ENTRY(IA_GetWindow);
    IA_ENTRY(RegReqVideo);
    IA_ENTRY(RegSendCmd);
    IA_ENTRY(RegSave);
    IA_ENTRY(RegLoad);
    IA_ENTRY(RegGetStatus);
#undef IA_ENTRY
};

// The library loads on the first call and stays loaded for later tests. The free callbacks below
// reach the exports through it too, as they have no fixture to ask.
const Library& Lib() {
    static const Library library;
    return library;
}

// Posted messages are handled only while the thread runs a message loop, so a check on what a
// callback heard has to come after a pump.
void Pump(int milliseconds = 40) {
    test::PumpFor(milliseconds);
}

// The six numbers of one command callback, in the order they arrive. For an output they are 0,
// pin, module, region index, type and 0: the second region of camera 0, linked to module 1 pin 2,
// gives {0, 2, 1, 1, type, 0}. A PTZ command has four zeros, then the control's code and its
// value.
struct Command {
    int first, second, third, fourth, type, value;
    // Whole lists are compared with this, so a test fails on a missing, extra or misplaced command
    // as well as on a wrong number.
    bool operator==(const Command&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Command& c) {
    return os << "{" << c.first << ", " << c.second << ", " << c.third << ", " << c.fourth << ", type " << c.type
              << ", " << c.value << "}";
}

// What the callbacks heard, for the one fixture alive.
struct Heard {
    void* object = nullptr;
    std::vector<Command> commands;
    std::vector<std::vector<VisualIORegion>> saved;  // per camera, of the last save
    std::vector<int> savedCounts;
    int saves = 0, loads = 0, requests = 0, statuses = 0;
    void* closeOnCommand = nullptr;  // set: the first command closes this context's panel
};
// The callbacks get no pointer to the fixture, so they find its log here. They use it unchecked:
// it has to be set before they are registered and stay set until the panel is closed.
Heard* heard = nullptr;

BOOL __cdecl OnCommand(void* object, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t type,
                       std::int32_t value) {
    heard->object = object;
    // The command is noted before the close below, because the close calls back in here with the
    // matching release. Noted later, the pair would stand in the wrong order.
    heard->commands.push_back({a, b, c, d, type, value});
    // The exchange clears the request before CloseDlg runs. The nested call for the release then
    // finds null and does not close a second time.
    if (void* context = std::exchange(heard->closeOnCommand, nullptr)) Lib().CloseDlg(context);
    return TRUE;
}
// Copies the regions during the call, so the tests need not rely on the block's pointers
// afterwards. A camera with a null region pointer leaves an empty list while its count is still
// kept as given.
BOOL __cdecl OnSave(void*, const PanelInfoBlock* block) {
    ++heard->saves;
    heard->saved.assign(kMaxCameras, {});
    heard->savedCounts.assign(kMaxCameras, 0);
    for (int c = 0; c < kMaxCameras; ++c) {
        const PanelCameraEntry& entry = block->cameras[c];
        heard->savedCounts[c] = entry.regionCount;
        if (entry.regions) heard->saved[c].assign(entry.regions, entry.regions + entry.regionCount);
    }
    return TRUE;
}
BOOL __cdecl OnLoad(void*, std::int32_t) {
    ++heard->loads;
    return TRUE;
}
BOOL __cdecl OnRequestVideo(void*, std::int32_t) {
    ++heard->requests;
    return TRUE;
}
BOOL __cdecl OnGetStatus(void*) {
    ++heard->statuses;
    return TRUE;
}

// Starts from an all-zero record. The pattern in the reserved bytes lets a later memcmp tell bytes
// carried through a save from bytes that were cleared.
VisualIORegion Region(int left, int top, int right, int bottom, int module, int pin) {
    VisualIORegion r{};
    r.left = left, r.top = top, r.right = right, r.bottom = bottom;
    r.action = 2, r.module = module, r.pin = pin;
    std::memset(r.reserved, 0x5A, sizeof(r.reserved));  // bytes the panel keeps as they came
    return r;
}

constexpr int kWidth = 360, kHeight = 240;  // the window and the frames: one frame pixel, one window pixel

class PanelTest : public testing::Test {
  public:
    void SetUp() override {
        // A failed ASSERT leaves SetUp, and googletest then skips the test body, so no body runs
        // with an entry missing.
        ASSERT_TRUE(Lib().module);
        ASSERT_TRUE(Lib().InitDlg && Lib().IA_CreateDlg && Lib().SetObjectPtr && Lib().ShowDlg && Lib().CloseDlg &&
                    Lib().RpyVideo && Lib().SetStatus && Lib().SetPinName && Lib().IA_SetInfo && Lib().IA_GetWindow &&
                    Lib().RegReqVideo && Lib().RegSendCmd && Lib().RegSave && Lib().RegLoad && Lib().RegGetStatus);
        heard = &log;
        Lib().RegSendCmd(OnCommand);
        Lib().RegSave(OnSave);
        Lib().RegLoad(OnLoad);
        Lib().RegReqVideo(OnRequestVideo);
        Lib().RegGetStatus(OnGetStatus);
        // The host is visible, and WS_CLIPCHILDREN keeps its own painting off its child windows.
        host = ::CreateWindowExW(0, L"STATIC", L"video", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);

        block = std::make_unique<PanelInfoBlock>();
        block->version = kInfoVersion;
        block->type = kBlockTypePanel;
        block->cameraCount = 2;
        block->moduleCount = 2;
        // Every module gets four outputs, and the whole enabled table is set, beyond the fourth
        // pin too. A test can therefore raise a count and have only the count limit what is
        // usable.
        for (IOModuleRecord& m : block->modules) {
            m.outputCount = 4;
            std::memset(m.outputEnabled, 1, sizeof(m.outputEnabled));
        }
        // This is the output the third region of camera 0 is linked to, which makes that region
        // the one whose output cannot be worked.
        block->modules[1].outputEnabled[3] = 0;
        // Entries 0 and 1 carry their own index; the rest carry -1 as unused, in line with the
        // camera count of 2.
        for (int c = 0; c < kMaxCameras; ++c)
            block->cameras[c].camera = c < 2 ? c : -1;
        // The three regions do not overlap, so a point picks exactly one: (50, 50) the first,
        // (250, 150) the second, (150, 40) the third.
        regions0 = {Region(20, 20, 100, 80, 0, 1), Region(200, 100, 300, 200, 1, 2), Region(120, 20, 180, 60, 1, 3)};
        regions1 = {Region(10, 10, 50, 50, 0, 0)};
        Entry(0, "Gate", regions0);
        Entry(1, "Yard", regions1);
    }
    void TearDown() override {
        // A test may have closed the panel already, so the result is not checked. The close and
        // the pump come before the log is let go, because either can still bring a callback.
        Lib().CloseDlg(this);
        Pump(10);
        ::DestroyWindow(host);
        heard = nullptr;
    }

    // The entry points into the vector's own storage. The vector must outlive the block's use of
    // it, and one that is resized has to be entered again.
    void Entry(int camera, const char* name, std::vector<VisualIORegion>& regions) {
        PanelCameraEntry& e = block->cameras[camera];
        std::strcpy(e.name, name);
        e.regionCount = static_cast<int>(regions.size());
        e.regions = regions.data();
        e.enabled = 1;
        e.colour = 0xFFFF00;
    }
    // Opens the panel as the video window does, in `mode` (-1: the editor, given a rectangle).
    void Open(int mode) {
        // The fixture's address is the context that names this panel in each call. A test may
        // change the block and call Open again without closing first; the new settings are then
        // taken from here.
        ASSERT_TRUE(Lib().InitDlg(block.get(), this));
        ASSERT_TRUE(Lib().IA_CreateDlg(kBlockTypePanel, 0, this));
        ASSERT_TRUE(Lib().SetObjectPtr(&object, this));
        ASSERT_TRUE(Lib().ShowDlg(host, RECT{}, this));
        // ShowDlg got an empty rectangle in both cases. What follows decides the kind of panel: a
        // mode number for the working panel, or a real rectangle for the editor.
        if (mode >= 0) {
            ASSERT_TRUE(Lib().IA_SetInfo(kInfoMode, mode, nullptr, this));
        } else {
            const RECT rect{0, 0, kWidth, kHeight};
            ASSERT_TRUE(Lib().IA_SetInfo(kInfoRect, 0, &rect, this));
        }
        // Asked for on each opening, since a handle from an earlier one may no longer be valid.
        window = Lib().IA_GetWindow(this);
        ASSERT_TRUE(window);
        Frame();
        Pump();
    }
    // Bitmap rows are padded to four bytes. Here a row is 360 * 3 = 1080 bytes, already a multiple
    // of four, so the buffer needs no padding; another width might.
    void Frame() {
        BITMAPINFOHEADER header{sizeof(header), kWidth, kHeight, 1, 24, BI_RGB};
        std::vector<std::uint8_t> pixels(kWidth * 3 * kHeight, 0x40);
        ASSERT_TRUE(Lib().RpyVideo(&header, pixels.data(), this));
    }
    // A release carries no button flag, as the button is up by then, while a press or a move
    // carries MK_LBUTTON. A move posted here is thus always a drag.
    void Post(UINT msg, POINT at) {
        ::PostMessageW(window, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
        Pump(20);
    }
    void Click(POINT at) {
        Post(WM_LBUTTONDOWN, at);
        Post(WM_LBUTTONUP, at);
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Asks the layout function for the control's place instead of fixing coordinates, so the tests
    // follow a changed layout. The id has to be one the layout holds, as the result of Find is
    // dereferenced.
    POINT PtzPoint(int id) const {
        const auto items = PtzLayout(kWidth, kHeight);
        return Centre(Find(items, id)->rect);
    }
    POINT EditPoint(int id) const {
        const auto items = EditorLayout(kWidth, kHeight);
        return Centre(Find(items, id)->rect);
    }
    // A frame point as the editor's window shows it.
    POINT EditorWindowPoint(int x, int y) const {
        // Scales the frame point to the picture's size within the editor. No offset is added, so
        // this fits a picture that starts at the window's top left. The division drops fractions,
        // which is why the checks on saved edges allow two pixels.
        const RECT area = EditorPicture(kWidth, kHeight);
        return POINT{x * (area.right - area.left) / kWidth, y * (area.bottom - area.top) / kHeight};
    }
    // Hands over the commands and leaves the log empty, so each check sees only what came since
    // the last one.
    std::vector<Command> Take() { return std::exchange(log.commands, {}); }

    Heard log;
    int object = 0;
    HWND host = nullptr, window = nullptr;
    std::unique_ptr<PanelInfoBlock> block;
    std::vector<VisualIORegion> regions0, regions1;
};

// ---------------------------------------------------------------------------------------------
// Visual I/O.

TEST_F(PanelTest, ARegionWorksItsOutputForAsLongAsItIsHeld) {
    Open(kModeVisualIO);
    EXPECT_EQ(log.requests, 1);
    EXPECT_EQ(log.statuses, 1);
    Post(WM_LBUTTONDOWN, {50, 50});
    EXPECT_EQ(Take(), (std::vector<Command>{{0, 1, 0, 0, kCommandOutputDown, 0}}));
    EXPECT_EQ(log.object, &object);  // the object given by SetObjectPtr
    Post(WM_MOUSEMOVE, {60, 55});    // still on it
    EXPECT_TRUE(Take().empty());
    Post(WM_LBUTTONUP, {60, 55});
    EXPECT_EQ(Take(), (std::vector<Command>{{0, 1, 0, 0, kCommandOutputUp, 0}}));
    // A second release with no press before it must stay silent.
    Post(WM_LBUTTONUP, {60, 55});
    EXPECT_TRUE(Take().empty());

    // The pointer leaving the region ends the press once; the release after it says nothing.
    Post(WM_LBUTTONDOWN, {250, 150});
    // This point lies in no region, so the move itself has to send the release.
    Post(WM_MOUSEMOVE, {10, 230});
    Post(WM_LBUTTONUP, {10, 230});
    EXPECT_EQ(Take(), (std::vector<Command>{{0, 2, 1, 1, kCommandOutputDown, 0}, {0, 2, 1, 1, kCommandOutputUp, 0}}));

    // Lost capture, the mode changed, the panel closed: each ends the press once.
    Post(WM_LBUTTONDOWN, {50, 50});
    ::ReleaseCapture();
    Pump(20);
    // The press ended with the capture, so this release must add nothing to the list.
    Post(WM_LBUTTONUP, {50, 50});
    Post(WM_LBUTTONDOWN, {50, 50});
    // No button release is posted here or before the close below, so the second and third ends can
    // come only from the mode change and the close.
    Lib().IA_SetInfo(kInfoMode, kModeVisualPTZ, nullptr, this);
    Pump(20);
    Lib().IA_SetInfo(kInfoMode, kModeVisualIO, nullptr, this);
    Post(WM_LBUTTONDOWN, {50, 50});
    Lib().CloseDlg(this);
    Pump(20);
    const Command down{0, 1, 0, 0, kCommandOutputDown, 0}, up{0, 1, 0, 0, kCommandOutputUp, 0};
    // Three presses give three pairs. An end reported twice or left out would break the
    // alternation.
    EXPECT_EQ(Take(), (std::vector<Command>{down, up, down, up, down, up}));
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(PanelTest, OnlyAUsableOutputIsWorked) {
    Open(kModeVisualIO);
    Click({150, 40});   // its pin is disabled
    Click({330, 220});  // no region there
    EXPECT_TRUE(Take().empty());
    // The panel is opened again so that it takes the changed flag. The point (50, 50) would
    // otherwise work an output, as the test above shows.
    block->cameras[0].enabled = 0;  // visual I/O off for the camera
    Open(kModeVisualIO);
    Click({50, 50});
    EXPECT_TRUE(Take().empty());
}

TEST_F(PanelTest, ACallbackMayCloseThePanelThatCallsIt) {
    Open(kModeVisualIO);
    log.closeOnCommand = this;
    Post(WM_LBUTTONDOWN, {50, 50});
    // The window is already gone, so this release reaches nobody. The release in the list below
    // comes from the close within the callback.
    Post(WM_LBUTTONUP, {50, 50});
    Pump(40);
    // The close inside the press's callback ends the press at once; nothing follows.
    EXPECT_EQ(Take(), (std::vector<Command>{{0, 1, 0, 0, kCommandOutputDown, 0}, {0, 1, 0, 0, kCommandOutputUp, 0}}));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(Lib().IA_GetWindow(this), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Visual PTZ.

TEST_F(PanelTest, AHeldMoveReportsItsStopOnceOnEachEndOfThePress) {
    Open(kModeVisualPTZ);
    struct Case {
        const char* what;
        int id;
        // A plain function pointer, so the lambdas capture nothing and take the fixture as an
        // argument. They can use it because its members are public.
        void (*end)(PanelTest&, POINT);
    };
    const Case cases[] = {
        {"let go", kPtzLeft, [](PanelTest& t, POINT p) { t.Post(WM_LBUTTONUP, p); }},
        {"the pointer leaves", kPtzZoomIn,
         [](PanelTest& t, POINT) {
             // The middle of the window, away from the zoom button.
             t.Post(WM_MOUSEMOVE, {180, 120});
         }},
        {"the capture lost", kPtzRightDown,
         [](PanelTest&, POINT) {
             ::ReleaseCapture();
             Pump(20);
         }},
        {"the window hidden", kPtzFocusFar,
         [](PanelTest& t, POINT) {
             ::ShowWindow(t.window, SW_HIDE);
             Pump(20);
             ::ShowWindow(t.window, SW_SHOW);
         }},
        {"the panel closed", kPtzUp,
         [](PanelTest& t, POINT) {
             // This case has to stay last, because the others need an open panel.
             Lib().CloseDlg(&t);
             Pump(20);
         }},
    };
    for (const Case& c : cases) {
        const POINT at = PtzPoint(c.id);
        Post(WM_LBUTTONDOWN, at);
        c.end(*this, at);
        Post(WM_LBUTTONUP, at);  // a release after the end says nothing more
        // The speed goes out counted from one. The stop repeats the value of its start, and its
        // code is the start's code plus kStopOffset.
        const int value = kDefaultSpeed + 1;
        EXPECT_EQ(Take(), (std::vector<Command>{{0, 0, 0, 0, c.id, value}, {0, 0, 0, 0, c.id + kStopOffset, value}}))
            << c.what;
    }
}

TEST_F(PanelTest, PresetsToursAndSpeedGoOutWithTheirValues) {
    Open(kModeVisualPTZ);
    // The last two numbers give three presets and two tours. From preset 0, next leads to 1, which
    // is sent; two steps back pass 0 and wrap to 2, which is sent. Choosing alone sends nothing.
    const VisualPTZCapsBlock caps{1, 1, 0, 1, 1, 1, 1, 1, 3, 2};
    ASSERT_TRUE(Lib().IA_SetInfo(kInfoPtzCaps, 0, &caps, this));
    ASSERT_TRUE(Lib().IA_SetInfo(kInfoPresetName, 1, "Door", this));
    // The first index past the table, a negative index and an unknown kind of information are each
    // refused.
    EXPECT_FALSE(Lib().IA_SetInfo(kInfoPresetName, kMaxPtzNames, "x", this));
    EXPECT_FALSE(Lib().IA_SetInfo(kInfoTourName, -1, "x", this));
    EXPECT_FALSE(Lib().IA_SetInfo(99, 0, nullptr, this));
    Click(PtzPoint(kPtzPresetNext));
    Click(PtzPoint(kPtzPresetGo));
    Click(PtzPoint(kPtzPresetPrevious));
    Click(PtzPoint(kPtzPresetPrevious));  // wraps to the last
    Click(PtzPoint(kPtzPresetGo));
    Click(PtzPoint(kPtzTourNext));
    Click(PtzPoint(kPtzTourRun));
    for (int i = 0; i < 9; ++i)
        Click(PtzPoint(kPtzSpeedUp));  // stops at the top speed
    // Home carries the current speed, which makes the effect of the clicks above visible:
    // kMaxSpeed + 1 and no more.
    Click(PtzPoint(kPtzHome));
    EXPECT_EQ(Take(), (std::vector<Command>{{0, 0, 0, 0, kCommandPreset, 1},
                                            {0, 0, 0, 0, kCommandPreset, 2},
                                            {0, 0, 0, 0, kCommandTour, 1},
                                            {0, 0, 0, 0, kCommandHome, kMaxSpeed + 1}}));

    // A camera without zoom or pan and tilt: those controls say nothing.
    const VisualPTZCapsBlock none{0, 1, 0, 1, 1, 0, 1, 1, 0, 0};
    ASSERT_TRUE(Lib().IA_SetInfo(kInfoPtzCaps, 0, &none, this));
    Click(PtzPoint(kPtzZoomIn));
    Click(PtzPoint(kPtzLeft));
    // With a preset count of zero there is nothing to go to, so this is silent as well.
    Click(PtzPoint(kPtzPresetGo));
    EXPECT_TRUE(Take().empty());
}

TEST_F(PanelTest, TheLayoutsFitWithoutOverlaps) {
    for (const auto& items : {PtzLayout(kWidth, kHeight), PtzLayout(704, 480), EditorLayout(kWidth, kHeight)}) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_LE(items[i].rect.right, 704) << items[i].id;
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                RECT overlap;
                // IntersectRect reports only a shared area, so controls that touch along an edge
                // pass.
                EXPECT_FALSE(::IntersectRect(&overlap, &items[i].rect, &items[j].rect))
                    << items[i].id << " and " << items[j].id;
            }
        }
    }
    const auto small = PtzLayout(kWidth, kHeight);
    // The 704 limit above says little about the small window, so its time field is checked against
    // the real width, and for keeping more than 30 pixels.
    EXPECT_LE(Find(small, kPtzTime)->rect.right, kWidth);
    EXPECT_GT(Find(small, kPtzTime)->rect.right - Find(small, kPtzTime)->rect.left, 30);
}

// ---------------------------------------------------------------------------------------------
// The editor.

TEST_F(PanelTest, RegionsDrawnMovedLinkedAndDeletedAreSavedThroughTheCallback) {
    Open(-1);
    // A new region, dragged out over empty picture.
    Post(WM_LBUTTONDOWN, EditorWindowPoint(40, 120));
    Post(WM_MOUSEMOVE, EditorWindowPoint(90, 180));
    Post(WM_LBUTTONUP, EditorWindowPoint(120, 210));
    // The region just drawn is still selected, so these clicks link that one. Each click steps to
    // the next usable output, and the second leaves it on pin 1.
    Click(EditPoint(kEditOutput));  // the first usable output: module 0, pin 0
    Click(EditPoint(kEditOutput));  // the next: module 0, pin 1
    // The first region moved 100 frame pixels to the right.
    Post(WM_LBUTTONDOWN, EditorWindowPoint(30, 30));
    // The press at (30, 30) takes hold inside the region, so its left edge goes from 20 to about
    // 120.
    Post(WM_MOUSEMOVE, EditorWindowPoint(130, 30));
    Post(WM_LBUTTONUP, EditorWindowPoint(130, 30));
    // The second deleted.
    Click(EditorWindowPoint(250, 150));
    // Delete acts on the selected region, which the click before it chose.
    Click(EditPoint(kEditDelete));
    Click(EditPoint(kEditSave));
    ASSERT_EQ(log.saves, 1);
    EXPECT_TRUE(Take().empty());  // editing works no output

    // Three at the start, one added and one deleted leave three. The kept ones hold their order
    // and the new one comes last.
    ASSERT_EQ(log.saved[0].size(), 3u);
    const VisualIORegion& moved = log.saved[0][0];
    EXPECT_NEAR(moved.left, 120, 2);
    // Scaling may shift the position by a pixel or two, but a move shifts both edges alike, so the
    // width is exact. The drag had no vertical part, so top and bottom are exact too.
    EXPECT_EQ(moved.right - moved.left, 80);
    EXPECT_EQ(moved.top, 20);
    EXPECT_EQ(moved.bottom, 80);
    EXPECT_EQ(std::memcmp(moved.reserved, regions0[0].reserved, sizeof(moved.reserved)), 0);
    EXPECT_EQ(log.saved[0][1].module, 1);  // the disabled one, kept as it was
    EXPECT_EQ(log.saved[0][1].pin, 3);
    const VisualIORegion& added = log.saved[0][2];
    EXPECT_NEAR(added.left, 40, 2);
    EXPECT_NEAR(added.top, 120, 2);
    EXPECT_NEAR(added.right, 120, 2);
    EXPECT_NEAR(added.bottom, 210, 2);
    EXPECT_EQ(added.action, 2);
    EXPECT_EQ(added.module, 0);
    EXPECT_EQ(added.pin, 1);
    // The other camera's regions go back as they came.
    ASSERT_EQ(log.saved[1].size(), 1u);
    // The whole record is compared, reserved bytes included, since this camera was not edited.
    EXPECT_EQ(std::memcmp(&log.saved[1][0], &regions1[0], sizeof(VisualIORegion)), 0);
    EXPECT_EQ(log.savedCounts[2], 0);

    Click(EditPoint(kEditReload));
    EXPECT_EQ(log.loads, 1);
    EXPECT_TRUE(Lib().IA_SetInfo(kInfoSaved, 0, nullptr, this));
}

TEST_F(PanelTest, TheEditorKeepsNoMoreRegionsThanTheStoreHolds) {
    Open(-1);
    for (int i = 0; i < kMaxStoredRegions + 2; ++i) {
        // Eight to a row, 44 frame pixels apart and 30 wide, which leaves 14 between neighbours. A
        // press thus starts clear of the rectangle drawn just before it, where it would otherwise
        // take hold of that one.
        const int x = 5 + (i % 8) * 44, y = 100 + (i / 8) * 44;
        Post(WM_LBUTTONDOWN, EditorWindowPoint(x, y));
        Post(WM_LBUTTONUP, EditorWindowPoint(x + 30, y + 30));
    }
    Click(EditPoint(kEditSave));
    ASSERT_EQ(log.saves, 1);
    EXPECT_EQ(log.savedCounts[0], kMaxStoredRegions);
}

// ---------------------------------------------------------------------------------------------
// Bad input.

TEST_F(PanelTest, CountsAndIndicesAreBoundedByTheTables) {
    // A region count far beyond the table, a module count beyond nine, a pin count beyond sixteen:
    // the panel reads no further than its tables.
    std::vector<VisualIORegion> many(kMaxRegions, Region(0, 0, 10, 10, 0, 0));
    // Only the last record of the full table covers the point clicked below, and it uses the ninth
    // module and the sixteenth pin. The click therefore shows that the highest valid index of each
    // table still works.
    many[kMaxRegions - 1] = Region(300, 200, 350, 230, 8, 15);
    // The vector holds kMaxRegions records, so trusting this count would read past its end.
    block->cameras[0].regionCount = 1000;
    block->cameras[0].regions = many.data();
    block->moduleCount = 50;
    block->modules[8].outputCount = 99;
    // A count with no table behind it: the panel must open without following the null pointer.
    block->cameras[1].regionCount = 5;
    block->cameras[1].regions = nullptr;
    Open(kModeVisualIO);
    Click({320, 210});  // the last region that fits: module 8, pin 15
    EXPECT_EQ(Take(), (std::vector<Command>{{0, 15, 8, kMaxRegions - 1, kCommandOutputDown, 0},
                                            {0, 15, 8, kMaxRegions - 1, kCommandOutputUp, 0}}));

    EXPECT_FALSE(Lib().IA_CreateDlg(kBlockTypePanel, kMaxCameras, this));
    EXPECT_FALSE(Lib().IA_CreateDlg(kBlockTypePanel, -1, this));
    EXPECT_FALSE(Lib().SetPinName(kPinOutput, 0, 0, "x", this));  // no panel after the refused create
    Open(kModeVisualIO);
    EXPECT_TRUE(Lib().SetPinName(kPinOutput, kMaxModules, 0, "x", this));  // taken, nothing kept
    EXPECT_TRUE(Lib().SetPinName(kPinOutput, 0, -1, "x", this));
    // The buffer is large enough for 32-bit pixels, so the refusal is about the format.
    BITMAPINFOHEADER header{sizeof(header), kWidth, kHeight, 1, 32, BI_RGB};
    std::vector<std::uint8_t> pixels(kWidth * 4 * kHeight);
    EXPECT_FALSE(Lib().RpyVideo(&header, pixels.data(), this));
    // Two rows of 5000 * 3 bytes need 30000, well within the buffer, so here the dimensions are
    // what is refused.
    header = {sizeof(header), 5000, 2, 1, 24, BI_RGB};
    EXPECT_FALSE(Lib().RpyVideo(&header, pixels.data(), this));
    EXPECT_FALSE(Lib().RpyVideo(nullptr, pixels.data(), this));
    // An address that was never given to InitDlg names no panel, so calls with it must fail.
    int stranger = 0;
    EXPECT_FALSE(Lib().IA_SetInfo(kInfoMode, 0, nullptr, &stranger));
    EXPECT_FALSE(Lib().CloseDlg(&stranger));
    EXPECT_FALSE(Lib().InitDlg(nullptr, this));
}

TEST_F(PanelTest, FramesFromAnotherThreadAreShown) {
    Open(kModeVisualIO);
    std::vector<std::uint8_t> pixels(kWidth * 3 * kHeight);
    // Pixels are stored blue, green, red, so the third byte of each is the red one.
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        pixels[i + 2] = 0xFF;  // red
    BITMAPINFOHEADER header{sizeof(header), kWidth, kHeight, 1, 24, BI_RGB};
    BOOL taken = FALSE;
    // The join blocks this thread, which handles no messages meanwhile. RpyVideo must therefore
    // return without waiting for the window's thread, or the test would hang.
    std::thread([&] { taken = Lib().RpyVideo(&header, pixels.data(), this); }).join();
    EXPECT_TRUE(taken);
    Pump(100);
    HDC dc = ::GetDC(window);
    // The regions of camera 0 end at x = 300, so this point shows the bare frame.
    const COLORREF colour = ::GetPixel(dc, 340, 120);
    ::ReleaseDC(window, dc);
    EXPECT_EQ(colour, RGB(255, 0, 0));
}

}  // namespace

// Corners are tried top right, bottom right, bottom left, with a margin of 4: 320 - 40 - 4 = 276
// and 240 - 22 - 4 = 214. A frame ending at 276 still counts as touching; one ending at 275 does
// not. With all corners taken, a left corner has 40 * 22 = 880 covered, and a right one 16 * 22 =
// 352 more from the third frame. The left ones tie and the bottom one wins.
TEST(CornerPlace, TheBadgeTakesTheFirstCornerFreeOfFramesOrTheLeastCovered) {
    const SIZE badge{40, 22};
    struct Case {
        const char* what;
        std::vector<RECT> avoid;
        RECT want;
    } cases[] = {
        {"nothing to avoid", {}, {276, 4, 316, 26}},
        {"a frame under the top right", {{250, 10, 300, 60}}, {276, 214, 316, 236}},
        {"a frame touching it", {{200, 4, 276, 40}}, {276, 214, 316, 236}},
        {"a frame a pixel away", {{200, 4, 275, 40}}, {276, 4, 316, 26}},
        {"both right corners taken", {{250, 0, 320, 240}}, {4, 214, 44, 236}},
        {"every corner taken", {{0, 0, 320, 30}, {0, 200, 320, 240}, {300, 0, 320, 240}}, {4, 214, 44, 236}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT at = iapanel::CornerPlace(320, 240, badge, c.avoid);
        // RECT has no comparison of its own, so the edges are compared as lists, which also print
        // on failure.
        EXPECT_EQ(std::vector<LONG>({at.left, at.top, at.right, at.bottom}),
                  std::vector<LONG>({c.want.left, c.want.top, c.want.right, c.want.bottom}));
    }
    // A window smaller than the badge still gets it whole, from its top left.
    const RECT tiny = iapanel::CornerPlace(20, 10, badge, {});
    // The right-hand place would be 20 - 40 - 4 = -24, so the position is held at 0 and the badge
    // runs past the window.
    EXPECT_EQ(std::vector<LONG>({tiny.left, tiny.top, tiny.right, tiny.bottom}), std::vector<LONG>({0, 0, 40, 22}));
}
