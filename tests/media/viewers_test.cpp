// The viewer display modes through a fake viewer library: a table of entry points that records
// what each object is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/private_messages.h"
#include "media/gui_callback.h"
#include "media/viewers.h"

namespace {

namespace vp = viewpane;

// The values index the fake library's object slots, so a further kind needs a further slot there.
enum class Kind { Viewer, Multi, Overlay, Osd, Paint };

// One recorded call. The value is whatever matters for the operation: the camera of a frame, the
// flag of a ShowDlg, the kind of an Init. The id stays 0 outside SetInfo.
struct Call {
    Kind kind;
    std::string op;
    int id = 0;
    int value = 0;
    std::vector<int> ints;  // what the data held, as the id reads it
};

// The one fake library of a test; the objects' handles point into it.
struct FakeLibrary {
    // Guards the list alone. The two flags are atomic because the entry points touch them without
    // taking it.
    std::mutex lock;
    std::vector<Call> calls;
    std::atomic<bool> viewerDestroyed{false};
    // Turns true as soon as a recorded viewer call comes after the viewer's Destroy. Clearing the
    // list does not reset it.
    std::atomic<bool> callAfterDestroy{false};
    // Just the addresses count, as distinct handles that are not null; the contents are not read.
    int objects[5]{};
    void Add(Call call) {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    // Calls may come from a thread of the test's while it clears or reads them.
    void Clear() {
        std::lock_guard guard(lock);
        calls.clear();
    }
    // Returns copies in call order, so a result stays valid when the list is cleared afterwards.
    std::vector<Call> Of(Kind kind, const std::string& op) {
        std::lock_guard guard(lock);
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.kind == kind && c.op == op) found.push_back(c);
        return found;
    }
};
// The entry points are lambdas without captures and can reach the library only through a global.
// It has to be set whenever one of them may run.
FakeLibrary* g_fake = nullptr;

// Turns a SetInfo pointer into numbers at once, since the caller's buffer may be gone when the
// test looks. What the pointer means depends on the id, and null gives an empty list.
std::vector<int> Decode(int id, int value, const void* data) {
    if (!data) return {};
    // Here the value is the number of ints in the array.
    if (id == vp::VI_TOOLBAR) return {static_cast<const int*>(data), static_cast<const int*>(data) + value};
    if (id == vp::VI_SPEAKER_LEVEL || id == vp::VI_MIC_LEVEL) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Here the value is the length in bytes. The count of zero bytes equals it exactly when
        // the buffer is silent throughout.
        return {static_cast<int>(std::count(bytes, bytes + value, 0))};  // zero bytes
    }
    // Rates arrive as floats and are cut to whole numbers for an easy comparison.
    if (id == vp::VI_LISTEN_RATE || id == vp::VI_TALK_RATE) return {static_cast<int>(*static_cast<const float*>(data))};
    // These two don't point at an int, so they are recorded without content.
    if (id == vp::VI_SERVER_INFO || id == vp::VI_RESOURCE_FOLDER) return {};
    // Any other id is read as one int. An id whose data is something else needs its own case above
    // this line.
    return {*static_cast<const int*>(data)};
}

template <Kind K, typename Object>
Object* Make() noexcept {
    // The slot's address is passed off as an object of the library. It serves as a handle and must
    // not be dereferenced as one.
    return reinterpret_cast<Object*>(&g_fake->objects[static_cast<int>(K)]);
}
template <Kind K, typename Object>
void Record(Object*, const char* op, int id = 0, int value = 0, const void* data = nullptr) {
    // Checked before the call is added, and for the viewer alone, whose teardown is tested against
    // a running frame thread.
    if (K == Kind::Viewer && g_fake->viewerDestroyed) g_fake->callAfterDestroy = true;
    g_fake->Add({K, op, id, value, Decode(id, value, data)});
}

// Fills the tables of four of the five objects with entry points that record and succeed. A table
// left empty is how a library without that object looks to the code under test.
media::ViewerApi FakeApi() {
    media::ViewerApi api;
    using VO = vp::ViewerObject;
    auto& v = api.viewer;
    v.create = []() noexcept { return Make<Kind::Viewer, VO>(); };
    v.init = [](VO* o, int kind) noexcept {
        // The kind handed to Init is kept as the value, so a test can check which kind of viewer
        // was asked for.
        Record<Kind::Viewer>(o, "Init", 0, kind);
        return TRUE;
    };
    v.regCallBack = [](VO* o, vp::CViewPaneCallBack*) noexcept {
        Record<Kind::Viewer>(o, "RegCallBack");
        return TRUE;
    };
    v.setInfo = [](VO* o, int id, int value, const void* data) noexcept {
        Record<Kind::Viewer>(o, "SetInfo", id, value, data);
        return TRUE;
    };
    v.showDlg = [](VO* o, HWND, BOOL show) noexcept -> HWND {
        Record<Kind::Viewer>(o, "ShowDlg", 0, show);
        return nullptr;
    };
    v.sendVideoData = [](VO* o, int camera, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*, int) noexcept {
        Record<Kind::Viewer>(o, "SendVideoData", 0, camera);
        return TRUE;
    };
    v.sendCompressVideoData = [](VO*, int, int, BOOL, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*,
                                 const void*) noexcept { return TRUE; };
    v.sendCompressAudioData = [](VO*, int, int, const void*, const void*, const SYSTEMTIME*, const void*) noexcept {
        return TRUE;
    };
    v.close = [](VO* o) noexcept { Record<Kind::Viewer>(o, "Close"); };
    // The call is recorded before the flag is set; the other way round, Destroy would count itself
    // as a call after the destruction.
    v.destroy = [](VO* o) noexcept {
        Record<Kind::Viewer>(o, "Destroy");
        g_fake->viewerDestroyed = true;
    };
    using MO = vp::MultiViewerObject;
    auto& m = api.multiViewer;
    m.create = []() noexcept { return Make<Kind::Multi, MO>(); };
    m.init = [](MO* o) noexcept {
        Record<Kind::Multi>(o, "Init");
        return TRUE;
    };
    m.regCallBack = [](MO* o, vp::CViewPaneCallBack*) noexcept {
        Record<Kind::Multi>(o, "RegCallBack");
        return TRUE;
    };
    m.setInfo = [](MO* o, int id, int value, int, const void* data, const char*) noexcept {
        // The rectangle's data is replaced by null, which keeps it away from the decoder. A test
        // sees that the rectangle was set, not its numbers.
        Record<Kind::Multi>(o, "SetInfo", id, value, id == vp::MV_WINDOW_RECT ? nullptr : data);
        return TRUE;
    };
    m.showDlg = [](MO* o, HWND, BOOL show) noexcept -> HWND {
        Record<Kind::Multi>(o, "ShowDlg", 0, show);
        return nullptr;
    };
    m.sendVideoData = [](MO* o, int channel, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*, int, const char*,
                         int, int) noexcept {
        Record<Kind::Multi>(o, "SendVideoData", 0, channel);
        return TRUE;
    };
    m.close = [](MO* o) noexcept { Record<Kind::Multi>(o, "Close"); };
    m.destroy = [](MO* o) noexcept { Record<Kind::Multi>(o, "Destroy"); };
    using TO = vp::TextOverlayObject;
    auto& t = api.textOverlay;
    t.create = []() noexcept { return Make<Kind::Overlay, TO>(); };
    t.init = [](TO* o) noexcept {
        Record<Kind::Overlay>(o, "Init");
        return TRUE;
    };
    t.regCallBack = [](TO* o, vp::CViewPaneCallBack*) noexcept {
        Record<Kind::Overlay>(o, "RegCallBack");
        return TRUE;
    };
    t.setInfo = [](TO* o, int id, int value, int, const void* data) noexcept {
        Record<Kind::Overlay>(o, "SetInfo", id, value, data);
        return TRUE;
    };
    t.showDlg = [](TO* o, HWND) noexcept -> HWND {
        Record<Kind::Overlay>(o, "ShowDlg");
        return nullptr;
    };
    t.sendVideoData = [](TO* o, int camera, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*, int) noexcept {
        Record<Kind::Overlay>(o, "SendVideoData", 0, camera);
        return TRUE;
    };
    t.close = [](TO* o) noexcept { Record<Kind::Overlay>(o, "Close"); };
    t.destroy = [](TO* o) noexcept { Record<Kind::Overlay>(o, "Destroy"); };
    using PO = vp::PaintDetectObject;
    auto& p = api.paintDetect;
    p.create = []() noexcept { return Make<Kind::Paint, PO>(); };
    p.init = [](PO* o) noexcept {
        Record<Kind::Paint>(o, "Init");
        return TRUE;
    };
    p.regCallBack = [](PO* o, vp::CViewPaneCallBack*) noexcept {
        Record<Kind::Paint>(o, "RegCallBack");
        return TRUE;
    };
    p.showDlg = [](PO* o, HWND) noexcept -> HWND {
        Record<Kind::Paint>(o, "ShowDlg");
        return reinterpret_cast<HWND>(&g_fake->objects[static_cast<int>(Kind::Paint)]);  // never a real window
    };
    p.showPDetectDlg = [](PO* o, HWND editor) noexcept {
        // The window handle is narrowed to an int so that it fits the record. That is enough for
        // the small marker value the fake detector hands out.
        Record<Kind::Paint>(o, "Show_PDetectDlg", 0, static_cast<int>(reinterpret_cast<INT_PTR>(editor)));
        return TRUE;
    };
    p.sendVideoData = [](PO* o, int camera, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*, int) noexcept {
        Record<Kind::Paint>(o, "SendVideoData", 0, camera);
        return TRUE;
    };
    p.close = [](PO* o) noexcept { Record<Kind::Paint>(o, "Close"); };
    p.destroy = [](PO* o) noexcept { Record<Kind::Paint>(o, "Destroy"); };
    return api;  // no OSD editor: its mode stays off
}

// Has fixed answers and keeps nothing. The fake library records that a callback was registered but
// doesn't call it.
struct NullCallback final : vp::CViewPaneCallBack {
    BOOL OnQuery(int) noexcept override { return TRUE; }
    BOOL OnNotify(int, int, void*) noexcept override { return TRUE; }
    BOOL OnPtzButton(int, int, void*) noexcept override { return TRUE; }
    BOOL OnMulticastRequest(int, int, int, void*, int, int, int) noexcept override { return TRUE; }
    BOOL OnKeyAction(int, int, void*) noexcept override { return FALSE; }
    BOOL OnSizeNotify(int, int, void*) noexcept override { return TRUE; }
};

// Keeps the message numbers in order, drops their parameters, and reports every post as
// successful.
struct Poster final : core::MessagePoster {
    std::vector<UINT> posted;
    bool Post(ombrix::PrivateMessage m, WPARAM, LPARAM) noexcept override {
        posted.push_back(m);
        return true;
    }
    void Repaint() noexcept override {}
};

// The scene-change detector as the viewer objects see it; its calls go into the fake library's list.
struct FakeScene final : media::SceneDetectorLink {
    bool loads = true;
    // A marker returned as the editor's window. It has to turn up again where the area editor is
    // told what to host.
    static constexpr INT_PTR kEditor = 0x5EED;
    bool LoadSceneChange() noexcept override {
        // The detector's calls are filed under the area editor's kind, so the order between the
        // two can be read from one list.
        g_fake->Add({Kind::Paint, "LoadSceneChange"});
        return loads;
    }
    HWND ShowAreaEditor(HWND) noexcept override {
        g_fake->Add({Kind::Paint, "ShowAreaEditor"});
        return reinterpret_cast<HWND>(kEditor);
    }
    void SendFrame(int camera, const BITMAPINFOHEADER&, const void*) noexcept override {
        // Added before the hook runs, so the frame is on record even while the hook is waiting.
        // The fake's own lock is released again by then.
        g_fake->Add({Kind::Paint, "DetectorFrame", 0, camera});
        if (duringFrame) duringFrame();
    }
    std::function<void()> duringFrame;  // what the detector does with the frame, e.g. upload a report
    void OnStatus(core::StatusCode status) noexcept override {
        g_fake->Add({Kind::Paint, "DetectorStatus", 0, static_cast<int>(status)});
    }
    // Also from the viewer objects' destructor, after the test has let go of its fake.
    void UnloadSceneChange() noexcept override {
        // The rig's teardown sets the global to null before its members are destroyed, so a late
        // call from the destructor finds no library and is dropped.
        if (g_fake) g_fake->Add({Kind::Paint, "UnloadSceneChange"});
    }
};

// Everything the viewer objects are given by reference is declared above them, so it exists before
// them and is destroyed after them.
struct ViewerRig : ::testing::Test {
    FakeLibrary fake;
    FakeScene scene;
    media::ViewerApi api = FakeApi();
    NullCallback callback;
    Poster poster;
    win::Guarded<core::ConnectionSettings> connection;
    std::atomic<bool> closing{false};
    media::ViewState view{closing};
    std::vector<bool> captions;
    // The one answer to every capability query, whatever list or camera is asked for. It stays
    // empty until a test fills it.
    std::optional<media::CameraCaps> caps;
    media::ViewerObjects viewers{{.api = api,
                                  .callback = callback,
                                  .poster = poster,
                                  .connection = connection,
                                  .view = view,
                                  .camera = [this](core::CameraList, int) { return caps; },
                                  .showCaption = [this](bool shown) { captions.push_back(shown); },
                                  .directDrawEnabled = [] { return true; },
                                  .relayToStreamSettings = {},
                                  .viewerPadGone = [this] { ++padsGone; },
                                  .scene = &scene}};
    int padsGone = 0;

    // Done in the constructor because SetUp already calls into the library.
    ViewerRig() { g_fake = &fake; }
    void SetUp() override {
        viewers.CreateViewer(nullptr, L"C:\\Ombrix\\PTZ\\PTZSetup_new\\PTZ_Res");
        // Removes the calls made while the viewer was created, so a test starts with an empty
        // list.
        fake.Clear();
    }
    void TearDown() override {
        // Has to come while the library is still set, as closing calls its entry points. Some
        // tests have already destroyed the objects by then, so a second call must do no harm.
        viewers.Destroy();
        g_fake = nullptr;
    }
    // Picks one id out of the viewer's SetInfo calls and keeps their order.
    std::vector<Call> ViewerInfos(int id) {
        std::vector<Call> found;
        for (const Call& c : fake.Of(Kind::Viewer, "SetInfo"))
            if (c.id == id) found.push_back(c);
        return found;
    }
};

TEST_F(ViewerRig, TheViewerIsMadeAtCreationAndGivenTheResourceFolder) {
    FakeLibrary fresh;
    // From here on calls go to a second library, so the creation can be watched from its first
    // call. The rig's objects must not be used until the global is set back.
    g_fake = &fresh;
    media::ViewerObjects other({api, callback, poster, connection, view, {}, {}, {}, {}});
    other.CreateViewer(nullptr, L"C:\\x");
    // Guards the three indexed reads that follow.
    ASSERT_GE(fresh.calls.size(), 3u);
    EXPECT_EQ(fresh.calls[0].op, "Init");
    EXPECT_EQ(fresh.calls[0].value, 2);
    EXPECT_EQ(fresh.calls[1].op, "RegCallBack");
    EXPECT_EQ(fresh.calls[2].id, vp::VI_RESOURCE_FOLDER);
    other.Destroy();
    // Set back after the other objects are gone and before TearDown destroys the rig's, so each
    // set closes into the library it was made with.
    g_fake = &fake;
}

// One mode and its visible effects. An empty optional means that the call must not happen at all,
// not that its value is of no interest.
struct ModeRow {
    int mode;
    std::optional<int> shown;  // ShowDlg's flag
    std::optional<int> frameStyle;
    std::vector<int> toolbar;
    std::optional<bool> caption;
    bool relayout;
};

TEST_F(ViewerRig, EachModeRowShowsItsObjectsAndLaysTheControlOut) {
    // The order of the rows is part of the test: mode 3 directly followed by 0 is the step that
    // ends the viewer's PTZ buttons and gives the count of 1 checked after the loop.
    const ModeRow rows[] = {
        {1, 1, 2, {0, 1, 2, 5, 6, 7, 8, 13}, false, true},
        {2, 1, 2, {0, 1, 2, 6, 7, 8, 11, 9}, false, true},
        {3, 1, 0, {}, false, true},
        {0, 0, std::nullopt, {}, true, true},
        {5, std::nullopt, std::nullopt, {}, std::nullopt, false},  // selects nothing
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.mode);
        fake.Clear();
        captions.clear();
        poster.posted.clear();
        // True even for mode 5, which shows nothing: the number is accepted and reported as the
        // current mode.
        EXPECT_TRUE(viewers.SetGUIMode(row.mode, 0, 0));
        EXPECT_EQ(viewers.Mode(), row.mode);
        auto shows = fake.Of(Kind::Viewer, "ShowDlg");
        if (row.shown) {
            ASSERT_EQ(shows.size(), 1u);
            EXPECT_EQ(shows[0].value, *row.shown);
        } else {
            EXPECT_TRUE(shows.empty());
        }
        auto styles = ViewerInfos(vp::VI_FRAME_STYLE);
        // Wrapping the value in an optional lets one comparison cover both cases, the wrong style
        // and a call that should not have been made.
        EXPECT_EQ(styles.empty() ? std::nullopt : std::optional(styles[0].value), row.frameStyle);
        auto toolbars = ViewerInfos(vp::VI_TOOLBAR);
        EXPECT_EQ(toolbars.empty() ? std::vector<int>{} : toolbars[0].ints, row.toolbar);
        EXPECT_EQ(captions.empty() ? std::nullopt : std::optional(captions.back()), row.caption);
        // The relayout must be the first message posted, not just one among several.
        EXPECT_EQ(!poster.posted.empty() && poster.posted[0] == ombrix::WM_OCX_RELAYOUT, row.relayout);
    }
    // The viewer's PTZ buttons went when the own display took over from mode 3, not between modes
    // without them; the grid taking over from mode 1 ends them too.
    EXPECT_EQ(padsGone, 1);
    EXPECT_TRUE(viewers.SetGUIMode(0, 0, 0));
    EXPECT_EQ(padsGone, 1);
    EXPECT_TRUE(viewers.SetGUIMode(1, 0, 0));
    EXPECT_TRUE(viewers.SetGUIMode(2, 0, 0));
    // Changing between modes 1 and 2 leaves the count alone; the step to mode 10 that follows
    // raises it to 2.
    EXPECT_EQ(padsGone, 1);
    EXPECT_TRUE(viewers.SetGUIMode(10, 0, 0));
    EXPECT_EQ(padsGone, 2);
}

TEST_F(ViewerRig, AModeThatSelectsNothingStillRoutesFramesToTheViewer) {
    viewers.SetGUIMode(5, 0, 0);
    BITMAPINFOHEADER header{sizeof header, 4, 4, 1, 24};
    // Four rows of four pixels at 3 bytes each are 48 bytes, and a row of 12 needs no padding.
    uint8_t pixels[48]{};
    viewers.SendFrame(2, &header, pixels, SYSTEMTIME{}, 0);
    ASSERT_EQ(fake.Of(Kind::Viewer, "SendVideoData").size(), 1u);
    // Mode 11 sends them to the overlay only.
    viewers.SetGUIMode(11, 0, 0);
    viewers.SendFrame(2, &header, pixels, SYSTEMTIME{}, 0);
    // The list was not cleared, so this is still the one frame from mode 5 and shows that the
    // second frame passed the viewer by.
    EXPECT_EQ(fake.Of(Kind::Viewer, "SendVideoData").size(), 1u);
    EXPECT_EQ(fake.Of(Kind::Overlay, "SendVideoData").size(), 1u);
}

TEST_F(ViewerRig, AModeWhoseObjectTheLibraryLacksStaysOff) {
    EXPECT_FALSE(viewers.SetGUIMode(13, 0, 0));  // no OSD editor in this library
    // A refused mode leaves the old one in force.
    EXPECT_EQ(viewers.Mode(), 0);

    // An API with no entry points stands for a library that isn't there.
    media::ViewerApi none;
    media::ViewerObjects bare({none, callback, poster, connection, view, {}, {}, {}, {}, {}});
    bare.CreateViewer(nullptr, L"C:\\x");
    EXPECT_FALSE(bare.SetGUIMode(1, 0, 0));
    EXPECT_FALSE(bare.IsGUIMode());
    // Mode 0 needs nothing from the library and therefore succeeds even here.
    EXPECT_TRUE(bare.SetGUIMode(0, 0, 0));
    EXPECT_FALSE(bare.TakeNotice({core::StatusCode::Stopped, 0}));  // the own notice thread shows it
}

TEST_F(ViewerRig, StatusNoticesFollowTheTable) {
    EXPECT_FALSE(viewers.TakeNotice({core::StatusCode::Stopped, 0}));  // own display: the event
    viewers.SetGUIMode(11, 0, 0);                                      // viewer and overlay exist
    fake.Clear();
    poster.posted.clear();

    // The 5 given with the notice does not reach the viewer; both the value and the data are 0
    // below. The overlay is told once too.
    EXPECT_TRUE(viewers.TakeNotice({core::StatusCode::VideoLost, 5}));
    auto lost = ViewerInfos(vp::VI_VIDEO_LOST);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].value, 0);
    EXPECT_EQ(lost[0].ints, std::vector<int>{0});
    EXPECT_EQ(fake.Of(Kind::Overlay, "SetInfo").size(), 1u);
    EXPECT_TRUE(ViewerInfos(vp::VI_NOTICE).empty());

    fake.Clear();
    EXPECT_TRUE(viewers.TakeNotice({core::StatusCode::TooManyUsers, 16}));
    auto notices = ViewerInfos(vp::VI_NOTICE);
    ASSERT_EQ(notices.size(), 1u);
    // Here the two parts have separate jobs: the value says which notice it is, and the data
    // carries the detail, the limit of 16.
    EXPECT_EQ(notices[0].value, vp::kNoticeTooManyUsers);
    EXPECT_EQ(notices[0].ints, std::vector<int>{16});

    fake.Clear();
    EXPECT_TRUE(viewers.TakeNotice({core::StatusCode::RsaFailure, 0}));  // the viewer only
    EXPECT_EQ(ViewerInfos(vp::VI_NOTICE)[0].value, vp::kNoticeEncryptionMissing);
    EXPECT_TRUE(fake.Of(Kind::Overlay, "SetInfo").empty());

    EXPECT_TRUE(viewers.TakeNotice({core::StatusCode::CannotConnect, 0}));
    // The list was last cleared before the video loss, so the equality also shows that the three
    // notices before this one posted nothing.
    EXPECT_EQ(poster.posted, std::vector<UINT>{ombrix::WM_OCX_CNT_CONNECT});

    fake.Clear();
    // True without a single call: the notice counts as handled, which keeps the event from being
    // fired.
    EXPECT_TRUE(viewers.TakeNotice({core::StatusCode::Connecting, 0}));  // no notice, and no event
    EXPECT_TRUE(fake.calls.empty());
}

TEST(ViewerToolbar, ListsPerServerType) {
    struct Row {
        int32_t type;
        uint8_t features;
        std::vector<int> items;
        std::optional<int> removed;
    };
    // The two rows for type 7 differ in the GPS bit. With it, item 15 stands before 9; without it,
    // 15 is missing from the list and named as the item to remove.
    const Row rows[] = {
        {100, 0, {0, 1, 2, 5, 6, 7, 8, 13, 15}, std::nullopt},
        {600, 0, {0, 1, 2, 11, 8, 7}, std::nullopt},
        {601, 0, {0, 1, 2, 11, 8, 7}, std::nullopt},
        {7, media::kFeatureGps, {0, 1, 2, 6, 7, 8, 11, 15, 9}, std::nullopt},
        {7, 0, {0, 1, 2, 6, 7, 8, 11, 9}, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        media::ToolbarPlan plan = media::ToolbarFor(row.type, row.features);
        // The plan holds an array and a count, and just the first entries up to the count are part
        // of the list.
        EXPECT_EQ(std::vector<int>(plan.items, plan.items + plan.count), row.items);
        EXPECT_EQ(plan.removed, row.removed);
    }
}

TEST_F(ViewerRig, TheLoginClearsAndFillsTheToolbarAndGivesTheDeviceMode) {
    viewers.SetGUIMode(1, 0, 0);
    fake.Clear();
    streamclient::CameraEntry cameras[2]{};
    // The camera at index 1 is the one logged in to below, so its device type is what the device
    // mode is worked out from.
    cameras[1].deviceType = 505;
    streamclient::ServerInfo info{};
    info.serverType = 7;
    info.cameraCount = 2;
    info.cameras = cameras;
    viewers.OnLogin(1, info);
    auto edits = ViewerInfos(vp::VI_TOOLBAR_ITEM);
    std::vector<std::pair<int, int>> got;
    // -1 stands for an edit without data, as in the clearing one.
    for (const Call& c : edits)
        got.emplace_back(c.value, c.ints.empty() ? -1 : c.ints[0]);
    // Edit 2 clears, 1 adds and 0 removes. This is the list for type 7 without GPS, taken step by
    // step: the removal of 15 sits just before the last item, 9.
    const std::vector<std::pair<int, int>> want = {{2, -1}, {1, 0}, {1, 1},  {1, 2},  {1, 6},
                                                   {1, 7},  {1, 8}, {1, 11}, {0, 15}, {1, 9}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(ViewerInfos(vp::VI_SERVER_INFO).size(), 1u);
    ASSERT_EQ(ViewerInfos(vp::VI_DEVICE_MODE).size(), 1u);
    EXPECT_EQ(ViewerInfos(vp::VI_DEVICE_MODE)[0].value, 0xFFFF);

    fake.Clear();
    // Two cameras make index 2 the first one outside. The device type must not be read there.
    viewers.OnLogin(2, info);  // a camera outside the list: no device mode
    EXPECT_TRUE(ViewerInfos(vp::VI_DEVICE_MODE).empty());
}

TEST_F(ViewerRig, RatesWithListeningOffSendAZeroedLevelBufferAndRateZero) {
    viewers.SetGUIMode(1, 0, 0);
    fake.Clear();
    media::ViewerRates rates;
    rates.byteRate = 1000;
    rates.frameRate = 25;
    rates.speaker = {.on = false, .byteRate = 0, .lockFree = true, .made = true};
    // Without a buffer there is no level to send, so the expected ids below contain no microphone
    // level while the talk rate still goes out.
    rates.microphone = {.on = false, .byteRate = 0, .lockFree = true, .made = false};  // no buffer yet
    viewers.SendRates(rates);
    std::vector<int> ids;
    for (const Call& c : fake.Of(Kind::Viewer, "SetInfo"))
        ids.push_back(c.id);
    // The order matters as well as the set: with listening off, the level comes before the listen
    // rate.
    EXPECT_EQ(ids, (std::vector<int>{vp::VI_RATES, vp::VI_SPEAKER_LEVEL, vp::VI_LISTEN_RATE, vp::VI_TALK_RATE}));
    auto level = ViewerInfos(vp::VI_SPEAKER_LEVEL);
    EXPECT_EQ(level[0].value, 280);
    // The decoder counted 280 zero bytes in a buffer of 280, so no old sound level is left in it.
    EXPECT_EQ(level[0].ints, std::vector<int>{280});  // all 280 bytes zero
    EXPECT_EQ(ViewerInfos(vp::VI_LISTEN_RATE)[0].value, 0);

    fake.Clear();
    rates.speaker = {.on = true, .byteRate = 4000, .lockFree = true, .made = true, .sampleType = 3};
    viewers.SendRates(rates);
    ids.clear();
    for (const Call& c : fake.Of(Kind::Viewer, "SetInfo"))
        ids.push_back(c.id);
    // With listening on, the rate comes first, and the samples are sent ahead of the level.
    EXPECT_EQ(ids, (std::vector<int>{vp::VI_RATES, vp::VI_LISTEN_RATE, vp::VI_SPEAKER_SAMPLES, vp::VI_SPEAKER_LEVEL,
                                     vp::VI_TALK_RATE}));
    EXPECT_EQ(ViewerInfos(vp::VI_LISTEN_RATE)[0].ints, std::vector<int>{4000});
}

TEST(ViewerStreamIndex, FollowsTheCodecChange) {
    struct Row {
        int current;
        std::vector<int32_t> codecs;
        int32_t codec;
        bool secondList;
        int want;
    };
    // The row with two equal codecs shows that this is no plain search: the current stream 0
    // already matches 5, and the result is 1 all the same. With no match the current index comes
    // back.
    const Row rows[] = {
        {0, {3, 5, 7}, 5, false, 1},                              // from the current on: it moves up
        {2, {3, 5, 7}, 5, false, 2},                              // a match before the current one: the last stream
        {0, {5, 5}, 5, false, 1},    {2, {3, 5, 7}, 5, true, 1},  // the second list: simply the match
        {1, {3, 5}, 9, false, 1},                                 // no match: unchanged
    };
    for (const Row& row : rows)
        EXPECT_EQ(media::StreamAfterCodecChange(row.current, row.codecs, row.codec, row.secondList), row.want);
}

TEST_F(ViewerRig, AVideoCodecChangeTellsTheViewerAndMovesTheStream) {
    caps = media::CameraCaps{};
    caps->video = {{3, {}}, {5, {}}};
    // A camera has to be chosen, because the codec list that the new codec is looked up in belongs
    // to a camera.
    connection.Lock()->camera = 0;
    viewers.SetGUIMode(1, 0, 0);
    viewers.OnMsgVideoCodecChanged(5, 0);
    // Codec 5 is second in the list, so the stream moves from 0 to 1, the same step as the first
    // row of the table test above.
    EXPECT_EQ(view.stream, 1);
    EXPECT_EQ(ViewerInfos(vp::VI_VIDEO_CODEC)[0].value, 5);
}

TEST_F(ViewerRig, TeardownClosesAndDestroysInOrderWhileFramesArrive) {
    viewers.SetGUIMode(11, 0, 0);
    viewers.SetGUIMode(10, 0, 0);
    // Modes 11 and 10 make the overlay and the multi-viewer. Mode 1 comes last so that the frames
    // go to the viewer, the object whose late calls are detected.
    viewers.SetGUIMode(1, 0, 0);
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        BITMAPINFOHEADER header{sizeof header, 4, 4, 1, 24};
        uint8_t pixels[48]{};
        while (!stop)
            viewers.SendFrame(0, &header, pixels, SYSTEMTIME{}, 0);
    });
    // Waits until 20 frames have passed, so the teardown really meets a running frame thread and
    // not one still starting.
    while (fake.Of(Kind::Viewer, "SendVideoData").size() < 20)
        std::this_thread::yield();
    fake.Clear();
    viewers.Destroy();
    // Set after Destroy has returned, so frames keep arriving during the teardown and beyond it.
    stop = true;
    frames.join();
    EXPECT_FALSE(fake.callAfterDestroy);
    std::vector<std::pair<Kind, std::string>> order;
    // Reads the list without its lock, which is fine only because the frame thread has been
    // joined.
    for (const Call& c : fake.calls)
        if (c.op == "Close" || c.op == "Destroy") order.emplace_back(c.kind, c.op);
    // The viewer was made first and goes last. For each object the close has to come before the
    // destroy.
    const std::vector<std::pair<Kind, std::string>> want = {{Kind::Overlay, "Close"}, {Kind::Overlay, "Destroy"},
                                                            {Kind::Multi, "Close"},   {Kind::Multi, "Destroy"},
                                                            {Kind::Viewer, "Close"},  {Kind::Viewer, "Destroy"}};
    EXPECT_EQ(order, want);
    fake.Clear();
    // The close is final: a mode that worked before is now refused, and no object is made for it.
    EXPECT_FALSE(viewers.SetGUIMode(11, 0, 0)) << "a mode set after the close";
    EXPECT_TRUE(fake.calls.empty()) << "nothing is made or shown after the close";
}

TEST_F(ViewerRig, ModeFourteenPutsTheDetectorsEditorIntoTheAreaEditorMadeOnceAndFeedsBoth) {
    // Enters the mode, leaves it and enters it again, so that work done once can be told from work
    // done on each entry. Init counts 1; loading and showing the editor count 2.
    ASSERT_TRUE(viewers.SetGUIMode(14, 0, 0));
    ASSERT_TRUE(viewers.SetGUIMode(1, 0, 0));
    ASSERT_TRUE(viewers.SetGUIMode(14, 0, 0));
    EXPECT_EQ(fake.Of(Kind::Paint, "Init").size(), 1u);
    EXPECT_EQ(fake.Of(Kind::Paint, "LoadSceneChange").size(), 2u);
    EXPECT_EQ(fake.Of(Kind::Paint, "ShowAreaEditor").size(), 2u);
    const auto hosted = fake.Of(Kind::Paint, "Show_PDetectDlg");
    ASSERT_EQ(hosted.size(), 2u);
    EXPECT_EQ(hosted[0].value, FakeScene::kEditor);
    // Two calls for each of the two entries.
    EXPECT_EQ(fake.Of(Kind::Paint, "ShowDlg").size(), 4u);  // before the editor is taken in, and after

    fake.Clear();
    BITMAPINFOHEADER header{sizeof header, 4, 4, 1, 24};
    uint8_t pixels[48]{};
    viewers.SendFrame(2, &header, pixels, SYSTEMTIME{}, 0);
    EXPECT_EQ(fake.Of(Kind::Paint, "DetectorFrame").size(), 1u);
    EXPECT_EQ(fake.Of(Kind::Paint, "SendVideoData").size(), 1u);
    // In this mode the detector and the area editor each get the frame once, in place of the
    // viewer.
    EXPECT_TRUE(fake.Of(Kind::Viewer, "SendVideoData").empty());
    viewers.TakeNotice({core::StatusCode::VideoLost, 0});
    const auto statuses = fake.Of(Kind::Paint, "DetectorStatus");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].value, static_cast<int>(core::StatusCode::VideoLost));
    // A login in the mode reads the detector's settings again.
    streamclient::ServerInfo info{};
    // Entering the mode may post messages too; they are removed so that the login is judged alone.
    poster.posted.clear();
    viewers.OnLogin(0, info);
    EXPECT_EQ(std::count(poster.posted.begin(), poster.posted.end(), ombrix::WM_OCX_SCENE_CHANGE_DATA), 1);

    // The detector goes before the area editor that holds its editor.
    fake.Clear();
    viewers.Destroy();
    std::vector<std::string> order;
    for (const Call& c : fake.calls)
        if (c.kind == Kind::Paint) order.push_back(c.op);
    EXPECT_EQ(order, (std::vector<std::string>{"UnloadSceneChange", "Close", "Destroy"}));
}

// A report upload waits for the server on the frame thread: the user-interface thread must be
// able to make an object meanwhile.
TEST_F(ViewerRig, TheDetectorsFrameHoldsNoLockOfTheObjects) {
    ASSERT_TRUE(viewers.SetGUIMode(14, 0, 0));
    // The two promises fix the order between the threads: one says that the detector has the
    // frame, the other that the object has been made.
    std::promise<void> inFrame, made;
    std::future<void> madeSeen = made.get_future();
    bool madeDuringFrame = false;
    scene.duringFrame = [&] {
        inFrame.set_value();
        // The limit turns a deadlock into a failure. If making the object needed a lock held
        // during the frame, it could not finish before this wait gave up, and the flag would be
        // false.
        madeDuringFrame = madeSeen.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    std::thread frames([&] {
        BITMAPINFOHEADER header{sizeof header, 4, 4, 1, 24};
        uint8_t pixels[48]{};
        // Exactly one frame, because setting the promise in the hook a second time would throw.
        viewers.SendFrame(0, &header, pixels, SYSTEMTIME{}, 0);
    });
    inFrame.get_future().wait();
    viewers.SetGUIMode(10, 0, 0);  // makes the multi-viewer, under the objects' lock held alone
    made.set_value();
    frames.join();
    // The hook refers to locals of this test, while the scene belongs to the rig and lives on
    // through the teardown.
    scene.duringFrame = nullptr;
    EXPECT_TRUE(madeDuringFrame) << "making an object waited for the detector's frame";
}

TEST_F(ViewerRig, ACameraChangeInModeFourteenFetchesTheNewCamerasSettings) {
    viewers.CameraChanged();  // the own display: nothing to fetch
    ASSERT_TRUE(viewers.SetGUIMode(14, 0, 0));
    viewers.CameraChanged();
    // The messages were not cleared in between, so the count covers all three calls: only the
    // camera change made inside the mode may post.
    EXPECT_EQ(std::count(poster.posted.begin(), poster.posted.end(), ombrix::WM_OCX_SCENE_CHANGE_DATA), 1);
}

TEST_F(ViewerRig, ModeFourteenWithoutTheDetectorShowsNothing) {
    scene.loads = false;
    // The box that says so is modal: it is ended as soon as it shows.
    std::atomic<bool> stop{false};
    // Has to run before the mode is set, because that call does not return while the box is open.
    std::thread closer([&] {
        while (!stop) {
            if (HWND box = ::FindWindowW(L"#32770", L"")) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            ::Sleep(20);
        }
    });
    EXPECT_TRUE(viewers.SetGUIMode(14, 0, 0));
    stop = true;
    closer.join();
    // The mode counts as set although its detector is missing; there is no falling back to the
    // display before it.
    EXPECT_EQ(viewers.Mode(), 14);
    EXPECT_TRUE(fake.Of(Kind::Paint, "Init").empty());
    EXPECT_TRUE(std::find(poster.posted.begin(), poster.posted.end(), ombrix::WM_OCX_RELAYOUT) == poster.posted.end());
    // Frames find no detector.
    fake.Clear();
    BITMAPINFOHEADER header{sizeof header, 4, 4, 1, 24};
    uint8_t pixels[48]{};
    viewers.SendFrame(0, &header, pixels, SYSTEMTIME{}, 0);
    // The frame is dropped and not passed on to the viewer, which would otherwise receive pictures
    // while its mode is off.
    EXPECT_TRUE(fake.Of(Kind::Viewer, "SendVideoData").empty());
    EXPECT_TRUE(fake.Of(Kind::Paint, "SendVideoData").empty());
}

TEST_F(ViewerRig, PassThroughSettingsReachTheMultiViewer) {
    viewers.SetGUIMode(10, 0, 0);
    fake.Clear();
    viewers.SetMultiViewerInfo(vp::MV_SELECT, -1);
    viewers.SetMultiViewerRect(640, 480);
    auto set = fake.Of(Kind::Multi, "SetInfo");
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].id, vp::MV_SELECT);
    // Both settings go through as given; even a negative value isn't corrected on the way.
    EXPECT_EQ(set[0].value, -1);
    EXPECT_EQ(set[1].id, vp::MV_WINDOW_RECT);
}

// The callbacks.

struct FakeGuiSite final : media::GuiSite {
    // The defaults describe the control's own display, on a server, with the right to change
    // settings. A test changes just what it is about.
    bool guiMode = false;
    bool deviceMode = false;
    int32_t version = 7000;
    bool right = true;
    std::vector<int32_t> commands;
    std::vector<UINT> posted;
    std::vector<core::EventId> fired;
    bool IsGUIMode() noexcept override { return guiMode; }
    void PostToControl(ombrix::PrivateMessage m, WPARAM, LPARAM) noexcept override { posted.push_back(m); }
    bool IsDeviceMode() noexcept override { return deviceMode; }
    int32_t ServerVersion() noexcept override { return version; }
    bool HasCameraSettingsRight() noexcept override { return right; }
    bool SendCameraCommand(int32_t command, uint32_t, void*) noexcept override {
        commands.push_back(command);
        return true;
    }
    bool SendCommandFor(int32_t, int32_t command, uint32_t, void*) noexcept override {
        // Goes into the same list as the plain camera commands, and the camera number is not kept.
        commands.push_back(command);
        return true;
    }
    BOOL ViewerRecord(int, const vp::RecordRequest*) override { return TRUE; }
    void ViewerSizeRequest(int, const RECT*) override {}
    void FireMouseEvent(core::EventId event, const vp::MousePoint*) override { fired.push_back(event); }
    void SetStreamOptionFlag(bool) override {}
    bool exchanged = false;
    bool ExchangeSettingsBlock(bool, void*) override { return exchanged; }
    void QueryBoxInfo(bool) override {}
    void SwitchAudio(bool, bool) override {}
    void ViewerPTZButton(int, int) override {}
    void ViewerOutputButton(int, const int32_t*) override {}
};

TEST(ViewerCallbacks, TheOwnDisplayRefusesViewerCodesButNotTheMulticastRelay) {
    FakeGuiSite site;
    media::CGUICallBack callback(site);
    vp::MousePoint point{1, 10, 20};
    RECT rect{0, 0, 640, 480};
    // Codes that belong to the viewer answer FALSE here and reach nothing, even with valid data.
    EXPECT_FALSE(callback.OnNotify(vp::kNotifyMouse, vp::kMouseLeftDown, &point));
    EXPECT_FALSE(callback.OnNotify(vp::kNotifyWindowSize, 0, &rect));
    EXPECT_FALSE(callback.OnSizeNotify(vp::kSizeWindow, 0, &rect));
    EXPECT_FALSE(callback.OnMulticastRequest(vp::kMulticastWindowSize, 0, 0, &rect, 0, 0, 0));
    EXPECT_TRUE(site.fired.empty());
    EXPECT_TRUE(site.posted.empty());
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyMulticastRelay, 1, nullptr));
    EXPECT_TRUE(callback.OnNotify(1234, 0, nullptr));  // outside the table
    EXPECT_FALSE(callback.OnKeyAction('R', 0, nullptr));
    // The whole log of the test: the relay notice sent 177, while the unknown code and the key
    // sent nothing.
    EXPECT_EQ(site.commands, std::vector<int32_t>{177});
}

TEST(ViewerCallbacks, MouseEventsFireInTheViewersOrder) {
    FakeGuiSite site;
    site.guiMode = true;
    media::CGUICallBack callback(site);
    vp::MousePoint point{1, 10, 20};
    using E = core::EventId;
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyMouse, vp::kMouseLeftDown, &point));
    // One press fires two events, and their order is fixed.
    EXPECT_EQ(site.fired, (std::vector<E>{E::OnLButtonDown, E::MouseLButtonDown}));
    site.fired.clear();
    callback.OnNotify(vp::kNotifyMouse, vp::kMouseLeftDown, nullptr);  // no point: no position event
    callback.OnNotify(vp::kNotifyMouse, vp::kMouseEnter, nullptr);
    callback.OnNotify(vp::kNotifyMouse, 99, &point);
    // The press without a point still fires its first event, since only the second needs a
    // position. Code 99 is unknown and fires nothing.
    EXPECT_EQ(site.fired, (std::vector<E>{E::OnLButtonDown, E::MouseEnter}));
}

TEST(ViewerCallbacks, CameraSettingsOfOldServersAnswerNone) {
    FakeGuiSite site;
    site.guiMode = true;
    media::CGUICallBack callback(site);
    uint8_t record[200];
    // Filled with a value other than zero, so that the zero found in the result field must have
    // been written by the callback.
    std::fill(std::begin(record), std::end(record), uint8_t{0xAA});
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyQueryCamSetting, 0, record));
    // The query was answered locally, with no command sent. Version 7000 still counts as old here;
    // 7100 below does not.
    EXPECT_TRUE(site.commands.empty());
    int32_t field = -1;
    // Copied out because a byte buffer gives no guarantee that the field is aligned for an int.
    std::memcpy(&field, record + media::kCamSettingResultOffset, sizeof field);
    EXPECT_EQ(field, 0);
    EXPECT_FALSE(callback.OnNotify(vp::kNotifySetCamSetting, 0, record));

    site.version = 7100;
    EXPECT_TRUE(callback.OnNotify(vp::kNotifySetCamSettingSaved, 0, record));
    EXPECT_EQ(site.commands, std::vector<int32_t>{128});
}

TEST(ViewerCallbacks, TheLogModuleReachesTheServerOnlyWithItsWholeRequest) {
    FakeGuiSite site;
    media::CGUIRemoteDBCallBack callback(site);
    uint8_t request[16] = {};
    EXPECT_TRUE(callback.OnResult(2, 16, request));
    EXPECT_TRUE(callback.OnResult(4, 16, request));
    EXPECT_TRUE(callback.OnResult(3, 16, request));  // no request of the server's
    // Codes 2 and 4 map to the commands 174 and 175. Code 3 is accepted as well but leaves no
    // command.
    EXPECT_EQ(site.commands, (std::vector<int32_t>{174, 175}));

    site.commands.clear();
    // The valid request has 16 bytes. A null pointer, 8, 4096 and -1 are refused before anything
    // is sent, so the length has to fit and not merely be large enough.
    EXPECT_FALSE(callback.OnResult(2, 16, nullptr));
    EXPECT_FALSE(callback.OnResult(2, 8, request));
    EXPECT_FALSE(callback.OnResult(4, 4096, request));
    EXPECT_FALSE(callback.OnResult(4, -1, request));
    EXPECT_TRUE(site.commands.empty());
}

// What the viewer's GPS, map, counter and extra-data notices reach.
struct FakeEventSink final : media::ViewerEventSink {
    std::vector<std::string> calls;
    void QueueViewerExtraRecord(int length, const void* bytes) noexcept override {
        // The bytes are read as a string up to their terminator and the length is just printed, so
        // a test has to pass terminated text.
        calls.push_back("extra " + std::to_string(length) + " " + static_cast<const char*>(bytes));
    }
    void QueueGPSData2Record(const float (&values)[4]) noexcept override {
        // Adds the first and the last value, which shows that the array arrived whole: 1 and 4
        // give "position 5".
        calls.push_back("position " + std::to_string(static_cast<int>(values[0] + values[3])));
    }
    void QueueOpenMapRecord() noexcept override { calls.push_back("map"); }
    BOOL OnViewerGPSToggle(bool enable) noexcept override {
        calls.push_back(enable ? "gps on" : "gps off");
        return TRUE;
    }
    BOOL OnViewerCountRequest() noexcept override {
        calls.push_back("count");
        // Answers FALSE on purpose, so the test can see that the notice is reported as taken
        // regardless.
        return FALSE;
    }
};

TEST(ViewerCallbacks, EventNoticesGoToTheRelayAndGPSAndCountsOnlyInTheViewerModes) {
    FakeGuiSite site;
    FakeEventSink sink;
    media::CGUICallBack callback(site, nullptr, &sink);
    const float position[4] = {1.f, 2.f, 3.f, 4.f};
    EXPECT_FALSE(callback.OnNotify(vp::kNotifyGps, 1, nullptr));  // the own display
    EXPECT_FALSE(callback.OnNotify(vp::kNotifyCountRequest, 0, nullptr));
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyOpenMap, 0, nullptr));
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyGpsRecord, 0, const_cast<float*>(position)));
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyGpsRecord, 0, nullptr));  // no values: nothing
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyExtraEvent, 3, const_cast<char*>("abc")));
    site.guiMode = true;
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyGps, 0, nullptr));
    EXPECT_TRUE(callback.OnNotify(vp::kNotifyCountRequest, 0, nullptr));  // taken, whatever the server said
    // The log also proves what is absent: the two refused notices and the record without values
    // left no entry.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"map", "position 5", "extra 3 abc", "gps off", "count"}));
}

// A settings block that could not be read or uploaded is not told to the viewer as taken.
TEST(ViewerCallbacks, TheSettingsBlockExchangeAnswersWhatTheServerDid) {
    FakeGuiSite site;
    site.guiMode = true;
    media::CGUICallBack callback(site);
    unsigned char block[536] = {};
    // Tries both values of the notice, because each must pass on the site's answer, failure as
    // well as success.
    for (const int value : {0, 1}) {
        site.exchanged = false;
        EXPECT_FALSE(callback.OnNotify(vp::kNotifySettingsBlock, value, block)) << value;
        site.exchanged = true;
        EXPECT_TRUE(callback.OnNotify(vp::kNotifySettingsBlock, value, block)) << value;
    }
}

}  // namespace
