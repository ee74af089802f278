// The remote-configuration dialog and its camera image and status pages with a site that plays
// the control: the tables of tabs, places and rights, the camera page's sends in both modes, the
// dialog's loads, and the reports that reach it from the library's thread.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "config/quiet_site.h"
#include "config/camera_page.h"
#include "config/config_messages.h"
#include "config/remote_config_dialog.h"
#include "config/status_page.h"
#include "record_pages_ids.h"
#include "remote_config_ids.h"

namespace config {
namespace {

using streamclient::CameraImageBlock;
using streamclient::InfoCode;

// One recorded SendBlock call. The bytes are copied at the time of the call, so a test can still
// compare them after the sender's block has changed or gone. They stay empty for a null block.
struct Sent {
    InfoCode code;
    std::vector<uint8_t> bytes;
};

// Plays the control: queries are answered from `answers` (a missing code is unanswered), and
// every send is kept.
class FakeSite final : public config::QuietConfigSite {
  public:
    // The owner is a real window because the dialog opens nothing without one. It is created
    // without WS_VISIBLE, so MatchOpen passes over it when it looks for the dialog.
    FakeSite() {
        owner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    // A test that destroys the owner itself must also set it to null. DestroyWindow then just
    // fails here instead of being given a stale handle.
    ~FakeSite() { ::DestroyWindow(owner); }
    win::DialogLook Look() override {
        return {.text = [this](std::wstring_view key) { return Text(key); }};
    }
    // The brackets around the key let a test tell which key was looked up: a title of
    // "[IDS_LIVE_REMOTE_CONFIG]" proves the text came through this lookup.
    std::wstring Text(std::wstring_view key) override { return L"[" + std::wstring(key) + L"]"; }
    int ShowMessage(HWND, std::wstring_view, UINT) override { return IDOK; }
    bool SendBlock(InfoCode code, void* block) override {
        // The block arrives as a bare pointer, so its length has to follow from the code. A code
        // not named here is recorded with no bytes even when it has a block, and a test that needs
        // those bytes must add the size here.
        const size_t size = code == InfoCode::SetCameraImage        ? sizeof(CameraImageBlock)
                            : code == InfoCode::ReleaseRemoteConfig ? 8
                                                                    : 0;
        const auto* first = static_cast<const uint8_t*>(block);
        // The copy is taken before the defaults are written into the same block below. The record
        // therefore shows what the page asked with, such as {2, 0, 0, 0, 0, 1}, and not the
        // answer.
        sent.push_back({code, first ? std::vector<uint8_t>(first, first + size) : std::vector<uint8_t>{}});
        // A 1 in byte 5 marks a request for the defaults. The answer goes back in the caller's own
        // block, in bytes 1 to 4, leaving the camera in byte 0 alone. With `defaults` unset the
        // block comes back as it was sent.
        if (code == InfoCode::SetCameraImage && block && defaults && first[5] == 1)
            std::memcpy(static_cast<uint8_t*>(block) + 1, defaults->data(), 4);
        return accept;
    }
    bool Query(InfoCode code, void* block) override {
        // The code is noted before the lookup, so `queried` also lists the queries that go
        // unanswered.
        queried.push_back(code);
        auto found = answers.find(code);
        if (found == answers.end()) return false;
        // The answer's own length decides how much is copied. It must not exceed the caller's
        // block, and a shorter answer leaves the rest of that block as the caller prepared it.
        std::memcpy(block, found->second.data(), found->second.size());
        return true;
    }
    std::wstring HostText() override { return L"10.0.0.5"; }
    int32_t CurrentCamera() override { return camera; }
    HIMAGELIST SmallImages() override { return nullptr; }
    int32_t DisplayMode() override { return displayMode; }
    bool IsDeviceMode() noexcept override { return device; }
    bool FixSize() noexcept override { return fixSize; }
    bool IsClosing() noexcept override { return closing; }
    bool SendCommand(InfoCode code, void*) override {
        // Commands are kept apart from `sent`, so they never count in Sends.
        commands.push_back(code);
        return true;
    }
    void PostServerChange(uint32_t word) noexcept override { serverChanges.push_back(word); }
    HWND ControlWindow() noexcept override { return owner; }
    IUnknown* KeepOwnerAlive() noexcept override { return nullptr; }
    int32_t ServerVersion() noexcept override { return version; }
    bool HasCameraSettingsRight() noexcept override { return cameraRight; }
    std::vector<ServerCamera> ServerCameras() override { return cameras; }
    ServerEnables LastServerEnables() override { return enables; }

    // The camera image block of camera 2 as the server holds it.
    void Image(uint8_t b, uint8_t c, uint8_t s, uint8_t h) { answers[InfoCode::CameraImage] = {2, b, c, s, h, 0}; }
    int Sends(InfoCode code) const {
        int n = 0;
        for (const Sent& s : sent)
            n += s.code == code;
        return n;
    }

    // Each answer is the raw block, low byte first: a rights word of 0x200 is written {0x00, 0x02,
    // 0, 0}.
    std::map<InfoCode, std::vector<uint8_t>> answers;
    std::optional<std::array<uint8_t, 4>> defaults;
    std::vector<Sent> sent;
    std::vector<InfoCode> queried, commands;
    std::vector<uint32_t> serverChanges;
    std::vector<ServerCamera> cameras;
    ServerEnables enables;
    // These defaults describe a working server-mode control with every send accepted. A test
    // changes only what it is about.
    bool accept = true, device = false, fixSize = false, cameraRight = true, closing = false;
    int32_t displayMode = 0, version = 8000, camera = 2;
    HWND owner = nullptr;
};

// Runs `step` on a timer while a modal loop runs, until it returns true.
class WhileModal {
  public:
    // Must be constructed before Open, which does not return until the dialog closes. A timer
    // without a window is dispatched by whichever message loop runs on this thread, so the
    // dialog's modal loop drives the step every 50 ms or so.
    explicit WhileModal(std::function<bool()> step) {
        step_ = std::move(step);
        id_ = ::SetTimer(nullptr, 0, 50, &Tick);
    }
    ~WhileModal() {
        ::KillTimer(nullptr, id_);
        // KillTimer does not take back a WM_TIMER already in the queue. Clearing the step makes
        // such a late tick do nothing, where it would otherwise run a lambda whose captured locals
        // are gone.
        step_ = nullptr;
    }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // A step that returns false is tried again on the next tick, which is how steps wait for
        // the dialog to appear. One that returns true is dropped and never runs twice.
        if (step_ && step_()) step_ = nullptr;
    }
    // Static because a timer procedure gets no pointer of the caller's. As a result only one
    // WhileModal may exist at a time, since a second would replace the first one's step.
    static inline std::function<bool()> step_;
    UINT_PTR id_;
};

// The dialog is recognised by being visible and holding the tab control, not by its title.
// Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK MatchOpen(HWND h, LPARAM lp) {
    if (!::IsWindowVisible(h) || !::GetDlgItem(h, IDC_REMOTE_CONFIG_TAB)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}
// Returns null until the dialog is on screen, so each step checks for that and waits for another
// tick. Only this thread's windows are searched.
HWND OpenDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchOpen, reinterpret_cast<LPARAM>(&found));
    return found;
}

int TabCount(HWND dialog) {
    return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, IDC_REMOTE_CONFIG_TAB), TCM_GETITEMCOUNT, 0, 0));
}

// The pages are child dialogs of the tab control, and #32770 is the window class of dialogs. A
// page is picked by a control it contains, so hidden pages are found as well as the one in front.
// Null means that no such page was created.
HWND PageWith(HWND dialog, int id) {
    HWND tab = ::GetDlgItem(dialog, IDC_REMOTE_CONFIG_TAB);
    for (HWND page = ::FindWindowExW(tab, nullptr, L"#32770", nullptr); page;
         page = ::FindWindowExW(tab, page, L"#32770", nullptr))
        if (::GetDlgItem(page, id)) return page;
    return nullptr;
}

std::wstring TextOf(HWND h) {
    wchar_t text[128] = {};
    ::GetWindowTextW(h, text, 128);
    return text;
}

TEST(RemoteConfigTables, TheTabsOfEachModeAndThePagesTheyShow) {
    struct Case {
        int32_t mode;
        bool cameraTab;
        std::vector<Page> pages;
    } cases[] = {
        {kServerModeDialog, true, {Page::Camera, Page::Record, Page::IO}},
        {kServerModeDialog, false, {Page::Record, Page::IO}},
        {kDeviceModeDialog, true, {Page::Camera, Page::Status, Page::Firmware}},
        {kDeviceModeDialog, false, {Page::Status, Page::Firmware}},
        {kFirmwareDialog, true, {Page::Firmware}},
        {kFirmwareDialog, false, {Page::Firmware}},
        {7, true, {}},
    };
    for (const Case& c : cases) {
        const auto tabs = TabsOf(c.mode, c.cameraTab);
        ASSERT_EQ(tabs.size(), c.pages.size()) << c.mode << " " << c.cameraTab;
        for (size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i].page, c.pages[i]) << c.mode << " tab " << i;
            // The lookup by index must agree with the table, since the same index means different
            // pages: in server mode tab 0 is Camera with the camera tab and Record without it.
            EXPECT_EQ(PageOfTab(c.mode, c.cameraTab, static_cast<int>(i)), c.pages[i]);
        }
        // One past the last tab and -1, which a tab control reports when nothing is selected, both
        // give no page. For the unknown mode 7 the table is empty, so index 0 is already past the
        // end.
        EXPECT_EQ(PageOfTab(c.mode, c.cameraTab, static_cast<int>(tabs.size())), Page::None);
        EXPECT_EQ(PageOfTab(c.mode, c.cameraTab, -1), Page::None);
    }
    EXPECT_STREQ(TabsOf(kDeviceModeDialog, true)[2].key, L"IDS_LIVE_FRAMEWARE_UPDATE");
}

TEST(RemoteConfigTables, APageLiesBelowTheHeadersAPixelShortOfTheEdges) {
    // The header ends at 22 in an area of 400 by 300. The page starts at (1, 21) and is 399 wide
    // and 300 - 22 - 1 = 277 high, so it reaches 400 on the right and 298 at the bottom.
    const RECT place = PagePlace({2, 2, 60, 22}, {0, 0, 400, 300});
    EXPECT_EQ(place.left, 1);
    EXPECT_EQ(place.top, 21);
    EXPECT_EQ(place.right - place.left, 399);
    EXPECT_EQ(place.bottom - place.top, 300 - 22 - 1);
}

TEST(RemoteConfigTables, RightsCountOnlyWhileTheGuardWordsAreUntouched) {
    const streamclient::RightsGuardBlock untouched{0xFFFF, 0xFFFF}, changed{0xFFFF, 0};
    const streamclient::UserRightsBlock all{0xFFFFFFFF, {}}, none{};
    const ConfigRights granted = RightsOf(all, untouched);
    EXPECT_TRUE(granted.camera && granted.startRecord && granted.stopRecord && granted.startSchedule &&
                granted.stopSchedule);
    // Either failure alone is enough to grant nothing: full rights with one guard word changed
    // from 0xFFFF to 0, or untouched guards with no right bits set.
    for (const ConfigRights r : {RightsOf(all, changed), RightsOf(none, untouched)})
        EXPECT_FALSE(r.camera || r.startRecord || r.stopRecord || r.startSchedule || r.stopSchedule);
    // 0x200 is the camera bit. Given alone it must not bring any recording right with it.
    const ConfigRights cameraOnly = RightsOf({0x200, {}}, untouched);
    EXPECT_TRUE(cameraOnly.camera);
    EXPECT_FALSE(cameraOnly.startRecord);
}

TEST(StatusPage, EachStationLineReadsBitTwoOfItsByte) {
    // The bit is 0x02, and the values around it show that nothing else counts: 0x01 and 0xFD are
    // non-zero but lack it and read as down, while 0x03 and 0xFF contain it and read as up.
    struct Case {
        uint8_t central, kdr;
        int centralImage, kdrImage;
    } cases[] = {{0x02, 0x00, kImageLinkUp, kImageLinkDown},
                 {0x01, 0x03, kImageLinkDown, kImageLinkUp},
                 {0xFD, 0xFF, kImageLinkDown, kImageLinkUp}};
    for (const Case& c : cases) {
        ServerStatusBlock block{};
        // Byte 3 belongs to the first line and byte 4 to the second. The two differ in every case,
        // so swapped bytes would show.
        block[3] = c.central;
        block[4] = c.kdr;
        const auto lines = StatusLines(block, L"on", L"off");
        EXPECT_EQ(lines[0].image, c.centralImage);
        EXPECT_EQ(lines[0].text, c.centralImage == kImageLinkUp ? L"HubDeskV2 on" : L"HubDeskV2 off");
        EXPECT_EQ(lines[1].image, c.kdrImage);
        EXPECT_EQ(lines[1].text, c.kdrImage == kImageLinkUp ? L"KDR on" : L"KDR off");
    }
}

TEST(CameraPage, EnablingFollowsTheModeTheRightAndTheVideo) {
    // The three flags of a rule are changes allowed, Apply shown and Apply enabled. Mode 0 keeps
    // Apply hidden in every case. Mode 1 shows it even without the right, but then disabled. A
    // mode with no rule gives nullopt, which differs from a rule that disables everything.
    struct Case {
        int32_t mode;
        bool supported, video;
        std::optional<CameraPageEnabling> rule;
    } cases[] = {
        {0, true, true, CameraPageEnabling{true, false, false}},
        {0, true, false, CameraPageEnabling{false, false, false}},
        {0, false, true, CameraPageEnabling{false, false, false}},
        {1, true, true, CameraPageEnabling{true, true, true}},
        {1, false, true, CameraPageEnabling{false, true, false}},
        {2, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto rule = CameraEnabling(c.mode, c.supported, c.video);
        ASSERT_EQ(rule.has_value(), c.rule.has_value()) << c.mode;
        if (!rule) continue;
        EXPECT_EQ(rule->changes, c.rule->changes) << c.mode << c.supported << c.video;
        EXPECT_EQ(rule->applyShown, c.rule->applyShown);
        EXPECT_EQ(rule->applyEnabled, c.rule->applyEnabled);
    }
}

TEST(CameraAttribute, OneValueChangesAndTheOthersGoBackAsRead) {
    FakeSite site;
    site.Image(10, 20, 30, 40);
    EXPECT_TRUE(AdjustCameraAttribute(site, 1, 44));
    ASSERT_EQ(site.sent.size(), 1u);
    // The block is read first and one byte replaced: attribute 1 is the contrast, so {2, 10, 20,
    // 30, 40, 0} becomes {2, 10, 44, 30, 40, 0}. A send always carries all four values, which is
    // why the others must be those just read.
    EXPECT_EQ(site.sent[0].bytes, (std::vector<uint8_t>{2, 10, 44, 30, 40, 0}));
    // Another iCmd resends the present values.
    EXPECT_TRUE(AdjustCameraAttribute(site, 9, 44));
    EXPECT_EQ(site.sent[1].bytes, (std::vector<uint8_t>{2, 10, 20, 30, 40, 0}));
}

TEST(CameraAttribute, RefusedWithoutSendingWhatWouldChangeOtherValues) {
    struct Case {
        const char* why;
        std::function<void(FakeSite&)> setUp;
        int32_t value;
    } cases[] = {
        {"an old server", [](FakeSite& s) { s.version = 7099; }, 44},
        {"no right", [](FakeSite& s) { s.cameraRight = false; }, 44},
        {"below 1", [](FakeSite&) {}, 0},
        {"above 255, which would wrap", [](FakeSite&) {}, 300},
        {"unread values, which would go out as zeros", [](FakeSite& s) { s.answers.clear(); }, 44},
        {"a zero read, which is no value the camera has", [](FakeSite& s) { s.Image(10, 0, 30, 40); }, 44},
        {"no current camera, which would go out as 255", [](FakeSite& s) { s.camera = -1; }, 44},
        {"a camera beyond 31", [](FakeSite& s) { s.camera = 32; }, 44},
    };
    // Each case starts from a site on which the change would succeed and then spoils one thing, so
    // the refusal has a single cause. The value 300 is telling: cut to a byte it would be 300 -
    // 256 = 44, a perfectly valid contrast.
    for (const Case& c : cases) {
        FakeSite site;
        site.Image(10, 20, 30, 40);
        c.setUp(site);
        EXPECT_FALSE(AdjustCameraAttribute(site, 1, c.value)) << c.why;
        EXPECT_TRUE(site.sent.empty()) << c.why;
    }
    // Unlike the cases above, this change passes every check and is sent. The false comes from
    // SendBlock's own answer.
    FakeSite refusing;
    refusing.Image(10, 20, 30, 40);
    refusing.accept = false;
    EXPECT_FALSE(AdjustCameraAttribute(refusing, 1, 44)) << "the library refused the change";
}

// Runs the camera page alone under a plain parent window, without the dialog. The tests hold the
// page in a unique_ptr because its destruction can send, and they choose the moment at which that
// happens.
class CameraPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    }
    // The pages are locals of the test bodies, so they are gone before this runs and the parent
    // outlives its children.
    void TearDown() override { ::DestroyWindow(parent); }
    // Builds a page for camera 2 with brightness 10, contrast 20, saturation 30 and hue 40, all
    // set before the window is created. With `loaded` false neither camera nor values are set, as
    // when the server could not be read.
    std::unique_ptr<CCamCfgDlg> Make(CameraPageMode mode, bool supported = true, bool loaded = true) {
        auto page = std::make_unique<CCamCfgDlg>(site);
        page->SetMode(static_cast<int32_t>(mode));
        if (loaded) {
            page->SetCamera(2);
            page->SetValues(10, 20, 30, 40, 0);
        }
        page->SetSupported(supported);
        // An EXPECT rather than an ASSERT, because gtest's fatal assertions only compile in
        // functions that return void.
        EXPECT_TRUE(page->Create(parent));
        return page;
    }
    // Setting a slider's position by message does not notify its parent, so the scroll messages of
    // a real drag are sent by hand: two tracking steps and then the release.
    void Drag(CCamCfgDlg& page, int id, int value) {
        HWND slider = page.Item(id);
        ::SendMessageW(slider, TBM_SETPOS, TRUE, value);
        for (int code : {SB_THUMBTRACK, SB_THUMBTRACK, SB_ENDSCROLL})
            ::SendMessageW(page.Hwnd(), WM_HSCROLL, MAKEWPARAM(code, value), reinterpret_cast<LPARAM>(slider));
    }
    // The command goes straight to the page, so it arrives even when the button is disabled. The
    // test of unloaded values relies on this to reach the handlers behind disabled buttons.
    void Click(CCamCfgDlg& page, int id) {
        ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.Item(id)));
    }

    FakeSite site;
    HWND parent = nullptr;
};

TEST_F(CameraPageTest, ADragSendsOnceAtItsReleaseAndDefaultOnlyShowsTheDefaults) {
    auto page = Make(CameraPageMode::Send);
    EXPECT_EQ(TextOf(page->Item(IDC_CAM_HUE_VALUE)), L"40");
    EXPECT_FALSE(::IsWindowVisible(page->Item(IDC_CAM_APPLY)) || ::IsWindowEnabled(page->Item(IDC_CAM_APPLY)));
    Drag(*page, IDC_CAM_SATURATION, 99);
    EXPECT_EQ(TextOf(page->Item(IDC_CAM_SATURATION_VALUE)), L"99");
    // Both tracking steps update the number beside the slider, but only the release sends. One
    // block goes out, with 99 in the saturation's byte 3.
    ASSERT_EQ(site.sent.size(), 1u);
    EXPECT_EQ(site.sent[0].bytes, (std::vector<uint8_t>{2, 10, 20, 99, 40, 0}));

    site.defaults = std::array<uint8_t, 4>{128, 129, 130, 131};
    Click(*page, IDC_CAM_DEFAULT);
    ASSERT_EQ(site.sent.size(), 2u);
    // The request carries zeros for the values and 1 in the last byte. The page then shows what
    // came back in the block, 128 for brightness and 131 for hue, without sending those as a
    // change.
    EXPECT_EQ(site.sent[1].bytes, (std::vector<uint8_t>{2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(TextOf(page->Item(IDC_CAM_BRIGHTNESS_VALUE)), L"128");
    EXPECT_EQ(::SendMessageW(page->Item(IDC_CAM_HUE), TBM_GETPOS, 0, 0), 131);
    page.reset();
    EXPECT_EQ(site.sent.size(), 2u) << "send mode sends nothing at its end";
}

TEST_F(CameraPageTest, ADefaultTheDeviceDidNotAnswerLeavesTheValues) {
    auto page = Make(CameraPageMode::Send);
    // The request is refused and its block keeps its zeros. If the page ignored the refusal, it
    // would show 0 in place of 10, 20, 30 and 40.
    site.accept = false;
    Click(*page, IDC_CAM_DEFAULT);
    EXPECT_EQ(TextOf(page->Item(IDC_CAM_CONTRAST_VALUE)), L"20");
    EXPECT_EQ(page->Current(), (CameraValues{10, 20, 30, 40}));
}

TEST_F(CameraPageTest, DeviceModePutsTheKeptValuesBackUnlessApplied) {
    {
        auto page = Make(CameraPageMode::Save);  // untouched: the kept values once more
        EXPECT_TRUE(::IsWindowEnabled(page->Item(IDC_CAM_APPLY)));
    }
    // The closing brace above destroyed the page, and that is when the kept values go out. The
    // count therefore has to be taken outside the scope.
    ASSERT_EQ(site.sent.size(), 1u);
    EXPECT_EQ(site.sent[0].bytes, (std::vector<uint8_t>{2, 10, 20, 30, 40, 0}));

    site.sent.clear();
    {
        auto page = Make(CameraPageMode::Save);
        Drag(*page, IDC_CAM_BRIGHTNESS, 200);
    }
    // The first send is the drag, which takes effect on the device at once. The second comes from
    // the page's end and undoes it, because Apply was never clicked.
    ASSERT_EQ(site.sent.size(), 2u);
    EXPECT_EQ(site.sent[0].bytes[1], 200);
    EXPECT_EQ(site.sent[1].bytes, (std::vector<uint8_t>{2, 10, 20, 30, 40, 0})) << "the kept values back";

    site.sent.clear();
    {
        auto page = Make(CameraPageMode::Save);
        Drag(*page, IDC_CAM_BRIGHTNESS, 200);
        Click(*page, IDC_CAM_APPLY);
    }
    // Here the two sends are the drag and the save. No third one follows, since an accepted Apply
    // leaves nothing to put back.
    ASSERT_EQ(site.sent.size(), 2u);
    EXPECT_EQ(site.sent[1].code, InfoCode::SaveCameraSettings);
}

TEST_F(CameraPageTest, ARefusedApplyLeavesTheChangeToGoBack) {
    {
        auto page = Make(CameraPageMode::Save);
        Drag(*page, IDC_CAM_BRIGHTNESS, 200);
        // Only the click on Apply is refused. Sends are accepted again before the page ends, so
        // the block that puts the values back is an ordinary one.
        site.accept = false;
        Click(*page, IDC_CAM_APPLY);
        site.accept = true;
    }
    // The fake also records refused sends, so the three are the drag, the refused save and the
    // kept values.
    ASSERT_EQ(site.sent.size(), 3u);
    EXPECT_EQ(site.sent[2].bytes, (std::vector<uint8_t>{2, 10, 20, 30, 40, 0})) << "the kept values back";
}

TEST_F(CameraPageTest, EverySendGoesToTheCameraLoaded) {
    auto page = Make(CameraPageMode::Save);
    site.camera = 5;  // the control moved on to another camera while the page was open
    Drag(*page, IDC_CAM_HUE, 90);
    Click(*page, IDC_CAM_DEFAULT);
    page.reset();
    // The three are the drag, the request for defaults and the kept values at the page's end. All
    // must name camera 2, which was loaded, and not 5, or one camera's values would land on
    // another.
    ASSERT_EQ(site.sent.size(), 3u);
    for (const Sent& sent : site.sent)
        EXPECT_EQ(sent.bytes[0], 2);
}

TEST_F(CameraPageTest, UnloadedValuesAreNeverSent) {
    // Each load leaves the page without a full, valid set: no values, one of them zero, no camera,
    // or a camera out of range. The values 10, 20, 30, 40 alone are not enough.
    const std::function<void(CCamCfgDlg&)> loads[] = {
        [](CCamCfgDlg&) {},  // nothing read
        [](CCamCfgDlg& p) {  // a zero read, which is no value the camera has
            p.SetCamera(2);
            p.SetValues(10, 0, 30, 40, 0);
        },
        [](CCamCfgDlg& p) { p.SetValues(10, 20, 30, 40, 0); },  // no camera
        [](CCamCfgDlg& p) {                                     // a camera beyond 31
            p.SetCamera(40);
            p.SetValues(10, 20, 30, 40, 0);
        },
    };
    for (const auto& load : loads) {
        {
            // Save mode is used because it also sends at the page's end, so the drag, the three
            // buttons and the destruction are all covered.
            auto page = Make(CameraPageMode::Save, true, false);
            load(*page);
            ::SendMessageW(page->Hwnd(), WM_CFG_REFRESH_CAMERA, 0, 0);
            EXPECT_FALSE(::IsWindowEnabled(page->Item(IDC_CAM_CONTRAST)));
            Drag(*page, IDC_CAM_BRIGHTNESS, 200);
            Click(*page, IDC_CAM_SEND);
            Click(*page, IDC_CAM_DEFAULT);
            Click(*page, IDC_CAM_APPLY);
        }
        EXPECT_TRUE(site.sent.empty());
        // Emptied so that a send caused by one load is not also blamed on those after it.
        site.sent.clear();
    }
}

TEST_F(CameraPageTest, LostVideoDisablesThePageUntilTheNextFrame) {
    auto page = Make(CameraPageMode::Send);
    // The first call returns true, so a new page takes video as present. The return value tells
    // the caller whether a refresh is due, and the controls are checked only after
    // WM_CFG_REFRESH_CAMERA has been handled.
    EXPECT_TRUE(page->SetVideoPresent(false));
    EXPECT_FALSE(page->SetVideoPresent(false)) << "only a change asks for a refresh";
    ::SendMessageW(page->Hwnd(), WM_CFG_REFRESH_CAMERA, 0, 0);
    EXPECT_FALSE(::IsWindowEnabled(page->Item(IDC_CAM_CONTRAST)));
    EXPECT_FALSE(::IsWindowEnabled(page->Item(IDC_CAM_DEFAULT)));
    EXPECT_TRUE(page->SetVideoPresent(true));
    ::SendMessageW(page->Hwnd(), WM_CFG_REFRESH_CAMERA, 0, 0);
    EXPECT_TRUE(::IsWindowEnabled(page->Item(IDC_CAM_CONTRAST)));
}

TEST(RemoteConfigDialog, ServerModeLoadsThePagesAndLetsGoOfTheServerAtTheEnd) {
    FakeSite site;
    site.Image(10, 20, 30, 40);
    // The guard query is left unanswered on purpose. The camera right still counts, since guard
    // words nobody wrote to are untouched.
    site.answers[InfoCode::UserRights] = {0x00, 0x02, 0, 0};  // 0x200: the camera right
    CRemoteCfgDlg dialog(site);
    bool checked = false;
    // This step posts no WM_CLOSE: Open returns only because CloseForLinkEnd, called from another
    // thread, ends the modal run. Should that fail, the test would hang rather than report a
    // failure.
    WhileModal step([&] {
        HWND open = OpenDialog();
        if (!open) return false;
        EXPECT_TRUE(dialog.IsOpen());
        EXPECT_EQ(TextOf(open), L"[IDS_LIVE_REMOTE_CONFIG]");
        EXPECT_EQ(TabCount(open), 3);
        HWND camera = PageWith(open, IDC_CAM_CONTRAST);
        EXPECT_TRUE(camera && ::IsWindowVisible(camera));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(camera, IDC_CAM_CONTRAST)));
        EXPECT_EQ(TextOf(::GetDlgItem(camera, IDC_CAM_SATURATION_VALUE)), L"30");
        // A status report without a status page is dropped.
        ServerStatusBlock report{0, 0, 0, 2, 2};
        dialog.OnRemoteConfigData({{}, 0, report.data()});
        // The stream's end closes it.
        std::thread([&] { dialog.CloseForLinkEnd(); }).join();
        checked = true;
        return true;
    });
    dialog.Open(kServerModeDialog);
    // Without this flag the test could pass with none of the step's checks having run.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dialog.IsOpen());
    // The rights and their guard are asked for before the camera's values. Only the first three
    // queries are compared, as the other pages add their own.
    EXPECT_EQ((std::vector<InfoCode>(site.queried.begin(), site.queried.begin() + 3)),
              (std::vector<InfoCode>{InfoCode::UserRights, InfoCode::RightsGuard, InfoCode::CameraImage}));
    ASSERT_EQ(site.Sends(InfoCode::ReleaseRemoteConfig), 1);
    // Letting go of the server must be the last send of all, after anything the pages send as they
    // close.
    EXPECT_EQ(site.sent.back().bytes, std::vector<uint8_t>(8, 0));
}

// The recording tree's camera boxes: 1 unticked, 2 ticked, negative when greyed.
std::vector<int> Boxes(HWND page) {
    HWND tree = ::GetDlgItem(page, IDC_RECORD_TREE);
    std::vector<int> boxes;
    for (HTREEITEM item = TreeView_GetChild(tree, TreeView_GetRoot(tree)); item;
         item = TreeView_GetNextSibling(tree, item)) {
        // The image number of a tree item's box is held in bits 12 to 15 of its state, hence the
        // shift by 12. The cut state is how the greyed boxes are told apart.
        const UINT state = TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK | TVIS_CUT);
        const int box = static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
        // A ticked box that is greyed gives -2, so one number carries both facts.
        boxes.push_back(state & TVIS_CUT ? -box : box);
    }
    return boxes;
}

TEST(RemoteConfigDialog, ServerModeLoadsRecordingAndIOAndFollowsTheServersReports) {
    for (const bool maskAnswered : {true, false}) {
        SCOPED_TRACE(maskAnswered ? "mask read" : "mask unanswered");
        FakeSite site;
        site.Image(10, 20, 30, 40);
        // The bytes make 0x180, which is 0x80 for starting and 0x100 for stopping. Neither
        // schedule bit is included, so the schedule box must come up disabled.
        site.answers[InfoCode::UserRights] = {0x80, 0x01, 0, 0};  // start and stop recording and monitoring
        // The mask starts at byte 4. Its 0x02 is camera 1, so Gate loads unticked and Yard ticked.
        if (maskAnswered) site.answers[InfoCode::RecordMask] = {1, 0, 0, 0, 0x02, 0, 0, 0};
        site.answers[InfoCode::Monitor] = {1, 0, 0, 0, 0, 0, 0, 0};
        site.cameras = {{0, L"Gate"}, {1, L"Yard"}};
        site.enables = {.recording = 1, .monitoring = 1, .schedule = 1};
        CRemoteCfgDlg dialog(site);
        int stage = 0;
        std::vector<int> loaded, reported;
        // Each flag starts at the opposite of what is expected below, so a step that never ran
        // cannot pass.
        bool monitorLoaded = false, monitorEnabled = false, scheduleEnabled = true, monitorReported = true;
        WhileModal step([&] {
            HWND open = OpenDialog();
            HWND record = open ? PageWith(open, IDC_RECORD_TREE) : nullptr;
            HWND io = open ? PageWith(open, IDC_IO_PAGE_SCHEDULE) : nullptr;
            if (!record || !io) return false;
            // Every tick that finds both pages advances one stage: the first reads what was loaded
            // and sends the reports, the second reads what the reports changed.
            switch (stage++) {
                case 0:
                    loaded = Boxes(record);
                    monitorLoaded = ::IsDlgButtonChecked(io, IDC_IO_PAGE_MONITOR) == BST_CHECKED;
                    monitorEnabled = ::IsWindowEnabled(::GetDlgItem(io, IDC_IO_PAGE_MONITOR));
                    // No schedule right: its box may not change.
                    scheduleEnabled = ::IsWindowEnabled(::GetDlgItem(io, IDC_IO_PAGE_SCHEDULE));
                    // From the library's thread: camera 0 records, monitoring stops.
                    std::thread([&] {
                        // The report carries the whole mask, not a change to it: 0x1 ticks camera
                        // 0 and also unticks camera 1.
                        dialog.OnServerStateReport(
                            {.kind = io::ServerStateReport::Kind::Recording, .cameras0to31 = 0x1, .enable = 1});
                        dialog.OnServerStateReport(
                            {.kind = io::ServerStateReport::Kind::Monitoring, .active = false, .enable = 1});
                    }).join();
                    // Returning lets the dialog's message loop run before the next tick, so the
                    // reports are taken in by the time the boxes are read again.
                    return false;
                default:
                    reported = Boxes(record);
                    monitorReported = ::IsDlgButtonChecked(io, IDC_IO_PAGE_MONITOR) == BST_CHECKED;
                    ::PostMessageW(open, WM_CLOSE, 0, 0);
                    return true;
            }
        });
        dialog.Open(kServerModeDialog);
        // An unread mask shows every box greyed: the page sends nothing it did not read.
        EXPECT_EQ(loaded, maskAnswered ? (std::vector<int>{1, 2}) : (std::vector<int>{-2, -2}));
        EXPECT_TRUE(monitorLoaded);
        EXPECT_TRUE(monitorEnabled);
        EXPECT_FALSE(scheduleEnabled);
        // The same result is expected in both passes. After an unread mask, the report supplies
        // the state that was lacking and the boxes lose their grey.
        EXPECT_EQ(reported, (std::vector<int>{2, 1}));
        EXPECT_FALSE(monitorReported);
    }
    // Without an open dialog a report reaches nothing.
    FakeSite site;
    CRemoteCfgDlg closed(site);
    closed.OnServerStateReport({.kind = io::ServerStateReport::Kind::Schedule, .active = true, .enable = 1});
}

TEST(RemoteConfigDialog, UnansweredRightsAndChangedGuardsGrantNothing) {
    for (const bool guardChanged : {false, true}) {
        FakeSite site;
        site.Image(10, 20, 30, 40);
        // The first pass answers neither query. The second grants every right but has 0 in the
        // second guard word, which voids them all. The camera's values are readable in both, so
        // only the rights can disable the slider.
        if (guardChanged) {
            site.answers[InfoCode::UserRights] = {0xFF, 0xFF, 0xFF, 0xFF};
            site.answers[InfoCode::RightsGuard] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
        }
        CRemoteCfgDlg dialog(site);
        WhileModal step([&] {
            HWND open = OpenDialog();
            if (!open) return false;
            HWND camera = PageWith(open, IDC_CAM_CONTRAST);
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(camera, IDC_CAM_CONTRAST))) << guardChanged;
            ::PostMessageW(open, WM_CLOSE, 0, 0);
            return true;
        });
        dialog.Open(kServerModeDialog);
    }
}

TEST(RemoteConfigDialog, DeviceModeWithTheCameraUnreadSendsNoValuesAtItsEnd) {
    FakeSite site;
    site.device = true;
    CRemoteCfgDlg dialog(site);
    WhileModal step([&] {
        HWND open = OpenDialog();
        if (!open) return false;
        ::PostMessageW(open, WM_CLOSE, 0, 0);
        return true;
    });
    dialog.Open(kDeviceModeDialog);
    // Device mode normally puts the kept values back when the camera page ends. Here the image
    // query went unanswered, so there is nothing to put back and zeros must not go out instead.
    EXPECT_EQ(site.Sends(InfoCode::SetCameraImage), 0);
}

TEST(RemoteConfigDialog, DestroyedFromOutsideItsPagesSendBeforeItReturns) {
    FakeSite site;
    site.Image(10, 20, 30, 40);
    site.device = true;
    CRemoteCfgDlg dialog(site);
    bool sentAtOnce = false;
    WhileModal step([&] {
        if (!OpenDialog()) return false;
        dialog.Destroy();  // as the control's close does, before its link goes
        // Checked inside the step, right after Destroy returns. A count taken after Open could not
        // tell a send made during Destroy from one made later, when the link might already be
        // gone.
        sentAtOnce = site.Sends(InfoCode::SetCameraImage) == 1 && !dialog.IsOpen();
        return true;
    });
    dialog.Open(kDeviceModeDialog);
    EXPECT_TRUE(sentAtOnce);
    EXPECT_FALSE(dialog.IsWindow());
}

TEST(RemoteConfigDialog, AClosingControlOrOneWithoutItsWindowOpensNothing) {
    for (const bool closing : {true, false}) {
        FakeSite site;
        site.closing = closing;
        // The second pass takes the owner window away. The handle is set to null so that
        // ControlWindow reports none and the fake's destructor has nothing left to destroy.
        if (!closing) {
            ::DestroyWindow(site.owner);
            site.owner = nullptr;
        }
        CRemoteCfgDlg dialog(site);
        dialog.Open(kServerModeDialog);  // returns at once: no modal run
        // Not even the rights are asked for, and no release is sent although this is server mode.
        // No WhileModal is set up, so a dialog that did open would have nothing to close it.
        EXPECT_TRUE(site.queried.empty()) << closing;
        EXPECT_TRUE(site.sent.empty()) << closing;
    }
}

TEST(RemoteConfigDialog, DeviceModeFollowsTheServersStatusReports) {
    FakeSite site;
    site.device = true;
    site.fixSize = true;
    site.Image(10, 20, 30, 40);
    site.answers[InfoCode::RecordPage] = {0, 0, 0, 0, 2, 0, 0, 0};
    CRemoteCfgDlg dialog(site);
    int stage = 0;
    std::wstring before, after;
    WhileModal step([&] {
        HWND open = OpenDialog();
        HWND status = open ? PageWith(open, IDC_STATUS_TREE) : nullptr;
        if (!status) return false;
        HWND tree = ::GetDlgItem(status, IDC_STATUS_TREE);
        // Reads the first line under the tree's root, the HubDeskV2 one. It queries the control
        // anew on each call, because the text changes between the two stages.
        auto firstLine = [&] {
            wchar_t text[64] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            item.hItem = TreeView_GetChild(tree, TreeView_GetRoot(tree));
            TreeView_GetItem(tree, &item);
            return std::wstring(text);
        };
        switch (stage++) {
            case 0: {
                before = firstLine();
                // From the library's thread: the station link comes up; FixSize keeps the dialog open.
                ServerStatusBlock report{0, 0, 0, 2, 0};
                // This thread waits in join and handles no messages meanwhile, so none of these
                // calls may wait for the dialog's thread, or both would hang. The report is also a
                // local that ends with this step, so whatever the dialog shows later must have
                // been copied during the call.
                std::thread([&] {
                    dialog.OnRemoteConfigData({{}, 0, report.data()});
                    dialog.CloseForLinkEnd();
                    uint8_t change[20] = {};
                    // The word starts at byte 16, low byte first, so it reads as 7. Kind 1 passes
                    // it to PostServerChange, while the same data under kind 5 must be ignored:
                    // the list checked below holds a single 7.
                    change[16] = 7;
                    dialog.OnRemoteConfigData({{}, 1, change});
                    dialog.OnRemoteConfigData({{}, 5, change});
                }).join();
                return false;
            }
            default:
                after = firstLine();
                ::PostMessageW(open, WM_CLOSE, 0, 0);
                return true;
        }
    });
    dialog.Open(kDeviceModeDialog);
    EXPECT_EQ(before, L"HubDeskV2 [IDS_VS_DISCONNECT]");
    EXPECT_EQ(after, L"HubDeskV2 [IDS_VS_CONNECTED]");
    EXPECT_EQ(site.serverChanges, std::vector<uint32_t>{7});
    EXPECT_EQ(site.commands, std::vector<InfoCode>{InfoCode::PageQuery16});
    // Only server mode lets go of the server at its end, so device mode sends no release.
    EXPECT_EQ(site.Sends(InfoCode::ReleaseRemoteConfig), 0);
    EXPECT_EQ(site.Sends(InfoCode::SetCameraImage), 1) << "the kept values, at the camera page's end";
}

}  // namespace
}  // namespace config
