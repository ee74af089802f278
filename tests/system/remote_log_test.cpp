// The server's event log end to end: display mode 12 with the log query library against the
// development server, and the log viewer program started through the registry by SetInfo 120.
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "platform/remotelog.h"
#include "remotelog/log_rows.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 650, 490};
constexpr int32_t kRemoteLogMode = 12;
constexpr int32_t kRemoteLogViewer = 120;

BOOL CALLBACK FindLogWindow(HWND hwnd, LPARAM lp) {
    wchar_t name[32] = {};
    ::GetClassNameW(hwnd, name, 32);
    if (std::wstring_view(name) != remotelog::kWindowClass) return TRUE;
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
}

std::vector<std::wstring> Texts(HWND list, int column) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        wchar_t text[256] = {};
        ListView_GetItemText(list, i, column, text, 256);
        texts.push_back(text);
    }
    return texts;
}

// Whether an entry's text begins with `text`.
bool Lists(HWND list, const std::wstring& text) {
    for (const std::wstring& t : Texts(list, remotelog::kColumnText))
        if (t.rfind(text, 0) == 0) return true;
    return false;
}

// SetInfo (120, 0, 0, text, empty) and its result.
int32_t LaunchViewer(host::ControlContainer& c, const wchar_t* subKey) {
    std::vector<VARIANT> args(5);
    V_VT(&args[0]) = V_VT(&args[1]) = V_VT(&args[2]) = VT_I4;
    V_I4(&args[0]) = kRemoteLogViewer;
    V_I4(&args[1]) = V_I4(&args[2]) = 0;
    win::Variant text;
    V_VT(text.Get()) = VT_BSTR;
    V_BSTR(text.Get()) = ::SysAllocString(subKey);
    args[3] = *text.Get();
    V_VT(&args[4]) = VT_EMPTY;
    return CallWith(c, L"SetInfo", args);
}

class RemoteLogTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer();
        window.emplace();
    }
    void TearDown() override {
        server.reset();
        window.reset();
        PageTest::TearDown();
    }

    std::unique_ptr<host::ControlContainer> InMode12(Recorder& recorder, const wchar_t* password = L"s3cret") {
        auto c = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server, password);
        EXPECT_EQ(Call(*c, L"SetGUIMode", {kRemoteLogMode, 0, 0}), -1);
        return c;
    }
    static HWND LogWindow(host::ControlContainer& c) {
        HWND found = nullptr;
        ::EnumChildWindows(c.ControlWindow(), &FindLogWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
};

TEST_F(RemoteLogTest, Mode12ListsTheServersLogAndRecordsReachItOnlyOutsideMode0) {
    server->Apply(*devserver::ParseIncident("log note from the operator"));
    Recorder recorder;
    auto c = InMode12(recorder);
    HWND log = LogWindow(*c);
    ASSERT_NE(log, nullptr) << "mode 12 shows no log window";
    RECT r{};
    ::GetClientRect(log, &r);
    EXPECT_EQ(r.right, 640) << "chosen without a size: 640 x 480";
    EXPECT_EQ(r.bottom, 480);
    HWND list = ::GetDlgItem(log, remotelog::kListId);

    Call(*c, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return Lists(list, L"viewer logged in on a "); }))
        << "the server's log is not listed";
    EXPECT_TRUE(Lists(list, L"note from the operator"));
    // The login's outcome comes through the control's window, the records on the library's thread:
    // in either order.
    EXPECT_TRUE(Pump(3000, [&] {
        return TextOf(::GetDlgItem(log, remotelog::kStatusId)).rfind(L"Logged in - ", 0) == 0;
    })) << TextOf(::GetDlgItem(log, remotelog::kStatusId)).c_str();

    // Back in mode 0 the module stays, but the server's records pass it by.
    EXPECT_EQ(Call(*c, L"SetGUIMode", {0, 0, 0}), -1);
    server->Apply(*devserver::ParseIncident("log in mode 0"));
    const int rows = ListView_GetItemCount(list);
    ::SendMessageW(::GetDlgItem(log, remotelog::kRefreshId), BM_CLICK, 0, 0);
    Pump(1500);
    EXPECT_EQ(ListView_GetItemCount(list), rows) << "a record reached the module in mode 0";

    EXPECT_EQ(Call(*c, L"SetGUIMode", {kRemoteLogMode, 0, 0}), -1);
    EXPECT_EQ(LogWindow(*c), log) << "a second choice of the mode made another window";
    ::SendMessageW(::GetDlgItem(log, remotelog::kRefreshId), BM_CLICK, 0, 0);
    EXPECT_TRUE(Pump(5000, [&] { return Lists(list, L"in mode 0"); })) << "the refresh's answer was not listed";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(RemoteLogTest, ALoginFailureReachesTheOpenModule) {
    Recorder recorder;
    auto c = InMode12(recorder, L"wrong");
    HWND log = LogWindow(*c);
    ASSERT_NE(log, nullptr);
    Call(*c, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnLoginFail"); }));
    EXPECT_TRUE(Pump(2000, [&] {
        return TextOf(::GetDlgItem(log, remotelog::kStatusId)).rfind(L"Login failed", 0) == 0;
    })) << TextOf(::GetDlgItem(log, remotelog::kStatusId)).c_str();
    EXPECT_EQ(c->Close(), 0u);
}

// The viewer's registry key for these tests, and the probe program it names.
class ViewerKey {
  public:
    static constexpr wchar_t kSubKey[] = L"OmbrixTests";
    explicit ViewerKey(const std::wstring& program) {
        const std::wstring name = std::wstring(L"Software\\Korvane\\EventDesk\\") + kSubKey;
        HKEY key = nullptr;
        EXPECT_EQ(
            ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The first value is empty: the second names the program.
        const wchar_t empty[] = L"";
        ::RegSetValueExW(key, L"filepath_res1", 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), sizeof empty);
        ::RegSetValueExW(key, L"filepath_res2", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                         static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    ~ViewerKey() {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Korvane\\EventDesk\\") + kSubKey).c_str());
    }
};

std::wstring BesideThisProgram(const wchar_t* file) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + file;
}

std::wstring ReadWide(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

TEST_F(RemoteLogTest, SetInfo120StartsTheRegisteredViewerAndAMissingOneGivesTheMessage) {
    const std::wstring program = BesideThisProgram(L"ombrix-log-viewer-probe.exe");
    const std::wstring args = program + L".args";
    ::DeleteFileW(args.c_str());
    ViewerKey key(program);
    Recorder recorder;
    auto c = EmbedControl(recorder, window->Hwnd(), kArea, *server);

    EXPECT_EQ(LaunchViewer(*c, ViewerKey::kSubKey), 1);
    ASSERT_TRUE(Pump(10000, [&] { return ReadWide(args).find(L"/REMOTE") != std::wstring::npos; }))
        << "the viewer was not started with /REMOTE";

    // A key that is not there, and a text that leaves the viewer's key: the message and 0.
    for (const wchar_t* subKey : {L"NoSuchViewer", L"..\\EventDesk\\OmbrixTests"}) {
        std::wstring said;
        Script script([&] {
            HWND box = FindDialog(L"", false);
            if (!box) return false;
            said = Acknowledge(box);
            return true;
        });
        EXPECT_EQ(LaunchViewer(*c, subKey), 0) << subKey;
        EXPECT_EQ(said, L"The log viewer is not installed. Please install it first.") << subKey;
    }
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
