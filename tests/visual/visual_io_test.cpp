// The control's side of visual I/O with the panel library beside the program: the blocks kept from
// a login, visual I/O switched with the panel and the output hold, and the frames the panel takes.
#include "visual/visual_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/server_info.h"
#include "support/null_client.h"

namespace {

namespace sc = streamclient;
using sc::InfoCode;
using visual::PanelMode;

// Counts the output commands in which both named arguments are kOutputRelease, and answers 1 to
// any other without counting it. The tests read `releases` to see that a hold of the outputs was
// let go exactly once.
class RecordingClient final : public test::NullClient {
  public:
    int releases = 0;
    std::uint8_t OutputControl(int, int, int a, int b, int, int, int, int) noexcept override {
        if (a == sc::kOutputRelease && b == sc::kOutputRelease) ++releases;
        return 1;
    }
};

// Accepts a message and delivers it nowhere, so no test here depends on a posted message being
// handled later.
struct Poster final : core::MessagePoster {
    bool Post(ombrix::PrivateMessage, WPARAM, LPARAM) noexcept override { return true; }
    void Repaint() noexcept override {}
};
struct Events final : core::EventFirer {
    // No handler hears the event. VariantClear frees whatever string or interface an argument
    // carries, which would leak if this stub just dropped the span.
    void FireArgs(DISPID, std::span<VARIANT> args) override {
        for (VARIANT& v : args)
            ::VariantClear(&v);
    }
};
// The viewer of a viewer display mode when `gui` is set: what it was told, in order.
struct Viewer final : media::ViewerLink {
    // While this is false, Tell answers false and records nothing, so a test can leave a login's
    // messages out of the record by setting it afterwards.
    bool gui = false;
    std::vector<std::pair<viewpane::ViewerInfo, int>> told;
    int visualIOOffs = 0;  // the viewer told to draw no regions
    std::vector<io::ViewerIOStatus> statuses;
    int32_t holdSeconds = 0;
    bool IsGUIMode() const noexcept override { return gui; }
    // Records the id and value in call order, then copies the payload of the two ids that the
    // tests look into. Those two must come with a payload of the matching type, as it is read
    // through a cast.
    bool Tell(viewpane::ViewerInfo id, int value, const void* data) noexcept override {
        if (!gui) return false;
        told.emplace_back(id, value);
        if (id == viewpane::VI_VISUAL_IO && value == 0) ++visualIOOffs;
        // The struct is copied during the call, so the sender may build it on its stack.
        if (id == viewpane::VI_IO_STATUS) statuses.push_back(*static_cast<const io::ViewerIOStatus*>(data));
        if (id == viewpane::VI_OUTPUT_HOLD_TIME) holdSeconds = *static_cast<const int32_t*>(data);
        return true;
    }
    BOOL Ask(viewpane::ViewerInfo, int, const void*) noexcept override { return FALSE; }
    bool TellMultiViewer(viewpane::MultiViewerInfo, int, const void*) noexcept override { return false; }
};

// A real visible window that serves as the video window and as the region editor's parent. It
// starts out unused: `video` stays null until a test assigns this handle to it.
struct Window {
    HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ~Window() { ::DestroyWindow(hwnd); }
};

// A recorder of two cameras and one module of four outputs; camera 0 has visual I/O.
class VisualIOTest : public ::testing::Test {
  protected:
    // Runs after the members below are constructed. `io`, `ptz` and `visual` already hold
    // references to `serverInfo` when the record is attached, and nothing is read from it until a
    // test calls OnLogin.
    VisualIOTest() {
        for (sc::CameraEntry& c : cameras)
            c.valid = 1;
        // No inputs, so a null input table, and four outputs. The viewer test sees this as an
        // input mask of 0 and an output mask of 0xF.
        modules[0] = {0, nullptr, 4, outputs};
        ioInfo = {1, modules};
        info.cameraCount = 2;
        info.cameras = cameras;
        info.io = &ioInfo;
        info.inputDevice = 1;
        info.outputDevice = 1;
        // The slot gets the address of the fixture's own `info`, not a copy, so `info`, `cameras`
        // and `modules` must stay in place as long as `serverInfo` is read.
        serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &info; });
        // Bit 0 stands for camera 0. The same bit is set in the store below, so HasVisualIO(0) can
        // be true in server mode as well as in device mode.
        config.cameraMask = 0x1;
        store.magic = sc::kRecordMagic;
        store.cameraMask = 0x1;
    }
    // The body of a destructor runs before the members are destroyed, so the panel closes while
    // the window, the viewer and the callbacks' captured state all still exist.
    ~VisualIOTest() override { visual.Close(); }

    // A 24-bit uncompressed header. The positive height means bottom-up rows, and biSizeImage may
    // stay 0 for BI_RGB. At width 320 a row is 960 bytes, already a multiple of 4, so it needs no
    // padding.
    static BITMAPINFOHEADER Header(int width, int height) {
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        return h;
    }

    // Members are built in the order written. The state and stubs must stay above `io`, `ptz` and
    // `visual`, which bind references to them in their initializers, and `visual` must stay below
    // the other two.
    sc::ServerIOPinEntry outputs[4]{};
    sc::ServerIOModule modules[1]{};
    sc::ServerIOInfo ioInfo{};
    sc::CameraEntry cameras[2]{};
    sc::ServerInfo info{};
    core::ServerInformation serverInfo;
    RecordingClient recording;
    core::ClientObject client{&recording};
    std::atomic<int32_t> serverIndex{0}, serverVersion{8300};
    std::atomic<bool> closing{false};
    Poster poster;
    Events events;
    Viewer viewer;
    // Auto-reset, so one wait consumes the signal; the `disconnected` event below is manual-reset
    // and would stay signalled for every waiter.
    win::UniqueHandle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    win::UniqueHandle disconnected{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // The callbacks read this at the time of the call, so a test can change it between two logins
    // and have the next one take the other route.
    bool deviceMode = false;
    HWND video = nullptr;
    Window window;
    sc::VisualIOConfig config{};
    sc::PanelStoreBlock store{};
    std::vector<InfoCode> failing;  // the reads the server refuses
    // The store size that the server reports in ConfigBlockSizes. One byte less than the struct
    // makes the store unusable to the control.
    uint32_t storeBytes = sizeof(sc::PanelStoreBlock);
    bool menuChecked = false;
    int unmarked = 0;
    std::vector<int> outputCommands;  // the modules of the output commands sent

    // The callbacks are fixed answers: camera 0 is current, the login has the I/O right and a sent
    // block succeeds. The real IOControl stands behind them, so its releases reach `recording`
    // through `client`.
    io::IOControl io{{.client = client,
                      .serverInfo = serverInfo,
                      .serverIndex = serverIndex,
                      .serverVersion = serverVersion,
                      .closing = closing,
                      .deviceMode = [this] { return deviceMode; },
                      .currentCamera = [] { return int16_t{0}; },
                      .hasIORight = [] { return true; },
                      .sendBlock = [](InfoCode, void*) { return true; },
                      .clearRefusal = {},
                      .poster = poster,
                      .events = events}};
    // The same `deviceMode` flag is turned into the enum this driver expects, which keeps the
    // three objects on one route. `local` is null, so no local driver is involved.
    ptz::PTZDriver ptz{
        {.client = client,
         .serverInfo = serverInfo,
         .serverIndex = serverIndex,
         .serverVersion = serverVersion,
         .wake = wake,
         .disconnected = disconnected,
         .deviceMode = [this] { return deviceMode ? core::DeviceMode::Device : core::DeviceMode::Server; },
         .currentCamera = [] { return int16_t{0}; },
         .text = [](std::wstring_view) { return std::wstring(); },
         .poster = poster,
         .events = events,
         .outputHoldCleared = {},
         .local = nullptr}};
    // The object under test. Its block reads are answered from the fixture's `config`, `store` and
    // `storeBytes`, while menu marks and output commands are written back into fields that the
    // tests check.
    visual::VisualIO visual{{.serverInfo = serverInfo,
                             .io = io,
                             .ptz = ptz,
                             .viewer = viewer,
                             .poster = poster,
                             .deviceMode = [this] { return deviceMode; },
                             .playing = [] { return true; },
                             .serverVersion = [this] { return serverVersion.load(); },
                             .currentCamera = [] { return int16_t{0}; },
                             .videoWindow = [this] { return video; },
                             .tipShown = [] { return false; },
                             .sendBlock = [](InfoCode, void*) { return true; },
                             .readBlock =
                                 [this](InfoCode code, void* block) {
                                     // A refused read returns before anything is copied, leaving
                                     // the caller's block as it was. Codes not handled below
                                     // succeed without writing to the block.
                                     if (std::find(failing.begin(), failing.end(), code) != failing.end()) return false;
                                     if (code == InfoCode::VisualIOConfig) std::memcpy(block, &config, sizeof config);
                                     if (code == InfoCode::PanelStoreBlock) std::memcpy(block, &store, sizeof store);
                                     if (code == InfoCode::ConfigBlockSizes) {
                                         sc::ConfigBlockSizes sizes{};
                                         sizes.hasPanelStore = 1;
                                         sizes.panelStoreBytes = storeBytes;
                                         std::memcpy(block, &sizes, sizeof sizes);
                                     }
                                     return true;
                                 },
                             .outputControl =
                                 [this](int32_t module, int32_t, int32_t, int32_t) {
                                     // Just the module is kept, which is enough to show that a
                                     // command was sent and to which module.
                                     outputCommands.push_back(module);
                                     return true;
                                 },
                             .markMenu = [this](bool on) { menuChecked = on; },
                             .unmarkVisualPTZ = [this] { ++unmarked; }}};
};

// Each round makes one good login and then one that fails in its own way, so there is an earlier
// block that could wrongly survive. The last part does the same with a disconnect.
TEST_F(VisualIOTest, OnlyAStoreReadFromThisServerAtThisLoginIsKept) {
    deviceMode = true;
    struct Case {
        const char* what;
        InfoCode failing;
        uint32_t bytes;
    };
    // In the second case the store is reported one byte short and the VisualIOConfig read is
    // refused as well. In the other two the reported size is right and one read is refused.
    for (const Case& c : {Case{"sizes refused", InfoCode::ConfigBlockSizes, sizeof(sc::PanelStoreBlock)},
                          Case{"too small", InfoCode::VisualIOConfig, sizeof(sc::PanelStoreBlock) - 1},
                          Case{"store refused", InfoCode::PanelStoreBlock, sizeof(sc::PanelStoreBlock)}}) {
        // The previous round left a refusal and perhaps a short size behind. Both are undone here
        // so that the first login of this round succeeds.
        failing.clear();
        storeBytes = sizeof(sc::PanelStoreBlock);
        visual.OnLogin();
        ASSERT_NE(visual.Store(), nullptr) << c.what;
        EXPECT_TRUE(visual.HasVisualIO(0));

        // The next login's read fails: the earlier server's block is not kept to be sent back.
        failing = {c.failing};
        storeBytes = c.bytes;
        visual.OnLogin();
        EXPECT_EQ(visual.Store(), nullptr) << c.what;
        EXPECT_FALSE(visual.HasVisualIO(0)) << c.what;
    }

    failing.clear();
    storeBytes = sizeof(sc::PanelStoreBlock);
    visual.OnLogin();
    ASSERT_NE(visual.Store(), nullptr);
    // No new login follows, so the disconnect alone must drop the store and the camera's visual
    // I/O.
    visual.OnDisconnect();
    EXPECT_EQ(visual.Store(), nullptr);
    EXPECT_FALSE(visual.HasVisualIO(0));
}

// A device's viewer is given each module's pins and the outputs held, then the region table.
TEST_F(VisualIOTest, ADevicesViewerGetsItsModulesAndTheHoldBeforeTheRegionTable) {
    viewer.gui = true;
    deviceMode = true;
    visual.OnLogin();
    using viewpane::VI_IO_STATUS, viewpane::VI_OUTPUT_HOLD_TIME, viewpane::VI_VISUAL_IO;
    // The comparison covers order and number: one status for the single module, then the hold
    // time, then visual I/O with value 0. An extra or swapped message would fail it.
    const std::vector<std::pair<viewpane::ViewerInfo, int>> expected{
        {VI_IO_STATUS, 0}, {VI_OUTPUT_HOLD_TIME, 1}, {VI_VISUAL_IO, 0}};
    EXPECT_EQ(viewer.told, expected);
    ASSERT_EQ(viewer.statuses.size(), 1u);
    EXPECT_EQ(viewer.statuses[0].module, 0);
    EXPECT_EQ(viewer.statuses[0].inputsEnabled, 0u);  // the module has no inputs
    // One bit for each output: four outputs give bits 0 to 3, which is 0xF.
    EXPECT_EQ(viewer.statuses[0].outputsEnabled, 0xFu);
    EXPECT_EQ(viewer.holdSeconds, 999);

    // A server shares its outputs: its viewer is given neither at login.
    viewer.told.clear();
    deviceMode = false;
    visual.OnLogin();
    EXPECT_EQ(viewer.told, (std::vector<std::pair<viewpane::ViewerInfo, int>>{{VI_VISUAL_IO, 0}}));
}

// The viewer is not in GUI mode here and there is no video window, so nothing can show the
// regions. The switch must fail and leave no trace: menu unchecked, mode Closed, outputs released
// once.
TEST_F(VisualIOTest, VisualIOWithoutAPanelIsRefusedAndLetsTheOutputsGo) {
    visual.OnLogin();
    ASSERT_TRUE(visual.HasVisualIO(0));
    video = nullptr;  // no video window to open the panel over
    EXPECT_FALSE(visual.SetVisualIO(true));
    EXPECT_FALSE(visual.IsOn());
    EXPECT_FALSE(menuChecked);
    EXPECT_EQ(recording.releases, 1);
    EXPECT_EQ(visual.Mode(), PanelMode::Closed);
}

// In the viewer's display visual PTZ switched on takes visual I/O's place: its check, its regions
// and its hold of the outputs go; with visual I/O off nothing is touched.
TEST_F(VisualIOTest, VisualPTZInTheViewerTakesVisualIOsPlaceWithItsHold) {
    // The login runs before `gui` is set. A login tells a GUI viewer VI_VISUAL_IO with value 0,
    // which would be counted in `visualIOOffs` and spoil the zero expected below.
    visual.OnLogin();
    viewer.gui = true;
    visual.GiveWayToVisualPTZ();
    EXPECT_EQ(viewer.visualIOOffs, 0);
    EXPECT_EQ(recording.releases, 0);

    // This succeeds although `video` is null: in the viewer's display the viewer draws the
    // regions, so no panel window is needed.
    ASSERT_TRUE(visual.SetVisualIO(true));
    ASSERT_TRUE(menuChecked);
    visual.GiveWayToVisualPTZ();
    EXPECT_FALSE(visual.IsOn());
    EXPECT_FALSE(menuChecked);
    EXPECT_EQ(viewer.visualIOOffs, 1);
    EXPECT_EQ(recording.releases, 1);
}

// The camera's name goes to the open panel, which draws it in place of the window's own label.
TEST_F(VisualIOTest, TheCameraNameGoesToTheOpenPanelInPlaceOfTheWindowsLabel) {
    // Takes the posted tip messages off the window's queue and reports whether the last one had
    // wParam 0. A queue of 1, 0 gives true, while 0, 1 or an empty queue gives false.
    auto tipHidden = [&] {
        MSG msg;
        bool hidden = false;
        while (::PeekMessageW(&msg, window.hwnd, media::WM_VIDEO_SHOW_TIP, media::WM_VIDEO_SHOW_TIP, PM_REMOVE))
            hidden = msg.wParam == 0;
        return hidden;
    };
    visual.OnLogin();
    video = window.hwnd;
    visual.OnCameraNameShown(true);  // no panel yet: the window keeps its label
    EXPECT_FALSE(tipHidden());
    ASSERT_TRUE(visual.SetVisualIO(true));
    tipHidden();  // what opening the panel posted
    visual.OnCameraNameShown(true);
    EXPECT_TRUE(tipHidden());
    visual.OnCameraNameShown(false);
    // False covers both no message at all and a last message with a nonzero wParam. Either way the
    // window was not told to hide its label again.
    EXPECT_FALSE(tipHidden());
}

TEST_F(VisualIOTest, TheRegionEditorTakesVisualIOsPlaceWithItsHold) {
    visual.OnLogin();
    video = window.hwnd;
    ASSERT_TRUE(visual.SetVisualIO(true));
    ASSERT_EQ(visual.Mode(), PanelMode::ServerIO);
    ASSERT_TRUE(menuChecked);
    // Earlier steps may already have unmarked visual PTZ, so the check below asks for growth from
    // this value and not for a fixed count.
    const int unmarkedBefore = unmarked;

    // Opening the editor has to end visual I/O first: the mode goes from ServerIO to Editor, the
    // menu check goes and the hold is released once.
    ASSERT_TRUE(visual.OpenRegionEditor(window.hwnd, 0));
    EXPECT_EQ(visual.Mode(), PanelMode::Editor);
    EXPECT_FALSE(visual.IsOn());
    EXPECT_FALSE(menuChecked);
    EXPECT_EQ(recording.releases, 1);
    EXPECT_GT(unmarked, unmarkedBefore);

    // A camera change closes the editor too: it is opened again for the new camera.
    visual.OnCameraChange();
    EXPECT_EQ(visual.Mode(), PanelMode::Closed);
}

TEST_F(VisualIOTest, AFrameThePanelRefusesIsLeftToTheWindowAndTheEditorGetsItsOwn) {
    visual.OnLogin();
    video = window.hwnd;
    // Exactly one 320 by 240 frame of 24 bits, 230,400 bytes. A frame 5000 wide would need
    // 3,600,000, so the panel must refuse it from the header, before it reads any pixels.
    const std::vector<uint8_t> pixels(320 * 3 * 240);
    const BITMAPINFOHEADER good = Header(320, 240), refused = Header(5000, 240);
    ASSERT_TRUE(visual.SetVisualIO(true));
    EXPECT_TRUE(visual.TakeFrame(good, pixels.data()));
    EXPECT_FALSE(visual.TakeFrame(refused, pixels.data()));
    // The panel is open for visual I/O, not as the editor, so the editor's entry point refuses
    // even a good frame. After OpenRegionEditor the two answers swap.
    EXPECT_FALSE(visual.TakeEditorFrame(good, pixels.data()));

    ASSERT_TRUE(visual.OpenRegionEditor(window.hwnd, 0));
    EXPECT_FALSE(visual.TakeFrame(good, pixels.data()));
    EXPECT_TRUE(visual.TakeEditorFrame(good, pixels.data()));
    EXPECT_FALSE(visual.TakeEditorFrame(refused, pixels.data()));
}

// The fixture has module 0 with pins 0 to 3. The refused pairs include the first values beyond
// either end: module -1 and 1, pin -1 and 4.
TEST_F(VisualIOTest, TheViewersOutputCommandsAreBoundedToTheServersPins) {
    visual.OnLogin();
    for (auto [module, pin] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{9, 0}, std::pair{0, -1}, std::pair{0, 4}})
        EXPECT_FALSE(visual.GuiOutputCommand(1, module, pin, 0));
    // A false return is not enough: this shows that none of the refused commands reached the
    // output callback either.
    EXPECT_TRUE(outputCommands.empty());
    // Pin 3 is the last one that exists, so the upper bound is tried from both sides: 3 is sent
    // and 4 above is not.
    visual.GuiOutputCommand(1, 0, 3, 0);
    EXPECT_EQ(outputCommands, std::vector<int>{0});
}

}  // namespace
