// The recording page and the I/O monitoring and schedule page, hosted in a plain window as the
// remote-configuration dialog hosts them: what the tree lists, which boxes and buttons the rights
// and the server's flags leave usable, what Send sends, and how the server's reports refresh them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/quiet_site.h"
#include "config/config_messages.h"
#include "config/io_page.h"
#include "config/record_page.h"
#include "record_pages_ids.h"
#include "win/handle.h"

namespace config {
namespace {

using streamclient::InfoCode;

struct Sent {
    InfoCode code;
    std::vector<uint8_t> bytes;
};

// The control as the pages see it.
class FakeSite final : public config::QuietConfigSite {
  public:
    FakeSite() {
        images_.Reset(::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 21, 0));
        HDC screen = ::GetDC(nullptr);
        for (int i = 0; i < 21; ++i) {
            win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, 16, 16));
            HDC dc = ::CreateCompatibleDC(screen);
            HGDIOBJ old = ::SelectObject(dc, bitmap.Get());
            RECT all{0, 0, 16, 16};
            win::UniqueBrush mask(::CreateSolidBrush(RGB(255, 0, 255)));
            ::FillRect(dc, &all, mask.Get());
            RECT body = i == 20 ? RECT{2, 1, 14, 15} : RECT{1, 4, 12, 12};  // a server, or a camera
            win::UniqueBrush fill(::CreateSolidBrush(i == 20 ? RGB(160, 160, 160) : RGB(40, 80, 160)));
            ::FillRect(dc, &body, fill.Get());
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
            ::ImageList_AddMasked(images_.Get(), bitmap.Get(), RGB(255, 0, 255));
        }
        ::ReleaseDC(nullptr, screen);
    }

    win::DialogLook Look() override {
        return {.text = [this](std::wstring_view key) { return Text(key); }};
    }
    std::wstring Text(std::wstring_view key) override {
        static const std::map<std::wstring_view, std::wstring> kEnglish = {
            {L"IDS_LIVE_SEND", L"Send"},
            {L"IDS_LIVE_CHECK_ALL", L"Check All"},
            {L"IDS_LIVE_CLEAR_ALL", L"Clear All"},
            {L"IDS_MV_CLOSE", L"Close"},
            {L"IDS_LIVE_ENABLE_IO_MONITOR", L"Enable I/O Monitoring"},
            {L"IDS_LIVE_ENABLE_SCHEDULE", L"Enable Schedule"},
        };
        auto it = kEnglish.find(key);
        return it != kEnglish.end() ? it->second : std::wstring(key);
    }
    int ShowMessage(HWND, std::wstring_view key, UINT type) override {
        messages.emplace_back(key);
        messageTypes.push_back(type);
        return IDOK;
    }
    bool SendBlock(InfoCode code, void* block) override {
        const size_t size = code == InfoCode::SetRecordMask ? 8 : 1;
        const auto* p = static_cast<const uint8_t*>(block);
        sent.push_back({code, std::vector<uint8_t>(p, p + size)});
        return accepts;
    }
    bool Query(InfoCode, void*) override { return false; }
    std::wstring HostText() override { return L"192.168.1.20"; }
    int32_t CurrentCamera() override { return 0; }
    HIMAGELIST SmallImages() override { return images_.Get(); }
    int32_t DisplayMode() override { return 0; }
    std::vector<ServerCamera> ServerCameras() override { return cameras; }

    std::vector<ServerCamera> cameras;
    bool accepts = true;
    std::vector<Sent> sent;
    std::vector<std::wstring> messages;
    std::vector<UINT> messageTypes;

  private:
    win::Unique<win::HandleTraits<HIMAGELIST, ::ImageList_Destroy>> images_;
};

// A plain window that holds a page, as the dialog's tab control does.
struct Host {
    HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
                                  440, 320, nullptr, nullptr, nullptr, nullptr);
    ~Host() { ::DestroyWindow(hwnd); }
};

void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
}

void Press(HWND page, int id) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

bool Enabled(HWND page, int id) {
    return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE;
}

// One camera item of the tree as shown.
struct Shown {
    std::wstring name;
    LPARAM data;
    int box;
    bool greyed;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> CamerasShown(HWND page) {
    HWND tree = ::GetDlgItem(page, IDC_RECORD_TREE);
    std::vector<Shown> shown;
    const HTREEITEM root = TreeView_GetRoot(tree);
    for (HTREEITEM item = TreeView_GetChild(tree, root); item; item = TreeView_GetNextSibling(tree, item)) {
        wchar_t text[64] = {};
        TVITEMW data{};
        data.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        data.stateMask = TVIS_STATEIMAGEMASK | TVIS_CUT;
        data.hItem = item;
        data.pszText = text;
        data.cchTextMax = 64;
        TreeView_GetItem(tree, &data);
        shown.push_back({text, data.lParam, static_cast<int>((data.state & TVIS_STATEIMAGEMASK) >> 12),
                         (data.state & TVIS_CUT) != 0});
    }
    return shown;
}

uint32_t MaskSent(const Sent& s) {
    uint32_t mask = 0;
    std::memcpy(&mask, s.bytes.data() + 4, 4);
    return mask;
}

class RecordPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site.cameras = {{0, L"Entrance"}, {1, L"Yard"}, {3, L"Hall"}};  // entry 2 is not valid
    }
    // The page as the dialog loads it: mask, enable flag and rights, then shown.
    HWND Open(uint32_t mask, bool mayStart, bool mayStop, int32_t enable = 1) {
        page.SetMask(mask, 0);
        page.SetEnable(enable);
        page.SetRights(mayStart, mayStop);
        EXPECT_TRUE(page.Create(host.hwnd));
        ::SetWindowPos(page.Hwnd(), nullptr, 0, 0, 420, 280, SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
        return page.Hwnd();
    }

    FakeSite site;
    Host host;
    CRecordCfgDlg page{site};
};

TEST_F(RecordPageTest, TheTreeListsTheValidCamerasUnderTheServerTickedAsTheyRecord) {
    HWND p = Open(0x9, true, true);  // cameras 0 and 3 record
    HWND tree = ::GetDlgItem(p, IDC_RECORD_TREE);
    wchar_t text[64] = {};
    TVITEMW root{};
    root.mask = TVIF_TEXT | TVIF_STATE | TVIF_IMAGE;
    root.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
    root.hItem = TreeView_GetRoot(tree);
    root.pszText = text;
    root.cchTextMax = 64;
    ASSERT_TRUE(TreeView_GetItem(tree, &root));
    EXPECT_STREQ(text, L"192.168.1.20");
    EXPECT_EQ(root.iImage, 20);
    EXPECT_EQ(root.state & TVIS_STATEIMAGEMASK, 0u);  // no box
    EXPECT_NE(root.state & TVIS_EXPANDED, 0u);
    EXPECT_EQ(CamerasShown(p),
              (std::vector<Shown>{
                  {L"Entrance", 0, kChecked, false}, {L"Yard", 1, kUnchecked, false}, {L"Hall", 3, kChecked, false}}));
    EXPECT_TRUE(Enabled(p, IDC_RECORD_SEND) && Enabled(p, IDC_RECORD_CHECK_ALL) && Enabled(p, IDC_RECORD_CLEAR_ALL));
}

TEST_F(RecordPageTest, WithoutCamerasOnlyTheServerIsShownAndNothingCanBeSent) {
    site.cameras.clear();
    HWND p = Open(0x9, true, true);
    EXPECT_TRUE(CamerasShown(p).empty());
    EXPECT_FALSE(Enabled(p, IDC_RECORD_SEND) || Enabled(p, IDC_RECORD_CHECK_ALL) || Enabled(p, IDC_RECORD_CLEAR_ALL));
}

TEST(RecordRules, TheRightsDecideWhichBoxesAreGreyed) {
    struct Case {
        RecordRights rights;
        bool checkedGreyed, uncheckedGreyed;
    };
    const Case cases[] = {
        {{true, true, true}, false, false}, {{true, false, true}, true, false},  // a recording camera can't be stopped
        {{false, true, true}, false, true},                                      // nor a stopped one started
        {{false, false, true}, true, true},                                      // no right at all
        {{true, true, false}, true, true},  // the server does not let recording be switched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGreyed(c.rights, true), c.checkedGreyed) << &c - cases;
        EXPECT_EQ(IsGreyed(c.rights, false), c.uncheckedGreyed) << &c - cases;
        // A click toggles exactly the boxes that are not greyed, and never the server's item.
        EXPECT_EQ(TreeClickResult(c.rights, true, true), 1);
        EXPECT_EQ(TreeClickResult(c.rights, true, false), CanSwitch(c.rights) ? 0 : 1);
        EXPECT_EQ(TreeClickResult(c.rights, false, false), 1);
    }
}

TEST_F(RecordPageTest, WithTheStartRightOnlyRecordingCamerasStayAndCheckAllAddsTheOthers) {
    HWND p = Open(0x1, true, false);
    EXPECT_EQ(CamerasShown(p),
              (std::vector<Shown>{
                  {L"Entrance", 0, kChecked, true}, {L"Yard", 1, kUnchecked, false}, {L"Hall", 3, kUnchecked, false}}));
    EXPECT_TRUE(Enabled(p, IDC_RECORD_SEND));
    EXPECT_TRUE(Enabled(p, IDC_RECORD_CHECK_ALL));
    EXPECT_FALSE(Enabled(p, IDC_RECORD_CLEAR_ALL));

    Press(p, IDC_RECORD_CHECK_ALL);
    EXPECT_TRUE(site.sent.empty());  // only Send sends
    Press(p, IDC_RECORD_SEND);
    ASSERT_EQ(site.sent.size(), 1u);
    EXPECT_EQ(site.sent[0].code, InfoCode::SetRecordMask);
    EXPECT_EQ(site.sent[0].bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0xB, 0, 0, 0}));
    // Now that they record, they can't be stopped from here either.
    EXPECT_EQ(CamerasShown(p),
              (std::vector<Shown>{
                  {L"Entrance", 0, kChecked, true}, {L"Yard", 1, kChecked, true}, {L"Hall", 3, kChecked, true}}));
    EXPECT_FALSE(Enabled(p, IDC_RECORD_SEND));
}

TEST_F(RecordPageTest, WithTheServersEnableAtZeroEveryBoxIsGreyedAndClicksChangeNothing) {
    HWND p = Open(0x2, true, true, 0);
    for (const Shown& s : CamerasShown(p))
        EXPECT_TRUE(s.greyed) << &s;
    EXPECT_FALSE(Enabled(p, IDC_RECORD_SEND) || Enabled(p, IDC_RECORD_CHECK_ALL) || Enabled(p, IDC_RECORD_CLEAR_ALL));

    // A real click on Yard's box.
    HWND tree = ::GetDlgItem(p, IDC_RECORD_TREE);
    HTREEITEM yard = TreeView_GetNextSibling(tree, TreeView_GetChild(tree, TreeView_GetRoot(tree)));
    RECT r{};
    TreeView_GetItemRect(tree, yard, &r, TRUE);
    POINT box{r.left - 16 - 8, (r.top + r.bottom) / 2};  // the state image lies left of the picture
    const auto clickBox = [&] {
        POINT screen = box;
        ::ClientToScreen(tree, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
        ::PostMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
        Pump();
    };
    TVHITTESTINFO hit{box};
    ASSERT_EQ(TreeView_HitTest(tree, &hit), yard);
    ASSERT_NE(hit.flags & TVHT_ONITEMSTATEICON, 0u);
    clickBox();
    EXPECT_EQ(CamerasShown(p)[1].box, kChecked);

    // The server allows switching again: the same click ticks the box.
    page.TakeReport(0x0, 0, 1);
    Pump();
    EXPECT_EQ(CamerasShown(p)[1].box, kUnchecked);
    clickBox();
    EXPECT_EQ(CamerasShown(p)[1].box, kChecked);
}

TEST_F(RecordPageTest, AReportRefillsTheTreeFromTheServersMask) {
    HWND p = Open(0x0, true, true);
    page.TakeReport(0x8, 0, 1);
    EXPECT_EQ(CamerasShown(p)[2].box, kUnchecked);  // not before the refresh arrives
    Pump();
    EXPECT_EQ(CamerasShown(p)[2].box, kChecked);
    EXPECT_EQ(CamerasShown(p)[0].box, kUnchecked);
}

TEST_F(RecordPageTest, ACameraAbove31KeepsItsBitOnThePageButTheBlockCarriesTheFirst32) {
    site.cameras = {{1, L"One"}, {40, L"Forty"}};
    HWND p = Open(0x0, true, true);
    page.TakeReport(0x2, 1u << 8, 1);  // camera 40 is bit 8 of word 1
    Pump();
    EXPECT_EQ(CamerasShown(p)[1].box, kChecked);
    Press(p, IDC_RECORD_SEND);
    ASSERT_EQ(site.sent.size(), 1u);
    EXPECT_EQ(MaskSent(site.sent[0]), 0x2u);
    EXPECT_EQ(page.Mask(), (CameraMask{0x2, 1u << 8, 0, 0}));
}

TEST_F(RecordPageTest, AMaskThatWasNotReadIsNeverSent) {
    page.SetRights(true, true);
    page.SetMaskUnread();
    ASSERT_TRUE(page.Create(host.hwnd));
    HWND p = page.Hwnd();
    for (const Shown& s : CamerasShown(p))
        EXPECT_TRUE(s.greyed);
    EXPECT_FALSE(Enabled(p, IDC_RECORD_SEND));
    Press(p, IDC_RECORD_SEND);
    EXPECT_TRUE(site.sent.empty());

    // A report brings the server's mask.
    page.TakeReport(0x1, 0, 1);
    Pump();
    EXPECT_TRUE(Enabled(p, IDC_RECORD_SEND));
    Press(p, IDC_RECORD_SEND);
    ASSERT_EQ(site.sent.size(), 1u);
    EXPECT_EQ(MaskSent(site.sent[0]), 0x1u);
}

TEST_F(RecordPageTest, ARefusedSendIsReportedAsAFullDiskAndEnterOrEscapeLeaveThePage) {
    site.accepts = false;
    HWND p = Open(0x1, true, true);
    Press(p, IDC_RECORD_CLEAR_ALL);
    Press(p, IDC_RECORD_SEND);
    EXPECT_EQ(site.messages, std::vector<std::wstring>{L"IDS_VS_HDD_FULL"});
    EXPECT_EQ(site.messageTypes, std::vector<UINT>{MB_OK});
    EXPECT_EQ(page.Mask()[0], 0u);  // the boxes stay as the user set them
    Press(p, IDOK);
    Press(p, IDCANCEL);
    EXPECT_TRUE(page.IsWindow());
    EXPECT_EQ(site.sent.size(), 1u);
}

// ---- The I/O monitoring and schedule page ----

TEST(IOPageRules, EachSwitchMayGoOnlyTheWayARightAllows) {
    struct Case {
        int32_t row;
        bool start, stop;
        bool whenUnchecked, whenChecked;
    };
    const Case cases[] = {
        {0, true, true, false, false}, {1, false, false, false, false}, {1, true, true, true, true},
        {5, true, false, true, false}, {1, false, true, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwitchEnabled(c.row, c.start, c.stop, false), c.whenUnchecked) << &c - cases;
        EXPECT_EQ(SwitchEnabled(c.row, c.start, c.stop, true), c.whenChecked) << &c - cases;
    }
}

class IOPageTest : public ::testing::Test {
  protected:
    HWND Open() {
        EXPECT_TRUE(page.Create(host.hwnd));
        ::SetWindowPos(page.Hwnd(), nullptr, 0, 0, 420, 280, SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
        return page.Hwnd();
    }
    static bool Ticked(HWND p, int id) { return ::IsDlgButtonChecked(p, id) == BST_CHECKED; }

    FakeSite site;
    Host host;
    CIOCfgDlg page{site};
};

TEST_F(IOPageTest, TheBoxesShowTheServersStateAndSendOneOrTwo) {
    page.SetMonitorState(1);
    page.SetScheduleState(0);
    page.SetCaps(true, true, true, true);
    page.SetMonitorRowEnable(1);
    page.SetScheduleRowEnable(1);
    HWND p = Open();
    EXPECT_TRUE(Ticked(p, IDC_IO_PAGE_MONITOR));
    EXPECT_FALSE(Ticked(p, IDC_IO_PAGE_SCHEDULE));
    for (int id : {IDC_IO_PAGE_MONITOR, IDC_IO_PAGE_MONITOR_SEND, IDC_IO_PAGE_SCHEDULE, IDC_IO_PAGE_SCHEDULE_SEND})
        EXPECT_TRUE(Enabled(p, id)) << id;

    ::CheckDlgButton(p, IDC_IO_PAGE_MONITOR, BST_UNCHECKED);
    Press(p, IDC_IO_PAGE_MONITOR_SEND);
    ::CheckDlgButton(p, IDC_IO_PAGE_SCHEDULE, BST_CHECKED);
    Press(p, IDC_IO_PAGE_SCHEDULE_SEND);
    ASSERT_EQ(site.sent.size(), 2u);
    EXPECT_EQ(site.sent[0].code, InfoCode::SetMonitor);
    EXPECT_EQ(site.sent[0].bytes, std::vector<uint8_t>{2});
    EXPECT_EQ(site.sent[1].code, InfoCode::SetSchedule);
    EXPECT_EQ(site.sent[1].bytes, std::vector<uint8_t>{1});
    EXPECT_FALSE(page.MonitorOn());
    EXPECT_TRUE(page.ScheduleOn());
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(IOPageTest, WithoutTheServersRowFlagOrARightTheRowIsDisabledAndReportsChangeIt) {
    page.SetCaps(true, false, false, false);  // may start monitoring only
    page.SetMonitorRowEnable(0);
    page.SetScheduleRowEnable(1);
    HWND p = Open();
    EXPECT_FALSE(Enabled(p, IDC_IO_PAGE_MONITOR) || Enabled(p, IDC_IO_PAGE_MONITOR_SEND));
    EXPECT_FALSE(Enabled(p, IDC_IO_PAGE_SCHEDULE) || Enabled(p, IDC_IO_PAGE_SCHEDULE_SEND));

    page.TakeMonitorReport(false, 1);
    Pump();
    EXPECT_TRUE(Enabled(p, IDC_IO_PAGE_MONITOR) && Enabled(p, IDC_IO_PAGE_MONITOR_SEND));
    // Once monitoring runs, this user can't stop it.
    page.TakeMonitorReport(true, 1);
    Pump();
    EXPECT_TRUE(Ticked(p, IDC_IO_PAGE_MONITOR));
    EXPECT_FALSE(Enabled(p, IDC_IO_PAGE_MONITOR) || Enabled(p, IDC_IO_PAGE_MONITOR_SEND));

    page.SetCaps(true, false, true, true);
    page.TakeScheduleReport(true, 1);
    Pump();
    EXPECT_TRUE(Ticked(p, IDC_IO_PAGE_SCHEDULE));
    EXPECT_TRUE(Enabled(p, IDC_IO_PAGE_SCHEDULE_SEND));
}

TEST_F(IOPageTest, RefusedChangesAreReportedAndARefusedStartLeavesMonitoringOff) {
    site.accepts = false;
    page.SetCaps(true, true, true, true);
    page.SetMonitorRowEnable(1);
    page.SetScheduleRowEnable(1);
    HWND p = Open();
    ::CheckDlgButton(p, IDC_IO_PAGE_MONITOR, BST_CHECKED);
    Press(p, IDC_IO_PAGE_MONITOR_SEND);
    EXPECT_FALSE(page.MonitorOn());
    EXPECT_TRUE(Ticked(p, IDC_IO_PAGE_MONITOR));  // until the next refresh
    ::CheckDlgButton(p, IDC_IO_PAGE_MONITOR, BST_UNCHECKED);
    Press(p, IDC_IO_PAGE_MONITOR_SEND);   // a refused stop is not reported
    Press(p, IDC_IO_PAGE_SCHEDULE_SEND);  // a refused schedule change is, start or stop
    EXPECT_EQ(site.messages, (std::vector<std::wstring>{L"IDS_VS_HDD_FULL", L"IDS_VS_CANT_START_SCHEDULE"}));
    EXPECT_EQ(site.messageTypes, (std::vector<UINT>{MB_ICONINFORMATION, MB_ICONINFORMATION}));
    EXPECT_EQ(site.sent.size(), 3u);
    Press(p, IDCANCEL);
    EXPECT_TRUE(page.IsWindow());
}

}  // namespace
}  // namespace config
