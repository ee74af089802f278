// The PTZ front ends without their libraries: the panel's option blocks and count-down, the PTZ
// menu's enabling, the panel's lifetime and events against a recording stand-in of the panel
// library, and the joystick's registration against one of the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/menu_items.h"
#include "platform/server_info.h"
#include "ptz/ptz_front.h"
#include "ptz/ptz_panel.h"
#include "ptz/ptz_stick.h"
#include "support/null_client.h"

namespace {

using ptz::Hold;

// ---------------------------------------------------------------------------------------------
// Plain logic

TEST(PanelBlocks, CountsAreBoundedAndEveryNameEndsInItsField) {
    // 130 names are more than the panel takes, so the counts below show the cut to the limit. With
    // no zero byte in the buffer, a copy that looked for a terminator would run on into the next
    // name.
    std::vector<char> presetNames(130 * streamclient::kPresetNameBytes, 'p');  // none terminated
    // Zeroes the second record only, so that one name is empty among full ones and has to be
    // replaced by a default.
    std::memset(presetNames.data() + 1 * streamclient::kPresetNameBytes, 0, streamclient::kPresetNameBytes);
    std::vector<char> tourNames(130 * streamclient::kTourNameBytes, 't');
    streamclient::PTZPresetList presets{130, presetNames.data()};
    streamclient::PTZTourList tours{130, tourNames.data()};
    streamclient::PTZCapabilityWords words{};
    // Each word carries its own index plus 100, so a value that lands in the wrong field shows
    // where it came from: word 8 must arrive as 108, word 11 as 111.
    for (int i = 0; i < 12; ++i)
        words.words[i] = 100 + i;
    streamclient::CameraPTZInfo info{&words, &tours, &presets};
    streamclient::CameraEntry entry{};
    std::memset(entry.name, 'c', sizeof entry.name);  // unterminated
    entry.ptzPresent = 1;
    entry.ptz = &info;

    domectl::PTZPanelOptions options;
    ptz::FillPanelOptions(&entry, L"Preset", options);
    // The last byte of the field is given up for the terminator, so a name that fills it loses its
    // tail rather than running into the next field.
    EXPECT_EQ(std::string(options.cameraName), std::string(domectl::kCameraNameBytes - 1, 'c'));
    EXPECT_EQ(options.hasPtz, 1);
    EXPECT_EQ(options.presets.count, domectl::kMaxPresets);
    EXPECT_EQ(std::string(options.presets.names[0]), std::string(domectl::kPresetNameBytes - 1, 'p'));
    // The default is the label passed in, a space and the number counted from one, so index 1
    // gives 2.
    EXPECT_EQ(std::string(options.presets.names[1]), "Preset 2");  // empty: the default name
    // Index 127 is the highest slot checked. The source goes on to index 129, and those entries
    // must not be written behind the array.
    EXPECT_EQ(std::string(options.presets.names[127]).size(), size_t{domectl::kPresetNameBytes - 1});

    domectl::PTZPanelCaps caps;
    ptz::FillPanelCaps(&entry, caps);
    EXPECT_EQ(caps.words[0], 100);
    EXPECT_EQ(caps.words[7], 107);
    EXPECT_EQ(caps.word11, 111);
    EXPECT_EQ(caps.reserved, 0);
    EXPECT_EQ(caps.word8, 108);
    EXPECT_EQ(caps.tourCount, domectl::kMaxTours);
    EXPECT_EQ(std::string(caps.tourNames[127]), std::string(31, 't'));

    // Without capability words nothing of the second block is filled; without an entry, neither.
    info.capabilities = nullptr;
    // The block still holds the values of the first fill, so the zeros below show that a fill
    // clears what was there before it looks for capability words.
    ptz::FillPanelCaps(&entry, caps);
    EXPECT_EQ(caps.tourCount, 0);
    EXPECT_EQ(caps.words[0], 0);
    // The options are reused in the same way: the camera name and the count of the first fill must
    // be gone, not merely left alone.
    ptz::FillPanelOptions(nullptr, L"Preset", options);
    EXPECT_EQ(options.presets.count, 0);
    EXPECT_EQ(options.cameraName[0], '\0');
}

TEST(PanelCountDown, FourDigitsYellowWhileHeldRedWhileWaiting) {
    struct Case {
        ptz::HoldTime hold;
        const char* text;
        COLORREF colour;
    };
    // Four digits are a minimum width, not a limit: 7 is padded to 0007, while 65535 keeps its
    // five digits. The flag alone picks the colour, the number has no part in it.
    const Case cases[] = {
        {{true, 0}, "0000", domectl::kTimeRunning},
        {{true, 59}, "0059", domectl::kTimeRunning},
        {{false, 7}, "0007", domectl::kTimeWaiting},
        {{false, 65535}, "65535", domectl::kTimeWaiting},
    };
    for (const Case& c : cases) {
        const ptz::CountDown shown = ptz::PanelCountDown(c.hold);
        EXPECT_STREQ(shown.text.data(), c.text);
        EXPECT_EQ(shown.colour, c.colour) << c.text;
    }
}

TEST(PTZMenu, ItemsNeedAPlayingUsableCameraWithPTZAndThePanelGivesWayToVisualPTZ) {
    struct Case {
        ptz::PTZMenuFacts facts;
        bool panel, visual;
    };
    // The first three flags must all be set for either item. The last two act together and only on
    // the panel's item: it is off when both are set, and comes back as soon as the fourth is
    // clear. Visual PTZ's own item stays enabled in both cases.
    const Case cases[] = {
        {{true, true, true, true, false}, true, true},
        {{false, true, true, true, false}, false, false},  // not playing
        {{true, false, true, true, false}, false, false},  // video lost, camera off, server closed
        {{true, true, false, true, false}, false, false},  // no PTZ
        {{true, true, true, true, true}, false, true},     // visual PTZ holds the server's control
        {{true, true, true, false, true}, true, true},     // the protocol route holds nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ptz::PTZMenuItemEnabled(core::kNormalPTZPanel, c.facts), c.panel);
        EXPECT_EQ(ptz::PTZMenuItemEnabled(core::kVisualPTZ, c.facts), c.visual);
    }
    // The first case enables both items above, so the refusal here comes from the item's
    // identifier and not from the facts.
    EXPECT_FALSE(ptz::PTZMenuItemEnabled(core::kVisualIO, cases[0].facts));
}

// ---------------------------------------------------------------------------------------------
// The panel and the joystick against stand-ins of their libraries

struct Sent {
    int command, speed;
    bool operator==(const Sent&) const = default;
};

class RecordingClient final : public test::NullClient {
  public:
    // Keeps the command and the speed in the order of the calls and drops the other arguments. The
    // answer 1 is given to every call, so no test here sees a failed send.
    std::uint8_t PTZ(int, int, int command, int speed, int, int, int) noexcept override {
        std::lock_guard lock(mutex);
        sent.push_back({command, speed});
        return 1;
    }
    // Guards the list below. Tests read it through PanelTest::Sends, which copies it under this
    // lock.
    std::mutex mutex;
    std::vector<Sent> sent;
};

// Records messages and never dispatches them, so nothing a handler would do happens by itself. A
// test that needs the effect of a message has to bring it about, as with the calls of ActivePTZ
// after a power on.
struct Poster final : core::MessagePoster {
    std::vector<std::pair<ombrix::PrivateMessage, WPARAM>> posted;
    bool Post(ombrix::PrivateMessage message, WPARAM wp, LPARAM) noexcept override {
        posted.push_back({message, wp});
        return true;
    }
    void Repaint() noexcept override {}
    // Searches everything posted since the list was last cleared, so a match tells neither when
    // nor how often. A loop over cases has to clear the list before each one.
    bool Has(ombrix::PrivateMessage message, WPARAM wp) const {
        return std::find(posted.begin(), posted.end(), std::pair{message, wp}) != posted.end();
    }
};

struct Events final : core::EventFirer {
    void FireArgs(DISPID, std::span<VARIANT>) override {}
};

// What the stand-in libraries were asked, and the sink the panel was given.
struct Library {
    // Holds the logged calls in order, which lets a test compare a whole sequence at once. The
    // time, its colour and the added registrations are kept as state instead and do not appear
    // here.
    std::vector<std::string> calls;
    domectl::CPCDCallBack* sink = nullptr;
    // Numbers both panels and joystick registrations. It starts at 1 because 0 is the answer for a
    // refused registration.
    int32_t next = 1;
    bool refuseSink = false;   // pcdRegCallBack answers FALSE
    bool refuseStick = false;  // Parser_AddPTZStick answers 0
    std::string time;
    COLORREF colour = 0;
    std::vector<std::int32_t> sticks;  // the registrations added and not removed
    padinput::StickCommandFn command = nullptr;
    void* control = nullptr;
};
// The entry points are plain functions without a pointer to a test's own data, so what they record
// has to be global. The fixture's constructor resets it.
Library library;

int32_t __cdecl CreateDlg2(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int32_t, int32_t,
                           int32_t camera, const wchar_t*, domectl::PTZPanelCreateParams params) noexcept {
    // Logs the power option as well, because it reaches the library twice when set: here as a
    // parameter and later as a command.
    library.calls.push_back("create " + std::to_string(camera) + " at " + std::to_string(params.x) + "," +
                            std::to_string(params.y) + " power " + std::to_string(params.powerOnOption));
    return library.next++;
}
BOOL __cdecl SetOption2(int32_t panel, const domectl::PTZPanelOptions* options, const domectl::PTZPanelCaps*,
                        int32_t) noexcept {
    library.calls.push_back("options " + std::to_string(panel) + " " + options->cameraName);
    return TRUE;
}
BOOL __cdecl RegCallBack(int32_t panel, domectl::CPCDCallBack* sink) noexcept {
    library.calls.push_back("sink " + std::to_string(panel));
    // The call is logged before the refusal, so a test can see that the registration was tried,
    // while the sink stays null.
    if (library.refuseSink) return FALSE;
    library.sink = sink;
    return TRUE;
}
BOOL __cdecl SetTimeColor(int32_t, COLORREF colour) noexcept {
    library.colour = colour;
    return TRUE;
}
BOOL __cdecl SetTime(int32_t, const char* text) noexcept {
    library.time = text;
    return TRUE;
}
BOOL __cdecl Command(int32_t panel, int32_t command, int32_t) noexcept {
    library.calls.push_back("command " + std::to_string(panel) + " " + std::to_string(command));
    return TRUE;
}
BOOL __cdecl DeleteDlg(int32_t panel) noexcept {
    library.calls.push_back("delete " + std::to_string(panel));
    // Forgets the sink whichever panel is deleted. If an old panel were deleted after a new one
    // had registered, the sink would end up null.
    library.sink = nullptr;
    return TRUE;
}

void __cdecl RegFun(padinput::StickCommandFn command, padinput::StickIdleFn) noexcept {
    // Keeps the function so that a test can move the stick by calling it. The idle function is not
    // kept.
    library.command = command;
}
void __cdecl RegFunEx(padinput::StickCommandExFn) noexcept {}
int32_t __cdecl AddStick(void* control, int32_t*) noexcept {
    // A refusal leaves no trace: neither the control pointer nor a registration is stored, and no
    // number is used up.
    if (library.refuseStick) return 0;
    // This is the context the caller wants back, and a test has to pass it as the first argument
    // of the command function.
    library.control = control;
    library.sticks.push_back(library.next);
    return library.next++;
}
void __cdecl SelectStick(int32_t registration) noexcept {
    library.calls.push_back("select " + std::to_string(registration));
}
void __cdecl RemoveStick(int32_t registration) noexcept {
    std::erase(library.sticks, registration);
}

// The protocol library's host: its panel opens, and every dome is usable.
struct Local final : ptz::LocalPTZ {
    int opened = 0;
    void SendCommand(ptz::LocalCode, int32_t, int32_t) noexcept override {}
    bool CheckLocalPTZ() noexcept override { return true; }
    // The comma operator counts the call first and then answers true.
    bool OpenLocalPTZPanel(const POINT*) noexcept override { return ++opened, true; }
    void HideControlDlg() noexcept override {}
    void LoadLocalPTZCaps() noexcept override {}
};

class PanelTest : public ::testing::Test {
  protected:
    PanelTest() {
        // The library is global and outlives each fixture, so calls, numbers and refusals of the
        // previous test are dropped here. Numbering starts at 1 again, which the expected call
        // lists rely on.
        library = {};
        cameras[0].ptzPresent = 1;
        std::strcpy(cameras[0].name, "Gate");
        info.cameraCount = 1;
        info.cameras = cameras;
        // The slot receives a pointer to the fixture's own record, not a copy. The record is
        // declared before this object and so outlives it.
        serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &info; });
    }

    // Returns a copy made under the lock, so the caller can look at it without holding the lock.
    // Each call takes a new copy.
    std::vector<Sent> Sends() {
        std::lock_guard lock(recording.mutex);
        return recording.sent;
    }

    RecordingClient recording;
    core::ClientObject client{&recording};
    streamclient::CameraEntry cameras[1]{};
    streamclient::ServerInfo info{};
    core::ServerInformation serverInfo;
    std::atomic<int32_t> serverIndex{0}, serverVersion{8300};
    // Resets itself once a wait has been satisfied, unlike the next event, which stays signalled
    // until it is reset by hand.
    win::UniqueHandle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    win::UniqueHandle disconnected{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Poster poster;
    Events events;
    core::DeviceMode mode = core::DeviceMode::Server;
    Local local;
    // Declared after the objects it is given: members are destroyed in reverse order, so the
    // driver goes before the client, the events and the records it works with. The device mode is
    // asked through a function, so a test can change it at any time.
    ptz::PTZDriver driver{{.client = client,
                           .serverInfo = serverInfo,
                           .serverIndex = serverIndex,
                           .serverVersion = serverVersion,
                           .wake = wake,
                           .disconnected = disconnected,
                           .deviceMode = [this] { return mode; },
                           .currentCamera = [] { return int16_t{0}; },
                           .text = [](std::wstring_view) { return std::wstring(L"Preset"); },
                           .poster = poster,
                           .events = events,
                           .outputHoldCleared = {},
                           .local = &local}};
    ptz::PanelEntries api{&CreateDlg2, &SetOption2, &RegCallBack, &SetTimeColor, &SetTime, &Command, &DeleteDlg};
};

TEST_F(PanelTest, OpeningAgainDeletesTheFirstPanelWithItsSinkAndPowersOnWhenAsked) {
    // Held by pointer so that the panel can be destroyed in the middle of the test and the log
    // read afterwards.
    auto owned = std::make_unique<ptz::PTZPanel>(ptz::PTZPanel::Parts{api, driver, poster});
    ptz::PTZPanel& panel = *owned;
    domectl::PTZPanelOptions options{};
    ptz::FillPanelOptions(&cameras[0], L"Preset", options);
    domectl::PTZPanelCaps caps{};
    ASSERT_TRUE(panel.Open(0, L"res", {5, 6}, 0, options, caps));
    EXPECT_EQ(library.time, "0000");
    EXPECT_EQ(library.colour, domectl::kTimeRunning);
    ASSERT_TRUE(panel.Open(0, L"res", {7, 8}, 1, options, caps));
    // The first panel gets number 1 and is deleted before the second is created with number 2. The
    // power command comes last, after the sink is registered, and only for the second panel, whose
    // power option is 1.
    EXPECT_EQ(library.calls,
              (std::vector<std::string>{"create 0 at 5,6 power 0", "options 1 Gate", "sink 1", "delete 1",
                                        "create 0 at 7,8 power 1", "options 2 Gate", "sink 2", "command 2 15"}));
    // Deletion clears the sink in this library, so a sink that is still set shows the new
    // registration came after the old panel's deletion.
    EXPECT_NE(library.sink, nullptr);

    panel.ShowHoldTime({false, 42});
    EXPECT_EQ(library.time, "0042");
    EXPECT_EQ(library.colour, domectl::kTimeWaiting);
    panel.ResetTime();
    EXPECT_EQ(library.time, "0000");
    EXPECT_EQ(library.colour, domectl::kTimeRunning);

    // The panel goes with its owner.
    library.calls.clear();
    // Nothing calls Delete here: the destructor has to delete the open panel itself.
    owned.reset();
    EXPECT_EQ(library.calls, (std::vector<std::string>{"delete 2"}));
}

TEST_F(PanelTest, ThePowerHoldsTheServersControlAndItsEndOrTheDeletionGivesItBack) {
    ptz::PTZPanel panel({api, driver, poster});
    ASSERT_TRUE(panel.Open(0, L"res", {}, 0, {}, {}));
    // The event is delivered straight through the sink, as the library would do it. The hold is
    // set before the call returns, whereas the activation is only posted.
    library.sink->OnPanelEvent(domectl::kPanelPowerOn, 0, 0);
    EXPECT_TRUE(driver.IsHeld(Hold::PanelPower));
    EXPECT_TRUE(poster.Has(ombrix::WM_OCX_ACTIVATE_PTZ, 1));
    ASSERT_TRUE(driver.ActivePTZ());  // as the posted activation does

    // The clicks are posted, each with the value its kind carries.
    library.sink->OnPanelEvent(domectl::kPanelLeft, 0, 3);
    library.sink->OnPanelEvent(domectl::kPanelPreset, 4, 0);
    // The event code travels as the WPARAM in both cases, but a movement and a preset go out as
    // different messages.
    EXPECT_TRUE(poster.Has(ombrix::WM_OCX_PTZ_PANEL_ACTION, domectl::kPanelLeft));
    EXPECT_TRUE(poster.Has(ombrix::WM_OCX_PTZ_PANEL_VALUE, domectl::kPanelPreset));

    // While the viewer still holds it, the power off keeps the control; the deletion then gives it back.
    driver.SetHold(Hold::Viewer, true);
    library.sink->OnPanelEvent(domectl::kPanelPowerOff, 0, 0);
    EXPECT_FALSE(driver.IsHeld(Hold::PanelPower));
    EXPECT_TRUE(poster.Has(ombrix::WM_OCX_RESET_PTZ_PANEL_TIME, 0));
    EXPECT_TRUE(driver.IsActive());
    driver.SetHold(Hold::Viewer, false);
    library.sink->OnPanelEvent(domectl::kPanelPowerOn, 0, 0);
    // The panel is powered and the viewer's hold is gone, so the deletion alone must clear the
    // last hold and give the control back.
    panel.Delete();
    EXPECT_FALSE(panel.Exists());
    EXPECT_FALSE(driver.IsHeld(Hold::PanelPower));
    EXPECT_FALSE(driver.IsActive());
    // Must stop the test when nothing was sent, because back() on an empty vector is undefined.
    // The same guard stands before the other checks of the last command.
    ASSERT_FALSE(Sends().empty());
    EXPECT_EQ(Sends().back().command, 255);
    EXPECT_EQ(library.sink, nullptr);

    // Closing the window lets go as well.
    ASSERT_TRUE(panel.Open(0, L"res", {}, 0, {}, {}));
    library.sink->OnPanelEvent(domectl::kPanelPowerOn, 0, 0);
    ASSERT_TRUE(driver.ActivePTZ());
    library.sink->OnPanelClose();
    EXPECT_FALSE(driver.IsActive());
}

TEST_F(PanelTest, APanelOpenedOverAPoweredOneGivesBackTheControlTheFirstHeld) {
    ptz::PTZPanel panel({api, driver, poster});
    ASSERT_TRUE(panel.Open(0, L"res", {}, 0, {}, {}));
    library.sink->OnPanelEvent(domectl::kPanelPowerOn, 0, 0);
    ASSERT_TRUE(driver.ActivePTZ());  // as the posted activation does

    // No power off event comes for the first panel. Opening the second one has to drop the hold on
    // its own, or the control would stay taken with no powered panel to release it.
    ASSERT_TRUE(panel.Open(0, L"res", {}, 0, {}, {}));
    EXPECT_FALSE(driver.IsHeld(Hold::PanelPower)) << "the new panel is powered off, yet holds";
    EXPECT_FALSE(driver.IsActive());
    ASSERT_FALSE(Sends().empty());
    EXPECT_EQ(Sends().back().command, 255);
}

TEST_F(PanelTest, APanelThatRefusesItsSinkIsDeletedAndNotPoweredOn) {
    library.refuseSink = true;
    ptz::PTZPanel panel({api, driver, poster});
    EXPECT_FALSE(panel.Open(0, L"res", {}, 1, {}, {}));
    EXPECT_FALSE(panel.Exists());
    // The entry for the options ends in a space because the empty options carry no camera name.
    // There is no power command although the power option was 1, since the open stops at the
    // refused sink.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"create 0 at 0,0 power 1", "options 1 ", "sink 1", "delete 1"}));
}

TEST_F(PanelTest, WithoutEveryEntryPointThereIsNoPanel) {
    ptz::PanelEntries partial = api;
    // The time entry is not the first one an open would use. The empty log below shows that all
    // entries are checked before a panel is created, so no half-working one is left behind.
    partial.setTime = nullptr;
    ptz::PTZPanel panel({partial, driver, poster});
    EXPECT_FALSE(panel.Open(0, L"res", {}, 0, {}, {}));
    EXPECT_TRUE(library.calls.empty());
}

TEST_F(PanelTest, TheJoystickRegistersOnceDrivesTheDriverAndGoesAtItsRemoval) {
    ptz::StickEntries entries{&RegFun, &RegFunEx, &AddStick, &SelectStick, &RemoveStick};
    {
        ptz::PTZStick stick(entries, driver);
        ASSERT_TRUE(stick.SelectPTZStick());
        // The second call selects again but does not add a registration, so both log entries name
        // number 1.
        ASSERT_TRUE(stick.SelectPTZStick());
        EXPECT_EQ(library.sticks.size(), 1u);
        EXPECT_EQ(library.calls, (std::vector<std::string>{"select 1", "select 1"}));
        // The next step calls through this pointer, so the test has to stop here if it was never
        // registered.
        ASSERT_NE(library.command, nullptr);
        ASSERT_TRUE(driver.ActivePTZ());
        library.command(library.control, 1, padinput::kStickLeft, 5);  // speed 4
        EXPECT_EQ(driver.GetPTZSpeed(), 4);
        EXPECT_EQ(driver.RepeatCount(), 1);
        stick.RemovePTZStick();
        EXPECT_TRUE(library.sticks.empty());
        EXPECT_FALSE(stick.Registered());
        // Leaves the block with a live registration, so that the destructor has something to
        // remove.
        ASSERT_TRUE(stick.SelectPTZStick());  // registered again after a disconnect
    }
    EXPECT_TRUE(library.sticks.empty()) << "the teardown left the registration";

    // Without the library, or a registration, there is nothing to select: no failure either.
    ptz::PTZStick none(ptz::StickEntries{}, driver);
    EXPECT_TRUE(none.SelectPTZStick());
    // Read at the time of each call, so it takes effect for the next stick although the entries
    // were made earlier.
    library.refuseStick = true;
    ptz::PTZStick refused(entries, driver);
    // True only means that nothing went wrong. Whether a joystick is really there is told by
    // Registered.
    EXPECT_TRUE(refused.SelectPTZStick());
    EXPECT_FALSE(refused.Registered());
}

// ---------------------------------------------------------------------------------------------
// The front ends, without the panel's library

struct Viewer final : media::ViewerLink {
    bool guiMode = false;
    bool IsGUIMode() const noexcept override { return guiMode; }
    bool Tell(viewpane::ViewerInfo, int, const void*) noexcept override { return guiMode; }
    BOOL Ask(viewpane::ViewerInfo, int, const void*) noexcept override { return FALSE; }
    bool TellMultiViewer(viewpane::MultiViewerInfo, int, const void*) noexcept override { return false; }
};

class FrontTest : public PanelTest {
  protected:
    FrontTest() {
        ::CreateDirectoryW(pictures.c_str(), nullptr);
        // An empty file is enough, since only its presence matters here. The handle closes at the
        // end of the constructor, which leaves the file free to be deleted later.
        win::UniqueFile file(::CreateFileW((pictures + L"\\" + domectl::kProbePicture).c_str(), GENERIC_WRITE, 0,
                                           nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    // The picture has to go first, because RemoveDirectoryW fails on a folder that is not empty.
    ~FrontTest() override {
        ::DeleteFileW((pictures + L"\\" + domectl::kProbePicture).c_str());
        ::RemoveDirectoryW(pictures.c_str());
    }
    // Static because it runs while the members are still being initialised. The process number
    // keeps test programs that run at the same time out of each other's folder, and GetTempPathW
    // already ends its path with a backslash.
    static std::wstring TempFolder() {
        wchar_t path[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, path);
        return std::wstring(path) + L"ombrix-ptz-pictures-" + std::to_wstring(::GetCurrentProcessId());
    }

    // Must stay declared before the front ends, which take it as their resource folder during
    // their own initialisation.
    std::wstring pictures = TempFolder();  // the panel's pictures are there; its library is not
    bool playing = true;
    Viewer viewer;
    int visualIOGaveWay = 0;
    ptz::PTZFrontEnds front{{.driver = driver,
                             .serverInfo = serverInfo,
                             .poster = poster,
                             .viewer = viewer,
                             .installFolder = L"",
                             .resourceFolder = pictures,
                             .text = [](std::wstring_view key) { return std::wstring(key); },
                             .loggedIn = [] { return true; },
                             .playing = [this] { return playing; },
                             .usable = [] { return true; },
                             .hasPTZRight = [] { return true; },
                             .serverVersion = [] { return int32_t{8300}; },
                             .currentCamera = [] { return int16_t{0}; },
                             .visualIOGivesWay = [this] { ++visualIOGaveWay; }}};
};

TEST_F(FrontTest, NeitherRoutesPanelOpensOverAStreamNotPlayingAndAMissingLibraryIsTold) {
    const POINT at{10, 20};
    struct Case {
        core::DeviceMode mode;
        bool playing;
        bool answer;
        int localOpened;
        bool filesMissing;
    };
    // Without a playing stream both routes refuse and post nothing, so the stream is checked
    // before the library is missed. With one, the device route opens the local panel once, and the
    // server route fails and reports the missing files.
    const Case cases[] = {
        {core::DeviceMode::Device, false, false, 0, false},
        {core::DeviceMode::Device, true, true, 1, false},
        {core::DeviceMode::Server, false, false, 0, false},
        {core::DeviceMode::Server, true, false, 0, true},  // DomeCtlDLL.dll is not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << (c.mode == core::DeviceMode::Device) << " playing "
                                        << c.playing);
        mode = c.mode;
        playing = c.playing;
        // The counter and the posted messages add up over calls, so both are cleared for each
        // case.
        local.opened = 0;
        poster.posted.clear();
        EXPECT_EQ(front.OpenFromPage(L"", &at), c.answer);
        EXPECT_EQ(local.opened, c.localOpened);
        EXPECT_EQ(poster.Has(ombrix::WM_OCX_PTZ_FILES_MISSING, 0), c.filesMissing);
    }
    // The menu's way to the panel says so as well.
    poster.posted.clear();
    // Runs with what the last case left behind: server mode and a playing stream.
    front.OnPTZControl();
    EXPECT_TRUE(poster.Has(ombrix::WM_OCX_PTZ_FILES_MISSING, 0));
}

TEST_F(FrontTest, VisualPTZHoldsTheServersControlOnlyWhereItsButtonsAreShown) {
    // The control's own display has nothing to drive it with yet: checked, but nothing held.
    EXPECT_TRUE(front.EnableVisualPTZ(true));
    EXPECT_TRUE(front.Facts().visualOn);
    EXPECT_FALSE(driver.IsHeld(Hold::VisualPTZ));
    EXPECT_FALSE(driver.IsActive());
    EXPECT_TRUE(Sends().empty());
    EXPECT_TRUE(front.EnableVisualPTZ(false));
    EXPECT_FALSE(front.Facts().visualOn);
    // There the analytics panel makes visual I/O give way; in the viewer's display the front end does.
    EXPECT_EQ(visualIOGaveWay, 0);

    // From here the viewer reports its own display, and the same call now takes the control as
    // well.
    viewer.guiMode = true;
    EXPECT_TRUE(front.EnableVisualPTZ(true));
    EXPECT_EQ(visualIOGaveWay, 1);
    EXPECT_TRUE(driver.IsHeld(Hold::VisualPTZ));
    // Active without any help from the test: this way activates the driver directly, while the
    // panel's power on only posts the request.
    EXPECT_TRUE(driver.IsActive());
    EXPECT_TRUE(front.EnableVisualPTZ(false));
    EXPECT_FALSE(driver.IsHeld(Hold::VisualPTZ));
    EXPECT_FALSE(driver.IsActive());
    ASSERT_FALSE(Sends().empty());
    EXPECT_EQ(Sends().back().command, 255);

    // Back to the own display, whatever the viewer held goes with its buttons.
    EXPECT_TRUE(front.EnableVisualPTZ(true));
    // Adds the viewer's own hold to that of visual PTZ, so the call below has two holds to clear.
    // If either stayed, the driver would still be active.
    driver.SetHold(Hold::Viewer, true);
    ASSERT_TRUE(driver.IsActive());
    // The viewer is already out of its display mode when the front end is told that the pad has
    // gone, so the clean-up must work without that mode.
    viewer.guiMode = false;
    front.OnViewerPadGone();
    EXPECT_FALSE(front.Facts().visualOn);
    EXPECT_FALSE(driver.IsHeld(Hold::VisualPTZ));
    EXPECT_FALSE(driver.IsHeld(Hold::Viewer));
    EXPECT_FALSE(driver.IsActive());
}

}  // namespace
