// The login through the control's own dialog against the development server, the dialog driven
// as a user drives it (its window found, texts typed, buttons clicked) while the control's modal
// loop runs inside the page's Connect; and a second control that adopts the login.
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
constexpr RECT kSecondArea{350, 10, 682, 262};

// Ids of the login dialog's controls.
constexpr int kUserEdit = 223, kPasswordEdit = 208, kMessageLine = 209;

struct Recorder final : host::ContainerListener {
    std::vector<std::wstring> heard;
    void OnControlEvent(const host::EventCall& call) override { heard.emplace_back(call.Name()); }
    bool Has(std::wstring_view name) const {
        for (const std::wstring& h : heard)
            if (h == name) return true;
        return false;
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

std::wstring TextOf(HWND h) {
    wchar_t text[256] = {};
    ::GetWindowTextW(h, text, 256);
    return text;
}

class LoginTest : public SystemTest {
  protected:
    std::unique_ptr<host::ControlContainer> Embed(const devserver::DevServer& server, Recorder& recorder,
                                                  const RECT& area) {
        auto container = std::make_unique<host::ControlContainer>(recorder);
        auto control = CreateControl();
        EXPECT_TRUE(control);
        EXPECT_HRESULT_SUCCEEDED(container->Embed(control.Get(), window.Hwnd(), area));
        Put(*container, L"IpAddress", L"127.0.0.1");
        Put(*container, L"CommandPort", int32_t{server.CommandPort()});
        Put(*container, L"DataPort", int32_t{server.DataPort()});
        return container;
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

TEST_F(LoginTest, AWrongPasswordThenTheRightOneThenVideoAndASecondControlAdoptsTheLogin) {
    devserver::Options options;
    options.commandPort = options.dataPort = options.audioPort = 0;
    options.user = "viewer";
    options.password = "s3cret";
    auto server = std::make_unique<devserver::DevServer>(options, [](const std::string&) {});
    ASSERT_EQ(server->Start(), 0);

    Recorder first, second;
    auto page = Embed(*server, first, kArea);
    auto other = Embed(*server, second, kSecondArea);
    Put(*other, L"AutoLogin", true);

    int phase = 0;
    std::wstring refused;
    bool sawLoginFail = false;
    Script drive([&] {
        HWND dialog = ::FindWindowW(L"#32770", L"Login");
        if (!dialog) return false;
        HWND ok = ::GetDlgItem(dialog, IDOK);
        switch (phase) {
            case 0:
                ::SetWindowTextW(::GetDlgItem(dialog, kUserEdit), L"viewer");
                ::SetWindowTextW(::GetDlgItem(dialog, kPasswordEdit), L"wrong");
                ::SendMessageW(ok, BM_CLICK, 0, 0);
                ++phase;
                return false;
            case 1:
                if (!::IsWindowEnabled(ok)) return false;  // the login is under way
                refused = TextOf(::GetDlgItem(dialog, kMessageLine));
                sawLoginFail = first.Has(L"OnLoginFail");
                ::SetWindowTextW(::GetDlgItem(dialog, kPasswordEdit), L"s3cret");
                ::SendMessageW(ok, BM_CLICK, 0, 0);
                ++phase;
                return true;
        }
        return true;
    });
    // The page's Connect returns once the dialog has logged the control in and the connection started.
    EXPECT_EQ(Call(*page, L"Connect"), -1);
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(refused, L"Login failed. Please check the user name and password.");
    EXPECT_TRUE(sawLoginFail) << "the refusal was told to the page while the dialog stayed open";
    EXPECT_EQ(::FindWindowW(L"#32770", L"Login"), nullptr);

    ASSERT_TRUE(Pump(15000, [&] { return first.Has(L"OnPlay"); })) << "no video after the login";
    EXPECT_EQ(Call(*page, L"IsLogin"), -1);
    EXPECT_EQ(Call(*page, L"IsPlay"), -1) << "the login left the play state alone";

    // The other control adopted the login and, with AutoLogin, connected by itself.
    ASSERT_TRUE(Pump(15000, [&] { return second.Has(L"OnPlay"); })) << "the second control did not connect";
    EXPECT_EQ(Call(*other, L"IsLogin"), -1);

    EXPECT_EQ(other->Close(), 0u);
    EXPECT_EQ(page->Close(), 0u);
}

TEST_F(LoginTest, ClosingTheControlWhileItsLoginDialogIsOpenEndsBoth) {
    devserver::Options options;
    options.commandPort = options.dataPort = options.audioPort = 0;
    options.user = "viewer";
    options.password = "s3cret";
    auto server = std::make_unique<devserver::DevServer>(options, [](const std::string&) {});
    ASSERT_EQ(server->Start(), 0);
    Recorder recorder;
    auto page = Embed(*server, recorder, kArea);
    bool closed = false;
    Script drive([&] {
        if (!::FindWindowW(L"#32770", L"Login")) return false;
        // The host closes the control from inside the dialog's modal loop.
        page->Close();
        closed = true;
        return true;
    });
    Call(*page, L"Connect");
    EXPECT_TRUE(closed);
    EXPECT_EQ(::FindWindowW(L"#32770", L"Login"), nullptr);
    EXPECT_FALSE(recorder.Has(L"OnConnect"));
}

}  // namespace

}  // namespace systemtest
