// The server list as a user works it, against the development server: a control set up for a
// server that is not there is switched through the dialog to one that is, and then to the server
// saved in the list at the first switch. The list's file is the product's, in the Windows directory
// of this prefix, removed before and after.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "container.h"
#include "control_fixture.h"
#include "server.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 342, 262};

// Ids of the server list's controls.
constexpr int kList = 260, kNew = 261, kName = 262, kAddress = 228, kUser = 226, kPassword = 227, kCommandPort = 229,
              kDataPort = 230, kAudioPort = 272;

struct Recorder final : host::ContainerListener {
    std::vector<std::wstring> heard;
    void OnControlEvent(const host::EventCall& call) override { heard.emplace_back(call.Name()); }
    int Count(std::wstring_view name) const {
        int n = 0;
        for (const std::wstring& h : heard)
            n += h == name;
        return n;
    }
};

// Runs `step` on this thread's timer ticks, also inside a modal loop, until it returns true.
struct Script {
    static inline std::function<bool()> step;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (step && step()) step = nullptr;
    }
    explicit Script(std::function<bool()> s) {
        step = std::move(s);
        id = ::SetTimer(nullptr, 0, 100, &Tick);
    }
    ~Script() {
        ::KillTimer(nullptr, id);
        step = nullptr;
    }
    UINT_PTR id;
};

std::wstring ListFilePath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\KorServerList.INI";
}

void Type(HWND dialog, int id, const std::wstring& text) {
    ::SetWindowTextW(::GetDlgItem(dialog, id), text.c_str());
}

class ServerSwitchTest : public SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        ::DeleteFileW(ListFilePath().c_str());
    }
    void TearDown() override {
        ::DeleteFileW(ListFilePath().c_str());
        SystemTest::TearDown();
    }

    static void Put(host::ControlContainer& c, const wchar_t* name, const wchar_t* text) {
        win::Variant v;
        V_VT(v.Get()) = VT_BSTR;
        V_BSTR(v.Get()) = ::SysAllocString(text);
        EXPECT_HRESULT_SUCCEEDED(c.PutProperty(name, *v.Get())) << name;
    }
    static void Put(host::ControlContainer& c, const wchar_t* name, int32_t value) {
        win::Variant v;
        V_VT(v.Get()) = VT_I4;
        V_I4(v.Get()) = value;
        EXPECT_HRESULT_SUCCEEDED(c.PutProperty(name, *v.Get())) << name;
    }
    static void Put(host::ControlContainer& c, const wchar_t* name, bool value) {
        win::Variant v;
        V_VT(v.Get()) = VT_BOOL;
        V_BOOL(v.Get()) = value ? VARIANT_TRUE : VARIANT_FALSE;
        EXPECT_HRESULT_SUCCEEDED(c.PutProperty(name, *v.Get())) << name;
    }
    static int32_t Call(host::ControlContainer& c, const wchar_t* name) {
        std::vector<VARIANT> none;
        win::Variant result;
        EXPECT_HRESULT_SUCCEEDED(c.Invoke(name, DISPATCH_METHOD, none, result.Get())) << name;
        win::Variant number;
        if (FAILED(::VariantChangeType(number.Get(), result.Get(), 0, VT_I4))) return 0;
        return V_I4(number.Get());
    }

    TestWindow window;
};

TEST_F(ServerSwitchTest, TheListSwitchesToANewServerAndLaterToTheSavedOne) {
    devserver::Options options;
    options.commandPort = options.dataPort = options.audioPort = 0;
    options.user = "viewer";
    options.password = "s3cret";
    auto server = std::make_unique<devserver::DevServer>(options, [](const std::string&) {});
    ASSERT_EQ(server->Start(), 0);
    uint16_t nowhere = 0;
    {
        auto gone = std::make_unique<devserver::DevServer>(options, [](const std::string&) {});
        ASSERT_EQ(gone->Start(), 0);
        nowhere = gone->CommandPort();
    }

    Recorder recorder;
    auto page = std::make_unique<host::ControlContainer>(recorder);
    auto control = CreateControl();
    ASSERT_TRUE(control);
    ASSERT_HRESULT_SUCCEEDED(page->Embed(control.Get(), window.Hwnd(), kArea));
    control.Reset();  // the container holds it
    Put(*page, L"IpAddress", L"127.0.0.1");
    Put(*page, L"CommandPort", int32_t{nowhere});
    Put(*page, L"DataPort", int32_t{nowhere});
    Put(*page, L"UserName", L"viewer");
    Put(*page, L"Password", L"wrong");
    Put(*page, L"DisablePWD", false);

    // A new server, typed in with the web scheme and a port the list drops.
    bool verificationShown = false;
    {
        Script drive([&] {
            if (::FindWindowW(L"#32770", L"Word Verification")) verificationShown = true;
            HWND dialog = ::FindWindowW(L"#32770", L"Change Server");
            if (!dialog) return false;
            ::SendMessageW(::GetDlgItem(dialog, kNew), BM_CLICK, 0, 0);
            Type(dialog, kName, L"Lobby");
            Type(dialog, kAddress, L"http://127.0.0.1:8080");
            Type(dialog, kUser, L"viewer");
            Type(dialog, kPassword, L"s3cret");
            Type(dialog, kCommandPort, std::to_wstring(server->CommandPort()));
            Type(dialog, kDataPort, std::to_wstring(server->DataPort()));
            Type(dialog, kAudioPort, std::to_wstring(server->AudioPort()));
            ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_EQ(Call(*page, L"ReConnectX"), -1);
    }
    ASSERT_TRUE(Pump(15000, [&] { return recorder.Count(L"OnPlay") == 1; })) << "no video after the switch";
    EXPECT_EQ(Call(*page, L"IsPlay"), -1);
    EXPECT_FALSE(verificationShown);

    wchar_t text[64] = {};
    ::GetPrivateProfileStringW(L"Lobby", L"Address", L"", text, 64, ListFilePath().c_str());
    EXPECT_STREQ(text, L"127.0.0.1");
    ::GetPrivateProfileStringW(L"Lobby", L"Password", L"", text, 64, ListFilePath().c_str());
    EXPECT_STRNE(text, L"s3cret") << "not stored as typed";
    EXPECT_STRNE(text, L"");

    // The saved server, chosen from the list: the dialog's OK disconnects and connects again.
    {
        Script drive([&] {
            HWND dialog = ::FindWindowW(L"#32770", L"Change Server");
            if (!dialog) return false;
            HWND list = ::GetDlgItem(dialog, kList);
            if (::SendMessageW(list, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(L"Lobby")) == CB_ERR) {
                ::SendMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                return true;
            }
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kList, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
            ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_EQ(Call(*page, L"ReConnectX"), -1);
    }
    ASSERT_TRUE(Pump(15000, [&] { return recorder.Count(L"OnPlay") == 2; })) << "no video from the saved server";
    EXPECT_EQ(Call(*page, L"IsPlay"), -1);
    EXPECT_EQ(page->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
