// The server PTZ setup's page and preset dialog over small dome files: what the files give the
// page's lists, and what the page and the dialog write into the records and the settings block.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ptz/preset_dialog.h"
#include "ptz/setup_ini.h"
#include "ptz/setup_page.h"
#include "ptz_setup_ids.h"
#include "win/text.h"

namespace {

namespace fs = std::filesystem;
using streamclient::PTZCameraSetup;
using streamclient::PTZSettingsBlock;

// The count stands in No and the entries are numbered from 1. This section gives the rates 4800
// and 9600.
constexpr char kBaudFour[] = "[BAUD RATE]\nNo=2\nBAUD 1=4800\nBAUD 2=9600\n";
// The remaining sections of a complete dome file: three speeds, two addresses, parity code 3 (odd)
// and a preset count of 8. Joined to kBaudFour it loads without a gap.
constexpr char kRest[] =
    "[Is SUPPLE]\nPT SPEED=1\n[REMOTE PT SPEED]\nSpeed No=3\n[ADDR]\nNo=2\nAddr String 1=9\nAddr String 2=17\n"
    "[PARITY]\nNo=3\n[PRESET]\nNo=8\n";

// A PTZ folder of its own, with its dome list and dome files.
class DomeFolder {
  public:
    // The process id and the counter keep folders apart, both between test processes running at
    // once and between tests of one process. The second folder of process 1234 ends in "-1234-2".
    DomeFolder() {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        root_ = fs::path(temp) /
                (L"ombrix-ptz-setup-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count_));
        fs::create_directories(root_ / L"PTZSetup_new");
    }
    ~DomeFolder() {
        // The overload with an error code is used so that a file that can't be removed does not
        // throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void Write(const wchar_t* name, const std::string& text) {
        // Binary mode keeps the line ends as written. The temporary stream closes at the end of
        // the statement, so the file is complete when Write returns; an existing file of that name
        // is replaced.
        std::ofstream(root_ / L"PTZSetup_new" / name, std::ios::binary) << text;
    }
    // Gives the root, one level above PTZSetup_new, where the files are; the functions under test
    // take this root.
    std::wstring Path() const { return root_.wstring(); }

  private:
    static inline int count_ = 0;
    fs::path root_;
};

// Info.ini with these domes: short name, name, file.
std::string DomeList(const std::vector<std::array<const char*, 3>>& domes) {
    std::string text = "[DOME]\nNo=" + std::to_string(domes.size()) + "\n";
    for (size_t i = 0; i < domes.size(); ++i) {
        // Keys count from 1: the dome at index 0 becomes "Dome Name Short 1", "Dome Name 1" and
        // "Ini Name 1".
        const std::string n = std::to_string(i + 1);
        text += "Dome Name Short " + n + "=" + domes[i][0] + "\nDome Name " + n + "=" + domes[i][1] + "\nIni Name " +
                n + "=" + domes[i][2] + "\n";
    }
    return text;
}

TEST(DomeFiles, ListFollowsTheServerType) {
    DomeFolder folder;
    folder.Write(L"Info.ini", DomeList({{"PELCO-D", "Pelco-D", "PelcoD"},
                                        {"DMAX", "Dmax", "Dmax"},
                                        {"IPCAM_Other", "Other camera", "Other"},
                                        {"IPCAM_Korvane_VISCA", "IPCAM_Korvane_VISCA", "ViscaCamera"}}));
    using List = std::vector<std::wstring>;
    // Type 0 leaves out both entries whose short name starts with IPCAM_. Type 504 leaves out DMAX
    // as well, and type 506 brings back one of the two camera entries but not IPCAM_Other.
    EXPECT_EQ(ptz::ReadDomeList(folder.Path(), 0), (List{L"Pelco-D", L"Dmax"}));
    EXPECT_EQ(ptz::ReadDomeList(folder.Path(), 504), (List{L"Pelco-D"}));
    EXPECT_EQ(ptz::ReadDomeList(folder.Path(), 506), (List{L"Pelco-D", L"Dmax", L"IPCAM_Korvane_VISCA"}));
    // An empty folder name yields an empty list, not an error.
    EXPECT_TRUE(ptz::ReadDomeList(L"", 0).empty());
}

TEST(DomeFiles, TheLaterOfTwoEqualNamesCounts) {
    DomeFolder folder;
    // The two entries share the name that is looked up but point to different files. The rates
    // tell which one was read: First.ini has only 2400, Second.ini has 4800 and 9600.
    folder.Write(L"Info.ini", DomeList({{"A", "Same", "First"}, {"B", "Same", "Second"}}));
    folder.Write(L"First.ini", "[BAUD RATE]\nNo=1\nBAUD 1=2400\n");
    folder.Write(L"Second.ini", std::string(kBaudFour) + kRest);
    const auto dome = ptz::LoadDomeFile(folder.Path(), L"Same");
    ASSERT_TRUE(dome);
    EXPECT_EQ(dome->baudRates, (std::vector<std::wstring>{L"4800", L"9600"}));
    EXPECT_TRUE(dome->complete);
    EXPECT_EQ(dome->speedSteps, 3);
    // A one-character address is shown as it stands, a longer one with 0x before it: "9" gives
    // "Addr: 9" and "17" gives "Addr: 0x17".
    EXPECT_EQ(dome->addresses, (std::vector<std::wstring>{L"Addr: 9", L"Addr: 0x17"}));
    EXPECT_EQ(dome->presetCount, 8);
    // A name the list lacks gives no dome at all, which differs from a dome whose file is
    // incomplete.
    EXPECT_FALSE(ptz::LoadDomeFile(folder.Path(), L"Unknown"));
}

TEST(DomeFiles, CountsAndTextsAreBounded) {
    DomeFolder folder;
    folder.Write(L"Info.ini", DomeList({{"A", "Big", "Big"}}));
    // Each value breaks a bound: a negative count, counts far above the limits and an address text
    // of 13 characters.
    folder.Write(L"Big.ini", "[BAUD RATE]\nNo=-4\n[ADDR]\nNo=100000\nAddr String 1=1234567890123\n[PRESET]\nNo=9999\n");
    const auto dome = ptz::LoadDomeFile(folder.Path(), L"Big");
    ASSERT_TRUE(dome);
    EXPECT_TRUE(dome->baudRates.empty());
    // Asserted, because the next line reads the first element. The list is cut to the limit and
    // has that many entries although the file names only one address.
    ASSERT_EQ(dome->addresses.size(), static_cast<size_t>(ptz::kMaxDomeAddresses));
    // Nine characters of the address text are kept: 1234567890123 becomes 123456789.
    EXPECT_EQ(dome->addresses[0], L"Addr: 0x123456789");
    EXPECT_EQ(dome->presetCount, ptz::kMaxDomePresets);
}

TEST(DomeFiles, ParityCodes) {
    using P = ptz::ParityPosition;
    // The code in a dome file is not the position in the parity list: codes 1 and 2 both mean
    // none, and 3 means odd. A code without a meaning, such as 5, gives no value.
    EXPECT_EQ(ptz::ParityOfCode(0), P::Even);
    EXPECT_EQ(ptz::ParityOfCode(1), P::None);
    EXPECT_EQ(ptz::ParityOfCode(2), P::None);
    EXPECT_EQ(ptz::ParityOfCode(3), P::Odd);
    EXPECT_EQ(ptz::ParityOfCode(4), P::Space);
    EXPECT_FALSE(ptz::ParityOfCode(5));
}

// Only the preset word gets a readable text, which the default names "Preset 1" and so on are
// built from. Other keys come back unchanged.
std::wstring Texts(std::wstring_view key) {
    if (key == L"IDS_PTZ_PRESET") return L"Preset";
    return std::wstring(key);
}

// A top-level window for the page and the dialog to live in.
class SetupPageTest : public ::testing::Test, private ptz::SetupPageOwner {
  protected:
    void SetUp() override {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_);
        // The order counts: Visca has to stay third for the record without a dome. The last entry
        // shares Pelco-D's file and is listed only for the camera server type.
        folder.Write(L"Info.ini", DomeList({{"PELCO-D", "Pelco-D", "PelcoD"},
                                            {"PELCO-P", "Pelco-P", "PelcoP"},
                                            {"VISCA", "Visca", "Visca"},
                                            {"BROKEN", "Broken", "Broken"},
                                            {"IPCAM_Korvane_VISCA", "IPCAM_Korvane_VISCA", "PelcoD"}}));
        folder.Write(L"PelcoD.ini", std::string(kBaudFour) + kRest);
        folder.Write(L"PelcoP.ini",
                     "[BAUD RATE]\nNo=1\nBAUD 1=2400\n[Is SUPPLE]\nPT SPEED=1\n[REMOTE PT SPEED]\nSpeed No=5\n"
                     "[ADDR]\nNo=4\nAddr String 1=1\nAddr String 2=2\nAddr String 3=3\nAddr String 4=4\n"
                     "[PARITY]\nNo=0\n[PRESET]\nNo=64\n");
        // PT SPEED=0 means that the dome has no speed list.
        folder.Write(L"Visca.ini",
                     "[BAUD RATE]\nNo=1\nBAUD 1=38400\n[Is SUPPLE]\nPT SPEED=0\n[ADDR]\nNo=1\n"
                     "Addr String 1=1\n[PARITY]\nNo=1\n");
        // Three rates are announced but BAUD 2 is missing, so loading this file stops after 1200.
        folder.Write(L"Broken.ini",
                     "[BAUD RATE]\nNo=3\nBAUD 1=1200\nBAUD 3=4800\n[ADDR]\nNo=1\nAddr String 1=5\n"
                     "[PRESET]\nNo=99\n");
        // The owner, the texts and the folder are set before Create, so the page has them from the
        // moment its window exists.
        page.SetOwner(this);
        page.SetLookOf({.text = &Texts});
        page.SetPTZFolder(folder.Path());
        ASSERT_TRUE(page.Create(parent_));
    }
    void TearDown() override {
        // The page is ended before its parent window is destroyed. The parent is null if SetUp
        // failed to create it.
        page.End(IDCANCEL);
        if (parent_) ::DestroyWindow(parent_);
    }

    // The type must be set first, because ResetDomeList picks the domes by it.
    void Connect(int32_t serverType) {
        page.SetServerType(serverType);
        page.ResetDomeList();
    }
    HWND Item(int id) { return page.Item(id); }
    // Reads the entries from the combo box. If the count query fails it returns -1, the loop does
    // not run and the list is empty.
    std::vector<std::wstring> ListOf(int id) {
        std::vector<std::wstring> texts;
        const auto n = ::SendMessageW(Item(id), CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            wchar_t text[64] = {};
            ::SendMessageW(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }
    std::wstring Selected(int id) {
        const auto i = ::SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
        // No selection is CB_ERR, which is negative; the empty string returned here is how the
        // tests recognise it.
        if (i < 0) return {};
        wchar_t text[64] = {};
        ::SendMessageW(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The user's choice of the entry with this text.
    void Choose(int id, const wchar_t* text) {
        // Setting the selection by message makes a combo box send no CBN_SELCHANGE, so the
        // notification is sent by hand afterwards. Without it the page would not learn of the
        // choice. Starting at -1 searches the whole list.
        const auto i =
            ::SendMessageW(Item(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_GE(i, 0) << text;
        ::SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }
    // A record with a dome name and the enable flag; the rest is zero, including the camera number
    // and the serial settings.
    static PTZCameraSetup Record(const char* dome, int enabled = 1) {
        PTZCameraSetup setup{};
        setup.enabled = enabled;
        win::CopyAnsi(win::FromAnsi(std::string_view(dome)), setup.domeName);
        return setup;
    }
    // Compares bytes, so a change in a field that no control shows is found too.
    static bool Same(const PTZCameraSetup& a, const PTZCameraSetup& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    // Reads the control's own style bit, since the parent window is never shown and
    // IsWindowVisible would be false for every control.
    bool Visible(int id) { return (::GetWindowLongW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }

    DomeFolder folder;
    ptz::CSetupPTZ page;
    int saves = 0;
    int blocksSent = 0;

  private:
    void OnSave() override { ++saves; }
    // Counts the request and reports success, so the page's side of a refused block is not
    // exercised here.
    bool SendConfigBlock() override {
        ++blocksSent;
        return true;
    }
    win::ComPtr<IUnknown> KeepAlive() noexcept override { return {}; }
    HWND parent_ = nullptr;
};

TEST_F(SetupPageTest, ShowsACameraAndStoresWhatTheUserChose) {
    Connect(0);
    EXPECT_EQ(ListOf(IDC_PTZ_DOME), (std::vector<std::wstring>{L"Pelco-D", L"Pelco-P", L"Visca", L"Broken"}));
    PTZCameraSetup record = Record("Pelco-D");
    // Indexes count from 0 while speeds are shown from 1: address index 1 is "Addr: 0x17" and
    // speed index 2 is "3".
    record.addressIndex = 1;
    record.speedIndex = 2;
    record.serial = {0, 9600, 8, 0, 1, 0};
    // SetCameraSetup stores the record; ShowCameraSetup then makes the camera current and loads
    // its dome's lists.
    page.SetCameraSetup(1, record);
    page.ShowCameraSetup(1);
    EXPECT_EQ(Selected(IDC_PTZ_ADDRESS), L"Addr: 0x17");
    EXPECT_EQ(ListOf(IDC_PTZ_ADDRESS), (std::vector<std::wstring>{L"Addr: 9", L"Addr: 0x17"}));
    EXPECT_EQ(Selected(IDC_PTZ_BAUD), L"9600");
    EXPECT_EQ(Selected(IDC_PTZ_SPEED), L"3");
    EXPECT_TRUE(Enabled(IDC_PTZ_DOME));
    EXPECT_TRUE(Enabled(IDC_PTZ_SPEED));
    EXPECT_EQ(page.DomePresetCount(), 8);

    Choose(IDC_PTZ_DOME, L"Pelco-P");  // the dome's own lists, their first entries
    EXPECT_EQ(ListOf(IDC_PTZ_BAUD), (std::vector<std::wstring>{L"2400"}));
    // Pelco-P's file has parity code 0, which is even.
    EXPECT_EQ(Selected(IDC_PTZ_PARITY), L"Even");
    Choose(IDC_PTZ_ADDRESS, L"Addr: 4");
    Choose(IDC_PTZ_SPEED, L"5");
    // No Save has been clicked: the page gives out the user's choices at once. The last address of
    // four is index 3 and the last speed of five is index 4.
    const PTZCameraSetup stored = page.GetCameraSetup(1);
    EXPECT_EQ(stored.enabled, 1);
    EXPECT_STREQ(stored.domeName, "Pelco-P");
    EXPECT_EQ(stored.addressIndex, 3);
    EXPECT_EQ(stored.speedIndex, 4);
    // The record came in with camera 0; the page gives it the number it is stored under.
    EXPECT_EQ(stored.camera, 1);
    // The rate itself is stored, not its position in the list.
    EXPECT_EQ(stored.serial.baudRate, 2400);
    EXPECT_EQ(stored.serial.dataBits, 8);
    EXPECT_EQ(stored.serial.parity, static_cast<uint8_t>(ptz::ParityPosition::Even));
    EXPECT_EQ(stored.serial.stopBits, 1);
    EXPECT_EQ(page.DomePresetCount(), 64);

    ::SendMessageW(Item(IDC_PTZ_ENABLE), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PTZ_ENABLE, BN_CLICKED), 0);
    EXPECT_EQ(page.GetCameraSetup(1).enabled, 0);
    EXPECT_FALSE(Enabled(IDC_PTZ_DOME));
    EXPECT_FALSE(Enabled(IDC_PTZ_SPEED));

    ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PTZ_SAVE, BN_CLICKED), 0);
    EXPECT_EQ(saves, 1);
    // A save leaves the button enabled, so the user can save again.
    EXPECT_TRUE(Enabled(IDC_PTZ_SAVE));
}

TEST_F(SetupPageTest, AMissingBaudRateStopsTheLoad) {
    Connect(0);
    page.SetCameraSetup(0, Record("Pelco-D"));
    page.ShowCameraSetup(0);
    // Taken before the switch, to compare with what is selected after the load has stopped.
    const std::wstring parity = Selected(IDC_PTZ_PARITY);
    Choose(IDC_PTZ_DOME, L"Broken");
    // The gap at BAUD 2 ends the load. The 4800 behind it is not listed, and the sections after
    // the rates are not taken over.
    EXPECT_EQ(ListOf(IDC_PTZ_BAUD), (std::vector<std::wstring>{L"1200"}));
    // The speed, address and parity lists and the preset count are still Pelco-D's.
    EXPECT_EQ(ListOf(IDC_PTZ_SPEED), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(ListOf(IDC_PTZ_ADDRESS), (std::vector<std::wstring>{L"Addr: 9", L"Addr: 0x17"}));
    EXPECT_EQ(Selected(IDC_PTZ_PARITY), parity);
    // The 99 in Broken.ini was not reached.
    EXPECT_EQ(page.DomePresetCount(), 8);
}

TEST_F(SetupPageTest, ARecordWithoutADomeShowsTheThirdDome) {
    Connect(0);
    page.SetCameraSetup(5, Record("", 0));
    // An empty name is not treated as unknown: the page falls back to the third dome of the list
    // and stores its name in the record.
    page.ShowCameraSetup(5);
    EXPECT_EQ(Selected(IDC_PTZ_DOME), L"Visca");
    EXPECT_EQ(ListOf(IDC_PTZ_BAUD), (std::vector<std::wstring>{L"38400"}));
    EXPECT_TRUE(ListOf(IDC_PTZ_SPEED).empty());
    EXPECT_STREQ(page.GetCameraSetup(5).domeName, "Visca");
    EXPECT_FALSE(Enabled(IDC_PTZ_DOME));
}

TEST_F(SetupPageTest, ADomeTheListLacksKeepsTheRecordButItsEnableFlag) {
    Connect(0);
    page.SetCameraSetup(0, Record("Pelco-D"));
    // Fills the lists first, so that the unknown dome below has older entries it could wrongly
    // pick up.
    page.ShowCameraSetup(0);  // the lists show Pelco-D's settings
    // Names are compared whole and with their letter case.
    for (const char* name : {"Gone dome", "pelco-d"}) {
        PTZCameraSetup record = Record(name);
        // The values differ from what the controls would yield, so any field taken from them would
        // break the comparison. Even camera 42 stays, although the record is stored for camera 2.
        record.addressIndex = 7;
        record.speedIndex = 3;
        record.camera = 42;
        record.serial = {5, 19200, 7, 3, 2, 9};
        page.SetCameraSetup(2, record);
        page.ShowCameraSetup(2);
        EXPECT_EQ(Selected(IDC_PTZ_DOME), L"") << name;
        EXPECT_EQ(Selected(IDC_PTZ_BAUD), L"") << name;
        EXPECT_TRUE(Same(page.GetCameraSetup(2), record)) << name;

        ::SendMessageW(Item(IDC_PTZ_ENABLE), BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_PTZ_ENABLE, BN_CLICKED), 0);
        // The list still holds Pelco-D's rates with none selected. Choosing one must not reach the
        // record, since the dome those settings belong to is unknown.
        Choose(IDC_PTZ_BAUD, L"4800");
        record.enabled = 0;
        EXPECT_TRUE(Same(page.GetCameraSetup(2), record)) << name;
    }
}

TEST_F(SetupPageTest, IndexesOutsideTheListsLeaveTheDomesFirstEntries) {
    Connect(0);
    struct Case {
        int32_t address;
        uint8_t parity;
        int32_t speed;
    };
    // Pelco-D lists two addresses, four parities and three speeds.
    for (const Case c : {Case{2, 4, 3}, Case{-1, 255, -2}, Case{INT32_MIN, 200, INT32_MAX}}) {
        // The first case lies one past the end of each list: two addresses have indexes 0 and 1,
        // so 2 is the first invalid one. The others try negative numbers and the extremes of the
        // type.
        PTZCameraSetup record = Record("Pelco-D");
        record.addressIndex = c.address;
        record.serial.parity = c.parity;
        record.speedIndex = c.speed;
        page.SetCameraSetup(1, record);
        page.ShowCameraSetup(1);
        const PTZCameraSetup stored = page.GetCameraSetup(1);
        EXPECT_EQ(stored.addressIndex, 0) << c.address;
        // The fallback for parity is the dome's own setting, code 3 for odd, and not the first
        // entry of the list. Address and speed fall back to index 0.
        EXPECT_EQ(stored.serial.parity, static_cast<uint8_t>(ptz::ParityPosition::Odd)) << int{c.parity};
        EXPECT_EQ(stored.speedIndex, 0) << c.speed;
    }
}

TEST_F(SetupPageTest, TheCameraServerTypeLeavesOnlyTheSpeed) {
    Connect(ptz::kServerTypeIPCamera);
    EXPECT_EQ(ListOf(IDC_PTZ_DOME).back(), L"IPCAM_Korvane_VISCA");
    page.SetCameraSetup(0, Record("IPCAM_Korvane_VISCA"));
    page.ShowCameraSetup(0);
    // The dome and port controls are locked although the record is enabled; the speed alone stays
    // open.
    for (int id : {IDC_PTZ_DOME, IDC_PTZ_BAUD, IDC_PTZ_DATA_BITS, IDC_PTZ_PARITY, IDC_PTZ_STOP_BITS, IDC_PTZ_ADDRESS,
                   IDC_PTZ_ENABLE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_PTZ_SPEED));
    EXPECT_FALSE(Visible(IDC_PTZ_ENABLE));
    // The hidden port controls stay hidden, still carrying their values.
    EXPECT_FALSE(Visible(IDC_PTZ_PARITY));
    // The record's zero rate is not in the dome's list, so the first rate, 4800, is taken, even
    // though its control is hidden.
    EXPECT_EQ(page.GetCameraSetup(0).serial.baudRate, 4800);
}

TEST_F(SetupPageTest, ABlockReadWithoutNamesGetsTheDefaultOnes) {
    PTZSettingsBlock block{};
    block.magic = streamclient::kPTZSettingsMagic;
    // A single letter in section 2, which the page must keep while it fills in the names around
    // it.
    block.sections[2].presetNames[0][0] = 'x';
    page.SetConfigBlock(block, true);
    // Defaults go to the first 16 names of sections 0 to 3; name 17 and section 4 stay empty.
    EXPECT_STREQ(page.GetConfigBlock().sections[0].presetNames[0], "Preset 1");
    EXPECT_STREQ(page.GetConfigBlock().sections[3].presetNames[15], "Preset 16");
    EXPECT_STREQ(page.GetConfigBlock().sections[0].presetNames[16], "");
    EXPECT_STREQ(page.GetConfigBlock().sections[2].presetNames[0], "x");  // the server's name kept
    EXPECT_STREQ(page.GetConfigBlock().sections[2].presetNames[1], "Preset 2");
    EXPECT_STREQ(page.GetConfigBlock().sections[4].presetNames[0], "");

    std::strcpy(block.sections[1].presetNames[0], "Gate");
    // The local block still lacks the defaults, which went into the page's copy. With "Gate" in
    // section 1 it replaces that copy as it is and gets no defaults.
    page.SetConfigBlock(block, true);
    EXPECT_STREQ(page.GetConfigBlock().sections[0].presetNames[0], "");
    EXPECT_STREQ(page.GetConfigBlock().sections[1].presetNames[0], "Gate");
}

// The preset dialog over a block of its own.
class PresetDialogTest : public ::testing::Test, private ptz::PresetNamesOwner {
  protected:
    void SetUp() override {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_);
        // Deliberately not the values a save writes, so the 4 and 16 checked later can only come
        // from the save.
        block.cameraCount = 16;
        for (auto& section : block.sections)
            section.presetCount = 200;
    }
    void TearDown() override {
        // Ends the dialog before its parent goes; it may already have closed itself after a save.
        dialog.End(IDCANCEL);
        ::DestroyWindow(parent_);
    }
    void Open(int presetCount) {
        // The count and the owner come before Create, because the dialog enables its fields and
        // reads the names from the owner's block as it opens.
        dialog.SetPresetCount(presetCount);
        dialog.SetOwner(*this, {.text = &Texts});
        ASSERT_TRUE(dialog.Create(parent_));
    }
    HWND Item(int id) { return dialog.Item(id); }
    std::wstring TextOf(int id) {
        wchar_t text[64] = {};
        ::GetWindowTextW(Item(id), text, 64);
        return text;
    }
    // The command goes straight to the dialog, so it arrives even when the button is disabled. One
    // test relies on this.
    void Click(int id) { ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    PTZSettingsBlock block{};
    int camera = 0;
    bool read = true;
    bool taken = true;  // what the server answers a block
    int sent = 0;
    ptz::CVSPresetDlg dialog;

  private:
    // A reference to the fixture's own block: the dialog writes into it directly, and the tests
    // check it there.
    PTZSettingsBlock& PresetBlock() override { return block; }
    int PresetCamera() override { return camera; }
    bool PresetBlockRead() override { return read; }
    bool SendPresetBlock() override {
        ++sent;
        return taken;
    }
    HWND parent_ = nullptr;
};

// A page holds eight presets. With a count of 8 the ninth is still enabled: the second page offers
// its first field and locks the other seven.
TEST_F(PresetDialogTest, PresetCountEightEnablesPresetsOneToNine) {
    Open(8);
    EXPECT_EQ(dialog.CurrentPage(), 0);
    for (int i = 0; i < ptz::kPresetsPerPage; ++i)
        EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PRESET_NAME_FIRST + i))) << i;
    EXPECT_EQ(TextOf(IDC_PRESET_PAGE), L">>");
    Click(IDC_PRESET_PAGE);
    EXPECT_EQ(TextOf(IDC_PRESET_NUMBER_FIRST), L"9");
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PRESET_NAME_FIRST)));
    for (int i = 1; i < ptz::kPresetsPerPage; ++i)
        EXPECT_FALSE(::IsWindowEnabled(Item(IDC_PRESET_NAME_FIRST + i))) << i;
    // The one button leads both ways, and its text shows the direction.
    EXPECT_EQ(TextOf(IDC_PRESET_PAGE), L"<<");
}

TEST_F(PresetDialogTest, SavingWritesCountFourAndSixteenPresetsWhateverWasRead) {
    camera = 2;
    block.singleCamera = 1;  // as a save for camera 12 left it
    block.singleCameraNumber = 12;
    // Index 9 is preset 10, the second field of the second page: 8 on the first page plus position
    // 1.
    std::strcpy(block.sections[2].presetNames[9], "Old");
    Open(16);
    Click(IDC_PRESET_PAGE);
    EXPECT_EQ(TextOf(IDC_PRESET_NAME_FIRST + 1), L"Old");
    ::SetWindowTextW(Item(IDC_PRESET_NAME_FIRST + 1), L"Gate");
    Click(IDC_PRESET_SAVE);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(dialog.IsWindow());
    // The block started with magic 0, so the save itself puts in the mark.
    EXPECT_EQ(block.magic, streamclient::kPTZSettingsMagic);
    EXPECT_EQ(block.cameraCount, 4);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(block.sections[s].presetCount, 16) << s;
    // Only the first four sections are given the count 16; section 4 keeps its 200.
    EXPECT_EQ(block.sections[4].presetCount, 200);
    EXPECT_STREQ(block.sections[2].presetNames[9], "Gate");
    // Camera 2 has a section of its own, so the marks left by the save for camera 12 must be
    // cleared.
    EXPECT_EQ(block.singleCamera, 0);
    EXPECT_EQ(block.singleCameraNumber, 0);
}

TEST_F(PresetDialogTest, ARefusedSaveKeepsTheDialogOpenAndSaysSo) {
    taken = false;
    Open(16);
    EXPECT_FALSE(::GetWindowLongW(Item(IDC_PRESET_STATUS), GWL_STYLE) & WS_VISIBLE);
    ::SetWindowTextW(Item(IDC_PRESET_NAME_FIRST), L"Gate");
    Click(IDC_PRESET_SAVE);
    EXPECT_EQ(sent, 1);
    // Asserted, because the checks that follow need the window to be there.
    ASSERT_TRUE(dialog.IsWindow());
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PRESET_SAVE)));
    EXPECT_TRUE(::GetWindowLongW(Item(IDC_PRESET_STATUS), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(TextOf(IDC_PRESET_STATUS), L"IDS_CANTCNTSERVER");
    // The typed name survives the refusal, so the user can try again without entering it a second
    // time.
    EXPECT_EQ(TextOf(IDC_PRESET_NAME_FIRST), L"Gate");
    taken = true;
    Click(IDC_PRESET_SAVE);
    EXPECT_FALSE(dialog.IsWindow());
}

TEST_F(PresetDialogTest, CamerasEightAndAboveUseSectionZero) {
    camera = 9;
    std::strcpy(block.sections[0].presetNames[0], "Zero's");
    // 9 modulo 8 would be 1, so a name in section 1 reveals a wrong choice of section.
    std::strcpy(block.sections[1].presetNames[0], "One's");
    Open(16);
    EXPECT_EQ(TextOf(IDC_PRESET_NAME_FIRST), L"Zero's");
    ::SetWindowTextW(Item(IDC_PRESET_NAME_FIRST + 2), L"Nine's");
    Click(IDC_PRESET_SAVE);
    EXPECT_STREQ(block.sections[0].presetNames[2], "Nine's");
    EXPECT_STREQ(block.sections[1].presetNames[0], "One's");
    // Section 0 is also camera 0's, so the block says separately that this save is meant for one
    // camera, number 9.
    EXPECT_EQ(block.singleCamera, 1);
    EXPECT_EQ(block.singleCameraNumber, 9);
}

TEST_F(PresetDialogTest, ABlockThatWasNotReadIsNotOfferedForSaving) {
    read = false;
    Open(16);
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_PRESET_SAVE)));
    // The click reaches the handler past the disabled button, so the handler has to refuse as
    // well. The magic stays 0: the block is not even prepared for sending.
    Click(IDC_PRESET_SAVE);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(block.magic, 0u);
}

}  // namespace
