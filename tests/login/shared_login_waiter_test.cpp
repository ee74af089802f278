#include "login/shared_login_waiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "core/shared_login.h"

namespace {

using namespace std::chrono_literals;
using ombrix::PrivateMessage;

struct NoObserver final : core::PropertyObserver {
    void OnPropertyChanged() override {}
    void OnLayoutPropertyChanged() override {}
};

class RecordingPoster final : public core::MessagePoster {
  public:
    bool Post(PrivateMessage message, WPARAM, LPARAM) noexcept override {
        std::lock_guard lock(mutex_);
        posted_.push_back(message);
        return true;
    }
    void Repaint() noexcept override {}
    // What was posted, once `count` messages are there or the wait ran out.
    std::vector<PrivateMessage> Wait(size_t count, std::chrono::milliseconds limit = 5s) {
        auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (posted_.size() >= count || std::chrono::steady_clock::now() > until)
                    return std::exchange(posted_, {});
            }
            ::Sleep(20);
        }
    }

  private:
    std::mutex mutex_;
    std::vector<PrivateMessage> posted_;
};

struct Site final : login::LoginSite {
    std::wstring ResolveHost(std::wstring_view a) override { return std::wstring(a); }
    int StartConnect() override { return ++connects, 1; }
    bool CheckServerVersion(int32_t) override { return true; }
    void SetPlayState(bool) override {}
    void DisconnectForSwitch(DWORD) override {}
    bool SetCntDeviceType(int16_t) override { return true; }
    bool IsClosing() const noexcept override { return closing; }
    int connects = 0;
    bool closing = false;
};

// One control: its properties, settings and waiter.
struct Control {
    Control() { properties.Put<&core::PropertyValues::autoLogin>(true); }
    win::Guarded<core::ConnectionSettings> connection{std::in_place};
    NoObserver observer;
    core::ControlProperties properties{connection, observer};
    RecordingPoster poster;
    Site site;
    login::SharedLoginWaiter waiter{{properties, connection, poster, site}};

    // Handles what the waiter posted, as the control's window would.
    void Handle(const std::vector<PrivateMessage>& messages) {
        for (PrivateMessage m : messages) {
            if (m == ombrix::WM_OCX_SHARED_LOGIN) waiter.OnSharedLogin(0, 0);
            if (m == ombrix::WM_OCX_SHARED_LOGIN_CONNECT) waiter.OnSharedLoginConnect(0, 0);
        }
    }
};

// The process-wide texts and flag, leaving the wake count alone.
void SetShared(const wchar_t* user, const wchar_t* password, bool valid) {
    auto shared = core::SharedLoginState().Lock();
    shared->userName = user;
    shared->password = password;
    shared->valid = valid;
}

void Publish(const wchar_t* user, const wchar_t* password, bool valid) {
    SetShared(user, password, valid);
    core::WakeSharedLoginWaiters();
}

class SharedLogin : public testing::Test {
  protected:
    ~SharedLogin() override { SetShared(L"", L"", false); }
};

TEST_F(SharedLogin, ALoginElsewhereIsAdoptedAndWithAutoLoginConnectsAfterAPause) {
    Control second;
    second.waiter.Start();
    Publish(L"admin", L"pw", true);
    auto posted = second.poster.Wait(2);
    EXPECT_EQ(posted, (std::vector<PrivateMessage>{ombrix::WM_OCX_SHARED_LOGIN, ombrix::WM_OCX_SHARED_LOGIN_CONNECT}));
    second.Handle(posted);
    EXPECT_EQ(second.properties.Values().userName, L"admin");
    auto settings = second.connection.Lock();
    EXPECT_TRUE(settings->loggedIn);
    EXPECT_EQ(settings->alternate.password, L"pw");
    EXPECT_EQ(second.site.connects, 1);
}

// A login dialog open at the adoption ends as logged in and its connect goes on: no second
// connect follows.
TEST_F(SharedLogin, AnAdoptionEndsAnOpenLoginDialogInsteadOfConnectingAgain) {
    Control second;
    int ended = 0;
    login::SharedLoginWaiter waiter{{second.properties, second.connection, second.poster, second.site, [&] {
                                         ++ended;
                                         return true;
                                     }}};
    waiter.Start();
    Publish(L"admin", L"pw", true);
    for (PrivateMessage m : second.poster.Wait(2)) {
        if (m == ombrix::WM_OCX_SHARED_LOGIN) waiter.OnSharedLogin(0, 0);
        if (m == ombrix::WM_OCX_SHARED_LOGIN_CONNECT) waiter.OnSharedLoginConnect(0, 0);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(second.connection.Lock()->loggedIn);
    EXPECT_EQ(second.site.connects, 0);
    waiter.Stop();
    ::ResetEvent(core::SharedLoginEvent());
}

TEST_F(SharedLogin, NothingIsAdoptedThatIsNotValidNorByAControlThatMayNotOrIsClosing) {
    Control invalid, disabled, closing, loggedIn;
    disabled.properties.Put<&core::PropertyValues::disablePwd>(true);
    for (Control* c : {&invalid, &disabled, &closing, &loggedIn})
        c->waiter.Start();
    // The one with DisablePWD published its own properties (empty) and made them valid.
    EXPECT_TRUE(core::SharedLoginState().Lock()->valid);
    Publish(L"admin", L"pw", false);
    invalid.Handle(invalid.poster.Wait(2));
    EXPECT_FALSE(invalid.connection.Lock()->loggedIn);

    SetShared(L"admin", L"pw", true);
    disabled.Handle(disabled.poster.Wait(2));
    closing.site.closing = true;
    closing.Handle(closing.poster.Wait(2));
    loggedIn.connection.Lock()->loggedIn = true;  // its own dialog made the login
    loggedIn.Handle(loggedIn.poster.Wait(2));
    for (Control* c : {&disabled, &closing, &loggedIn}) {
        EXPECT_EQ(c->properties.Values().userName, L"");
        EXPECT_EQ(c->site.connects, 0);
    }
    EXPECT_FALSE(disabled.connection.Lock()->loggedIn);
}

TEST_F(SharedLogin, ATeardownEndsEveryWaiterAtOnceWithoutAdoption) {
    Control first, second;
    first.waiter.Start();
    second.waiter.Start();
    SetShared(L"admin", L"pw", true);
    const auto start = std::chrono::steady_clock::now();
    first.waiter.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "not the pause after a wake";
    EXPECT_FALSE(core::SharedLoginState().Lock()->valid);
    EXPECT_EQ(::WaitForSingleObject(core::SharedLoginEvent(), 0), DWORD{WAIT_TIMEOUT});
    // The other control woke, and finds nothing valid to adopt.
    second.Handle(second.poster.Wait(1));
    EXPECT_FALSE(second.connection.Lock()->loggedIn);
    // Its waiter has ended for good: a later login is not adopted.
    Publish(L"admin", L"pw", true);
    second.Handle(second.poster.Wait(1, 1500ms));
    EXPECT_FALSE(second.connection.Lock()->loggedIn);
    ::ResetEvent(core::SharedLoginEvent());
}

}  // namespace
