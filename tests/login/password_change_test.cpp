#include "login/password_change.h"

#include <gtest/gtest.h>

#include <string>

#include "account_ids.h"
#include "lang/language.h"
#include "login/scramble.h"
#include "win/text.h"

namespace {

using login::AccountResult;
using login::ChangeShown;

TEST(PasswordChange, TheEditsFollowTheirCheckBoxesAndOKWaitsForEither) {
    struct Case {
        bool setPassword, setHint;
        login::ChangeEnabling want;
    };
    const Case cases[] = {
        {false, false, {false, false, false}},
        {true, false, {true, false, true}},
        {false, true, {false, true, true}},
        {true, true, {true, true, true}},
    };
    for (const Case& c : cases) {
        login::ChangeEnabling e = login::EnablingOf(c.setPassword, c.setHint);
        EXPECT_EQ(e.newPassword, c.want.newPassword) << c.setPassword << c.setHint;
        EXPECT_EQ(e.hint, c.want.hint) << c.setPassword << c.setHint;
        EXPECT_EQ(e.ok, c.want.ok) << c.setPassword << c.setHint;
    }
}

TEST(PasswordChange, OKSendsTheScrambledPasswordAndTheChosenParts) {
    login::ChangeForm form{.user = L"admin",
                           .password = L"abc",
                           .newPassword = L"n3w",
                           .confirmation = L"n3w",
                           .hint = L"the usual",
                           .setPassword = true,
                           .setHint = true};
    std::optional<login::AccountChange> change = login::ChangeRequestOf(form);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->user, "admin");
    EXPECT_EQ(change->scrambledPassword, "646464");  // "abc": each byte plus the length less its index
    EXPECT_EQ(change->thirdText, "admin");
    EXPECT_EQ(change->newPassword, "n3w");
    EXPECT_EQ(change->newHint, "the usual");
    EXPECT_EQ(change->option, 6);

    form.setPassword = false;
    EXPECT_EQ(login::ChangeRequestOf(form)->option, 4);
    form.setPassword = true;
    form.setHint = false;
    EXPECT_EQ(login::ChangeRequestOf(form)->option, 2);
}

TEST(PasswordChange, AConfirmationThatDiffersStopsOnlyANewPassword) {
    login::ChangeForm form{.user = L"admin", .newPassword = L"one", .confirmation = L"two", .setPassword = true};
    EXPECT_FALSE(login::ChangeRequestOf(form));
    form.setPassword = false;
    form.setHint = true;
    EXPECT_TRUE(login::ChangeRequestOf(form));
}

TEST(PasswordChange, EachWorkerResultIsShownOnceAndRefusalKeepsOKDisabled) {
    struct Case {
        AccountResult result;
        ChangeShown shown;
        bool okEnabled;
        const wchar_t* text;  // null: no message box
        bool closes;
    };
    const Case cases[] = {
        {AccountResult::NotSupported, ChangeShown::NotSupported, true, L"IDS_VS_SERVER_NOT_SUPPORT", false},
        {AccountResult::ConnectFailed, ChangeShown::CannotConnect, true, L"IDS_CANTCNTSERVER", true},
        {AccountResult::Hint, ChangeShown::HintReceived, true, nullptr, false},
        {AccountResult::Changed, ChangeShown::Changed, true, L"IDS_VS_NEW_PWD_UPDATE_OK", true},
        {AccountResult::NotCompleted, ChangeShown::NotCompleted, true, L"IDS_LOGINERR", false},
        {AccountResult::Refused, ChangeShown::Refused, false, L"IDS_VS_NEW_PWD_CNT_CHANGE", true},
    };
    for (const Case& c : cases) {
        auto wp = static_cast<WPARAM>(c.result);
        std::optional<login::ChangeNotice> notice = login::NoticeOf(wp);
        ASSERT_TRUE(notice) << wp;
        EXPECT_EQ(notice->shown, c.shown) << wp;
        EXPECT_EQ(notice->okEnabled, c.okEnabled) << wp;
        std::optional<login::ChangeMessage> message = login::MessageOf(static_cast<WPARAM>(notice->shown));
        ASSERT_EQ(message.has_value(), c.text != nullptr) << wp;
        if (!message) continue;
        EXPECT_EQ(message->textKey, c.text) << wp;
        EXPECT_EQ(message->closes, c.closes) << wp;
    }
    EXPECT_FALSE(login::NoticeOf(6));
    EXPECT_FALSE(login::MessageOf(0));
    EXPECT_FALSE(login::MessageOf(7));
}

// The dialog as the login dialog shows it, in English and with the shipped texts.
class ChangeDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ::CoInitialize(nullptr);
        language_ = new lang::CLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        wchar_t exe[MAX_PATH];
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring path(exe);
        path.resize(path.rfind(L'\\'));  // build/tests
        path.resize(path.rfind(L'\\'));  // build
        ASSERT_TRUE(language_->Load(path + L"\\install\\" + lang::kStringTableFile));
    }
    static void TearDownTestSuite() {
        delete language_;
        language_ = nullptr;
        ::CoUninitialize();
    }

    ChangeDialog() {
        dialog.SetLook({[](std::wstring_view key) { return language_->GetString(key); }, language_->GetFont(), false});
        dialog.SetServer(L"127.0.0.1", 1, 1);
        EXPECT_TRUE(dialog.Create(nullptr));
    }

    bool Enabled(int id) const { return ::IsWindowEnabled(dialog.Item(id)) != FALSE; }
    void Click(int id) { ::SendMessageW(dialog.Item(id), BM_CLICK, 0, 0); }

    static lang::CLanguage* language_;
    login::CChgPwdDlg dialog;
};
lang::CLanguage* ChangeDialog::language_ = nullptr;

TEST_F(ChangeDialog, StartsWithOnlyTheAccountEditable) {
    EXPECT_TRUE(Enabled(IDC_CHGPWD_USER));
    EXPECT_TRUE(Enabled(IDC_CHGPWD_PASSWORD));
    for (int id : {IDC_CHGPWD_NEW_PASSWORD, IDC_CHGPWD_CONFIRMATION, IDC_CHGPWD_HINT, IDOK})
        EXPECT_FALSE(Enabled(id)) << id;
    wchar_t caption[64] = {};
    ::GetWindowTextW(dialog.Hwnd(), caption, 64);
    EXPECT_STREQ(caption, L"Change Password");
}

TEST_F(ChangeDialog, CheckBoxesEnableTheirEditsAndOK) {
    Click(IDC_CHGPWD_SET_PASSWORD);
    EXPECT_TRUE(Enabled(IDC_CHGPWD_NEW_PASSWORD));
    EXPECT_TRUE(Enabled(IDC_CHGPWD_CONFIRMATION));
    EXPECT_FALSE(Enabled(IDC_CHGPWD_HINT));
    EXPECT_TRUE(Enabled(IDOK));
    Click(IDC_CHGPWD_SET_HINT);
    Click(IDC_CHGPWD_SET_PASSWORD);
    EXPECT_FALSE(Enabled(IDC_CHGPWD_NEW_PASSWORD));
    EXPECT_TRUE(Enabled(IDC_CHGPWD_HINT));
    EXPECT_TRUE(Enabled(IDOK));
    Click(IDC_CHGPWD_SET_HINT);
    EXPECT_FALSE(Enabled(IDOK));
}

// Every text fits its control, in the dialog's font, and no two controls overlap.
TEST_F(ChangeDialog, NothingIsClippedOrOverlaps) {
    std::vector<std::pair<int, RECT>> rects;
    for (HWND child = ::GetWindow(dialog.Hwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        int id = ::GetDlgCtrlID(child);
        for (const auto& [other, o] : rects) {
            RECT both{};
            EXPECT_FALSE(::IntersectRect(&both, &r, &o)) << id << " overlaps " << other;
        }
        rects.emplace_back(id, r);

        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        if (std::wstring(cls) != L"Static" && std::wstring(cls) != L"Button") continue;
        wchar_t text[128] = {};
        int length = ::GetWindowTextW(child, text, 128);
        HDC dc = ::GetDC(child);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text, length, &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(child, dc);
        // A check box's text starts after its box.
        int room = r.right - r.left - (id == IDC_CHGPWD_SET_PASSWORD || id == IDC_CHGPWD_SET_HINT ? 20 : 0);
        if (id != IDOK && id != IDCANCEL) {
            EXPECT_LE(extent.cx, room) << id;
        }
        EXPECT_LE(extent.cy, r.bottom - r.top) << id;
    }
}

}  // namespace
