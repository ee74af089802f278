// The login through the control's own dialog against the development server, the dialog driven
// as a user drives it (its window found, texts typed, buttons clicked) while the control's modal
// loop runs inside the page's Connect; a second control that adopts the login; and the account
// buttons: a password changed through the dialog they open, and the hint the server keeps.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "page_fixture.h"

namespace systemtest {

namespace {

// Both areas are 332 by 252 pixels (342 - 10, 262 - 10), with 8 pixels between them, so two
// controls sit side by side in one window without overlapping.
constexpr RECT kArea{10, 10, 342, 262};
constexpr RECT kSecondArea{350, 10, 682, 262};

// Ids of the login dialog's controls.
constexpr int kUserEdit = 223, kPasswordEdit = 208, kMessageLine = 209, kForgotButton = 300, kChangeButton = 450;
// And of the password-change dialog's: user name and password as in the login dialog.
constexpr int kSetPasswordCheck = 351, kNewPasswordEdit = 454, kConfirmationEdit = 456;

// Each test first sets up a Script and only then calls Connect, because Connect does not return
// while the login dialog is open. The script's step returns false to be run again later and true
// once it is done; a phase counter, kept outside the step, tells it where to go on.
class LoginTest : public PageTest {
  protected:
    // The recorder goes on receiving events after this returns, so the tests declare it before the
    // container, which is then destroyed first.
    std::unique_ptr<host::ControlContainer> Embed(const devserver::DevServer& server, Recorder& recorder,
                                                  const RECT& area) {
        return EmbedControl(recorder, window.Hwnd(), area, server);
    }

    // As a fixture member it outlives the test body's locals, so the containers are destroyed
    // before the window that hosts them.
    TestWindow window;
};

TEST_F(LoginTest, AWrongPasswordThenTheRightOneThenVideoAndASecondControlAdoptsTheLogin) {
    auto server = StartServer();

    Recorder first, second;
    auto page = Embed(*server, first, kArea);
    auto other = Embed(*server, second, kSecondArea);
    // Set before the first control logs in; the test never calls Connect on this one, so its
    // OnPlay can only come from the adopted login.
    Put(*other, L"AutoLogin", true);

    int phase = 0;
    std::wstring refused;
    bool sawLoginFail = false;
    Script drive([&] {
        // The step may run before the dialog exists; false then simply asks for another run.
        // #32770 is the window class of standard dialogs.
        HWND dialog = ::FindWindowW(L"#32770", L"Login");
        if (!dialog) return false;
        HWND ok = ::GetDlgItem(dialog, IDOK);
        switch (phase) {
            case 0:
                ::SetWindowTextW(::GetDlgItem(dialog, kUserEdit), L"viewer");
                ::SetWindowTextW(::GetDlgItem(dialog, kPasswordEdit), L"wrong");
                ::SendMessageW(ok, BM_CLICK, 0, 0);
                // The click was sent, not posted, so its handler has already run. Phase 1 relies
                // on this: an enabled OK there has to mean that the attempt has ended, not that it
                // has yet to begin.
                ++phase;
                return false;
            case 1:
                if (!::IsWindowEnabled(ok)) return false;  // the login is under way
                refused = TextOf(::GetDlgItem(dialog, kMessageLine));
                // Sampled here because, once Connect has returned, the recorder could no longer
                // tell whether the event came while the dialog was open.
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
    // A dialog that ended early would leave 0 or 1 here.
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(refused, L"Login failed. Please check the user name and password.");
    EXPECT_TRUE(sawLoginFail) << "the refusal was told to the page while the dialog stayed open";
    EXPECT_EQ(::FindWindowW(L"#32770", L"Login"), nullptr);

    // Connect returns before any picture has arrived, so messages must be pumped until the event
    // comes.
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
    auto server = StartServer();
    Recorder recorder;
    auto page = Embed(*server, recorder, kArea);
    bool closed = false;
    Script drive([&] {
        if (!::FindWindowW(L"#32770", L"Login")) return false;
        // The host closes the control from inside the dialog's modal loop.
        page->Close();
        // Set only after Close has returned, so it also shows that Close does not wait for the
        // modal loop it was called from.
        closed = true;
        return true;
    });
    // The result is left unchecked: what counts is that the call returns at all after its control
    // was closed beneath it.
    Call(*page, L"Connect");
    EXPECT_TRUE(closed);
    EXPECT_EQ(::FindWindowW(L"#32770", L"Login"), nullptr);
    EXPECT_FALSE(recorder.Has(L"OnConnect"));
}

TEST_F(LoginTest, APasswordChangedThroughTheDialogRefusesTheOldPasswordAndLogsInWithTheNewOne) {
    auto server = StartServer();
    Recorder recorder;
    auto page = Embed(*server, recorder, kArea);

    int phase = 0;
    std::wstring changed, refused;
    Script drive([&] {
        HWND login = FindDialog(L"Login", true);
        if (!login) return false;
        switch (phase) {
            case 0:
                // The step has to return while the change dialog is open, or phase 1 could never
                // fill it in. A click sent with SendMessage would wait for its handler, and so for
                // that dialog's modal loop.
                Press(login, kChangeButton);
                ++phase;
                return false;
            case 1: {
                HWND change = FindDialog(L"Change Password", true);
                if (!change) return false;
                Type(change, kUserEdit, L"viewer");
                Type(change, kPasswordEdit, L"s3cret");
                ::SendDlgItemMessageW(change, kSetPasswordCheck, BM_CLICK, 0, 0);
                Type(change, kNewPasswordEdit, L"n3w-one");
                Type(change, kConfirmationEdit, L"n3w-one");
                Press(change, IDOK);
                ++phase;
                return false;
            }
            case 2: {
                // The message box has the same title as the dialog that opened it; the flag, false
                // here and true in phase 1, keeps the two searches apart.
                HWND box = FindDialog(L"Change Password", false);
                if (!box) return false;
                changed = Acknowledge(box);
                ++phase;
                return false;
            }
            case 3:
                // A modal dialog disables its owner and enables it again as it ends, so the login
                // window's own state shows when typing can go on.
                if (!::IsWindowEnabled(login)) return false;  // the change dialog still closes
                EXPECT_EQ(FindDialog(L"Change Password", true), nullptr) << "the change closed its dialog";
                Type(login, kUserEdit, L"viewer");
                Type(login, kPasswordEdit, L"s3cret");
                ::SendDlgItemMessageW(login, IDOK, BM_CLICK, 0, 0);
                ++phase;
                return false;
            case 4:
                if (!::IsWindowEnabled(::GetDlgItem(login, IDOK))) return false;  // the login is under way
                refused = TextOf(::GetDlgItem(login, kMessageLine));
                // Only the password is replaced; the user name typed in phase 3 is still in its
                // field.
                Type(login, kPasswordEdit, L"n3w-one");
                ::SendDlgItemMessageW(login, IDOK, BM_CLICK, 0, 0);
                ++phase;
                return true;
        }
        return true;
    });
    EXPECT_EQ(Call(*page, L"Connect"), -1);
    // One count for each phase: change dialog opened, filled in, its message acknowledged, old
    // password tried, new password tried.
    EXPECT_EQ(phase, 5);
    EXPECT_EQ(changed, L"The password has been changed.");
    EXPECT_EQ(refused, L"Login failed. Please check the user name and password.") << "the old password still works";
    ASSERT_TRUE(Pump(15000, [&] { return recorder.Has(L"OnPlay"); })) << "no video with the new password";
    EXPECT_EQ(Call(*page, L"IsLogin"), -1);
    EXPECT_EQ(Call(*page, L"IsPlay"), -1);
    EXPECT_EQ(page->Close(), 0u);
}

TEST_F(LoginTest, ForgotPasswordShowsTheHintTheServerKeeps) {
    devserver::Options options;
    options.hint = "the first pet";
    auto server = StartServer(options);
    Recorder recorder;
    auto page = Embed(*server, recorder, kArea);

    int phase = 0;
    std::wstring shown;
    Script drive([&] {
        HWND login = FindDialog(L"Login", true);
        if (!login) return false;
        switch (phase) {
            case 0:
                Type(login, kUserEdit, L"viewer");
                Press(login, kForgotButton);
                ++phase;
                return false;
            case 1: {
                HWND box = FindDialog(L"Hint", false);
                if (!box) return false;
                shown = Acknowledge(box);
                ++phase;
                return false;
            }
            case 2:
                // Cancelling ends the dialog and lets Connect return. The phase is not advanced
                // here, so the test expects 2, the count reached once the hint was acknowledged.
                Press(login, IDCANCEL);
                return true;
        }
        return true;
    });
    Call(*page, L"Connect");
    EXPECT_EQ(phase, 2);
    // The dialog puts "Hint : " before the text set in the server's options.
    EXPECT_EQ(shown, L"Hint : the first pet");
    EXPECT_FALSE(recorder.Has(L"OnConnect"));
    EXPECT_EQ(page->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
