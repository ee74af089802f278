// The login dialog driven as a user would: texts typed into its edits and its buttons clicked
// while its modal loop runs, against the fake side-channel server.
#include "login/password_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/shared_login.h"
#include "login_ids.h"
#include "support/fake_side_server.h"
#include "verification_ids.h"

namespace {

using namespace std::chrono_literals;
using support::Cat;
using support::U32;

struct NoObserver final : core::PropertyObserver {
    void OnPropertyChanged() override { ++changes; }
    void OnLayoutPropertyChanged() override {}
    int changes = 0;
};

class RecordingPoster final : public core::MessagePoster {
  public:
    bool Post(ombrix::PrivateMessage message, WPARAM, LPARAM) noexcept override {
        std::lock_guard lock(mutex_);
        posted_.push_back(message);
        return true;
    }
    void Repaint() noexcept override {}
    std::vector<ombrix::PrivateMessage> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(posted_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<ombrix::PrivateMessage> posted_;
};

class FakeSite final : public login::LoginSite {
  public:
    std::wstring ResolveHost(std::wstring_view address) override { return std::wstring(address); }
    int StartConnect() override { return 1; }
    bool CheckServerVersion(int32_t version) override {
        versions.push_back(version);
        return login::IsSupportedServerVersion(version);
    }
    void SetPlayState(bool playing) override { playStates.push_back(playing); }
    void DisconnectForSwitch(DWORD) override {}
    bool SetCntDeviceType(int16_t) override { return true; }
    bool IsClosing() const noexcept override { return false; }

    std::vector<int32_t> versions;
    std::vector<bool> playStates;
};

// Runs `step` on this thread's timer ticks while a modal loop runs, until it returns true.
struct Script {
    static inline std::function<bool()> step;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (step && step()) step = nullptr;
    }
    explicit Script(std::function<bool()> s) {
        step = std::move(s);
        id = ::SetTimer(nullptr, 0, 50, &Tick);
    }
    ~Script() {
        ::KillTimer(nullptr, id);
        step = nullptr;
    }
    UINT_PTR id;
};

// The dialog boxes and message boxes of this thread that `owner` owns, directly or not.
struct OwnedSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM lp) {
    auto& s = *reinterpret_cast<OwnedSearch*>(lp);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770") return TRUE;
    for (HWND o = ::GetWindow(window, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
        if (o == s.owner) {
            s.found.push_back(window);
            break;
        }
    return TRUE;
}

std::vector<HWND> DialogsOver(HWND owner) {
    OwnedSearch search{owner, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND h) {
    wchar_t text[256] = {};
    ::GetWindowTextW(h, text, 256);
    return text;
}

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
std::wstring InstallFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + L"\\" + name;
}

// The language table reads its file through COM.
struct ComApartment {
    ComApartment() { ::CoInitialize(nullptr); }
    ~ComApartment() { ::CoUninitialize(); }
};

class LoginDialog : public testing::Test {
  protected:
    // Short, so a stalling server fails the login within a test's patience.
    static constexpr DWORD kLoginLimitMs = 3000;

    LoginDialog() {
        EXPECT_TRUE(language.Load(InstallFile(lang::kStringTableFile)));
        connection.Lock()->current.host = server.Address();
        properties.Put<&core::PropertyValues::commandPort>(server.CommandPort());
        properties.Put<&core::PropertyValues::dataPort>(server.DataPort());
        owner = ::CreateWindowExW(0, L"STATIC", L"page", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        {
            auto shared = core::SharedLoginState().Lock();
            shared->userName.clear();
            shared->password.clear();
            shared->valid = false;
        }
        ::ResetEvent(core::SharedLoginEvent());
    }
    ~LoginDialog() override { ::DestroyWindow(owner); }

    void Serve(uint32_t version, bool verification, support::Bytes loginReply) {
        support::SideScript script;
        script.greeting = U32(version);
        script.replies = {{0x13, {static_cast<uint8_t>(verification ? 1 : 0)}},
                          {0x43, Cat({{1}, U32(0)})},
                          {0x44, std::move(loginReply)}};
        server.SetScript(script);
    }
    // Types into the edits and clicks OK.
    void LogIn(const wchar_t* user, const wchar_t* password) {
        ::SetWindowTextW(dialog.Item(IDC_LOGIN_USER), user);
        ::SetWindowTextW(dialog.Item(IDC_LOGIN_PASSWORD), password);
        ::SendMessageW(dialog.Item(IDOK), BM_CLICK, 0, 0);
    }
    std::wstring Line() { return TextOf(dialog.Item(IDC_LOGIN_MESSAGE)); }
    bool OkEnabled() { return ::IsWindowEnabled(dialog.Item(IDOK)); }

    ComApartment com;
    support::FakeSideServer server;
    lang::CLanguage language{0x0409};
    win::Guarded<core::ConnectionSettings> connection{std::in_place};
    NoObserver observer;
    core::ControlProperties properties{connection, observer};
    RecordingPoster poster;
    FakeSite site;
    bool encrypt = false;  // what the dialog is told of the encryption library
    login::Password dialog{{site, language, properties, connection, poster, [this] { return encrypt; }, kLoginLimitMs}};
    HWND owner = nullptr;
};

TEST_F(LoginDialog, AWrongPasswordThenTheRightOneLogsInWithoutTouchingThePlayState) {
    Serve(8300, false, {1, 0, 0, 7, 0});
    int phase = 0;
    std::vector<ombrix::PrivateMessage> afterRefusal;
    Script script([&] {
        if (!dialog.IsWindow()) return false;
        switch (phase) {
            case 0:
                if (const char* hold = std::getenv("OMBRIX_LOGIN_HOLD_MS")) ::Sleep(std::atoi(hold));
                EXPECT_EQ(TextOf(dialog.Hwnd()), L"Login");
                EXPECT_EQ(Line(), language.GetString(L"IDS_LOGIN_MESSAGE"));
                EXPECT_EQ(TextOf(dialog.Item(IDC_LOGIN_FORGOT)), L"Forgot Password");
                ::SendMessageW(dialog.Item(IDC_LOGIN_USER), EM_REPLACESEL, FALSE,
                               reinterpret_cast<LPARAM>(std::wstring(40, L'u').c_str()));
                EXPECT_EQ(TextOf(dialog.Item(IDC_LOGIN_USER)).size(), 32u);
                LogIn(L"admin", L"bad");
                EXPECT_FALSE(OkEnabled());
                EXPECT_TRUE(::IsWindowEnabled(dialog.Item(IDCANCEL))) << "Cancel ends a waiting login";
                ++phase;
                return false;
            case 1:
                if (!OkEnabled()) return false;
                EXPECT_EQ(Line(), language.GetString(L"IDS_LOGINERR"));
                afterRefusal = poster.Take();
                Serve(8300, false, {1, 0, 0, 0, 0});
                LogIn(L"admin", L"good");
                ++phase;
                return true;
        }
        return true;
    });
    EXPECT_TRUE(dialog.Run(owner));

    EXPECT_EQ(afterRefusal, (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_LOGIN_FAIL}));
    EXPECT_EQ(poster.Take(), (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_LOGIN_OK}));
    EXPECT_EQ(site.playStates, (std::vector<bool>{true})) << "the refusal sets it, the login leaves it";
    EXPECT_EQ(site.versions, (std::vector<int32_t>{8300, 8300}));

    EXPECT_EQ(properties.Values().userName, L"admin");
    EXPECT_EQ(properties.Values().password, L"good");
    EXPECT_EQ(observer.changes, 2) << "only the test's two port puts; the login stores without notifying";
    {
        auto settings = connection.Lock();
        EXPECT_TRUE(settings->loggedIn);
        EXPECT_EQ(settings->current.userName, L"admin");
        EXPECT_EQ(settings->alternate.password, L"good");
    }
    core::SharedLogin shared = *core::SharedLoginState().Lock();
    EXPECT_TRUE(shared.valid);
    EXPECT_EQ(shared.userName, L"admin");
    EXPECT_EQ(::WaitForSingleObject(core::SharedLoginEvent(), 0), WAIT_OBJECT_0);
    ::ResetEvent(core::SharedLoginEvent());
}

TEST_F(LoginDialog, CancelEndsALoginThatWaitsForASilentServerAtOnce) {
    support::SideScript script;
    script.greeting = U32(8300);
    script.replies = {{0x13, {0}}, {0x43, Cat({{1}, U32(0)})}};
    script.cut = support::SideScript::Cut::Stall;
    script.cutAfter = 12 + 1;  // answers the verification query, then nothing after the handshake
    server.SetScript(script);
    std::chrono::steady_clock::time_point cancelled;
    int phase = 0;
    Script drive([&] {
        if (!dialog.IsWindow()) return false;
        if (phase++ == 0) {
            LogIn(L"admin", L"pw");
            return false;
        }
        if (server.Sessions(0).size() < 2 || Line() != language.GetString(L"IDS_LOGIN")) return false;
        cancelled = std::chrono::steady_clock::now();
        ::SendMessageW(dialog.Item(IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_FALSE(dialog.Run(owner));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 2s);
    EXPECT_EQ(site.playStates, (std::vector<bool>{false}));
    EXPECT_FALSE(connection.Lock()->loggedIn);
}

TEST_F(LoginDialog, ALoginThatStallsFailsWithTheStepsTextAndLeavesTheDialogUsable) {
    support::SideScript script;
    script.greeting = U32(8300);
    script.replies = {{0x13, {0}}, {0x43, Cat({{1}, U32(0)})}};
    script.cut = support::SideScript::Cut::Stall;
    script.cutAfter = 12 + 1;  // answers the verification query, then nothing after the handshake
    server.SetScript(script);
    std::chrono::steady_clock::time_point clicked;
    std::chrono::steady_clock::duration waited{};
    int phase = 0;
    Script drive([&] {
        if (!dialog.IsWindow()) return false;
        if (phase++ == 0) {
            clicked = std::chrono::steady_clock::now();
            LogIn(L"admin", L"pw");
            return false;
        }
        if (!OkEnabled()) return false;
        waited = std::chrono::steady_clock::now() - clicked;
        EXPECT_EQ(Line(), language.GetString(L"IDS_SERVERCLOSE"));
        for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD, IDCANCEL})
            EXPECT_TRUE(::IsWindowEnabled(dialog.Item(id))) << id;
        EXPECT_EQ(poster.Take(), (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_CNT_CONNECT}));
        EXPECT_EQ(site.playStates, (std::vector<bool>{true}));
        ::SendMessageW(dialog.Item(IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_FALSE(dialog.Run(owner));
    EXPECT_GE(waited, std::chrono::milliseconds(kLoginLimitMs - 100));
    EXPECT_LT(waited, std::chrono::milliseconds(kLoginLimitMs + 3000));
    EXPECT_FALSE(connection.Lock()->loggedIn);
}

// Every greeting is stored and judged by one rule: 0 and a greeting with the top bit set are
// versions too old, reported to the page and refused with their text.
TEST_F(LoginDialog, AGreetingOfZeroOrWithTheTopBitSetIsReportedAndRefused) {
    for (uint32_t greeting : {0u, 0x80001F40u}) {
        SCOPED_TRACE(greeting);
        Serve(greeting, false, {1, 0, 0, 0, 0});
        site.versions.clear();
        int phase = 0;
        Script drive([&] {
            if (!dialog.IsWindow()) return false;
            if (phase++ == 0) {
                LogIn(L"admin", L"pw");
                return false;
            }
            if (!OkEnabled()) return false;
            EXPECT_EQ(Line(), language.GetString(L"IDS_INVALIDVERSION"));
            ::SendMessageW(dialog.Item(IDCANCEL), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_FALSE(dialog.Run(owner));
        EXPECT_EQ(site.versions, (std::vector<int32_t>{static_cast<int32_t>(greeting)}));
        EXPECT_FALSE(connection.Lock()->loggedIn);
    }
}

// Closing the control, or a login adopted meanwhile, ends whatever is open over the dialog with
// the dialog, and leaves the play state alone.
TEST_F(LoginDialog, ClosingOrALoginElsewhereEndsWhatIsOpenOverTheDialog) {
    struct Case {
        const char* what;
        std::function<void()> open;
        bool loggedInElsewhere;
    };
    auto click = [this](int id) { ::PostMessageW(dialog.Item(id), BM_CLICK, 0, 0); };
    const Case cases[] = {
        {"the verification dialog",
         [&] {
             Serve(8300, true, {1, 0, 0, 0, 0});
             LogIn(L"admin", L"pw");
         },
         false},
        {"the password change",
         [&] {
             encrypt = true;
             click(IDC_LOGIN_CHANGE);
         },
         false},
        {"a message box", [&] { click(IDC_LOGIN_FORGOT); }, false},  // no user name
        {"the message box of a login the library can't encrypt",
         [&] {
             support::SideScript script;
             script.greeting = U32(8300);
             script.replies = {{0x13, {0}}, {0x43, Cat({{1}, U32(1)})}};
             server.SetScript(script);
             LogIn(L"admin", L"pw");
         },
         false},
        {"the verification dialog, then a login adopted",
         [&] {
             Serve(8300, true, {1, 0, 0, 0, 0});
             LogIn(L"admin", L"pw");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        encrypt = false;
        site.playStates.clear();
        int phase = 0;
        std::chrono::steady_clock::time_point ended;
        Script drive([&] {
            if (!dialog.IsWindow()) return false;
            if (phase == 0) {
                ++phase;
                c.open();
                return false;
            }
            if (DialogsOver(dialog.Hwnd()).empty()) return false;
            ended = std::chrono::steady_clock::now();
            if (c.loggedInElsewhere)
                EXPECT_TRUE(dialog.EndLoggedIn());
            else
                dialog.Close();
            return true;
        });
        EXPECT_EQ(dialog.Run(owner), c.loggedInElsewhere);
        EXPECT_LT(std::chrono::steady_clock::now() - ended, 2s);
        EXPECT_TRUE(DialogsOver(owner).empty());
        EXPECT_TRUE(site.playStates.empty());
        EXPECT_FALSE(dialog.EndLoggedIn()) << "not open";
    }
}

TEST_F(LoginDialog, ASilentVerificationQueryRunsOutAndTheLoginGoesOn) {
    support::SideScript script;
    script.greeting = U32(8300);
    script.cut = support::SideScript::Cut::Stall;
    script.cutAfter = 12;  // the handshake, then silence
    server.SetScript(script);
    std::chrono::steady_clock::time_point clicked;
    int phase = 0;
    Script drive([&] {
        if (!dialog.IsWindow()) return false;
        if (phase++ == 0) {
            clicked = std::chrono::steady_clock::now();
            LogIn(L"admin", L"pw");
            return false;
        }
        if (server.Sessions(0).size() < 2) return false;  // the login's own connection
        const auto waited = std::chrono::steady_clock::now() - clicked;
        EXPECT_GE(waited, 4s);
        EXPECT_LT(waited, 15s);
        ::SendMessageW(dialog.Item(IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_FALSE(dialog.Run(owner));
    EXPECT_FALSE(connection.Lock()->verificationRequired);
}

TEST_F(LoginDialog, CancelInTheVerificationDialogClosesTheLoginWithoutLoggingIn) {
    Serve(8300, true, {1, 0, 0, 0, 0});
    connection.Lock()->verifiedLogin = true;
    Script drive([&] {
        HWND check = ::FindWindowW(nullptr, language.GetString(L"IDS_RANDOM_CAPTION").c_str());
        if (!dialog.IsWindow()) return false;
        if (!check) {
            if (OkEnabled()) LogIn(L"admin", L"pw");
            return false;
        }
        ::SendMessageW(::GetDlgItem(check, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_FALSE(dialog.Run(owner));
    auto settings = connection.Lock();
    EXPECT_TRUE(settings->verificationRequired);
    EXPECT_FALSE(settings->verifiedLogin);
    EXPECT_FALSE(settings->loggedIn);
    EXPECT_EQ(server.Sessions().size(), 1u) << "only the question was asked";
}

}  // namespace
