#include "win/dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "dialog_test_ids.h"
#include "win/handle.h"

namespace {

std::wstring TextOf(HWND hwnd) {
    wchar_t text[128] = {};
    ::GetWindowTextW(hwnd, text, 128);
    return text;
}

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_CAPTION"},
    {IDC_TEST_LABEL, L"IDS_LABEL"},
    {IDOK, L"IDS_BUTTON_OK"},
};

// Notes what initialisation found, then ends as the test asks.
class TestDialog : public win::Dialog {
  public:
    TestDialog() : Dialog(IDD_TEST_DIALOG, kTexts) {}

    enum class Then { End, Cancel, Stay } then = Then::End;
    std::wstring caption, label, button;
    HFONT labelFont = nullptr;
    DWORD exStyle = 0;
    bool finalMessage = false;

  protected:
    bool OnInitDialog() override {
        caption = TextOf(Hwnd());
        label = TextOf(Item(IDC_TEST_LABEL));
        button = TextOf(Item(IDOK));
        labelFont = reinterpret_cast<HFONT>(::SendMessageW(Item(IDC_TEST_LABEL), WM_GETFONT, 0, 0));
        exStyle = static_cast<DWORD>(::GetWindowLongW(Hwnd(), GWL_EXSTYLE));
        if (then == Then::End) End(42);
        if (then == Then::Cancel) ::PostMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    void OnFinalMessage() override { finalMessage = true; }
};

std::wstring Lookup(std::wstring_view key) {
    return L"<" + std::wstring(key) + L">";
}

TEST(Dialog, InitialisationAppliesTheTextsTheFontAndTheRightToLeftStyles) {
    win::UniqueFont font(::CreateFontW(-12, 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
    TestDialog dialog;
    dialog.SetLook({&Lookup, font.Get(), true});
    EXPECT_EQ(dialog.DoModal(nullptr), 42);
    EXPECT_EQ(dialog.caption, L"<IDS_CAPTION>");
    EXPECT_EQ(dialog.label, L"<IDS_LABEL>");
    EXPECT_EQ(dialog.button, L"<IDS_BUTTON_OK>");
    EXPECT_EQ(dialog.labelFont, font.Get());
    EXPECT_EQ(dialog.exStyle & win::Dialog::kRightToLeftStyles, win::Dialog::kRightToLeftStyles);
    EXPECT_TRUE(dialog.finalMessage);
    EXPECT_EQ(dialog.Hwnd(), nullptr);
}

TEST(Dialog, WithoutALookTheTemplateStaysAsItIs) {
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(nullptr), 42);
    EXPECT_EQ(dialog.caption, L"from the template");
    EXPECT_EQ(dialog.label, L"from the template");
    EXPECT_EQ(dialog.exStyle & win::Dialog::kRightToLeftStyles, 0u);
}

TEST(Dialog, CancelEndsAModalDialogUnlessHandled) {
    TestDialog dialog;
    dialog.then = TestDialog::Then::Cancel;
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
}

TEST(Dialog, AModelessDialogLivesUntilItIsEnded) {
    TestDialog dialog;
    dialog.then = TestDialog::Then::Stay;
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND hwnd = dialog.Hwnd();
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_FALSE(dialog.Create(nullptr));  // one window per object
    dialog.End(0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(dialog.finalMessage);
}

TEST(Dialog, AMissingTemplateMakesNoDialog) {
    class Missing : public win::Dialog {
      public:
        Missing() : Dialog(9999) {}
    } dialog;
    EXPECT_EQ(dialog.DoModal(nullptr), -1);
    EXPECT_FALSE(dialog.Create(nullptr));
}

}  // namespace
