// The chooser over a drawn rectangle: its buttons as the size test allows them, each choice
// applied to the region, and the notice instead of the chooser when nothing more may be added.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "detect/mask_dialog.h"
#include "mask_dialog_ids.h"

namespace detect {
namespace {

// Each text is its own key in brackets, so a test can tell which key a control or notice asked
// for.
win::DialogLook Look() {
    return {.text = [](std::wstring_view key) { return L"[" + std::wstring(key) + L"]"; }};
}

// The visible dialog box owned by `owner`, if there is one.
struct DialogSearch {
    HWND owner, found = nullptr;
};
BOOL CALLBACK MatchOwned(HWND h, LPARAM lp) {
    auto& s = *reinterpret_cast<DialogSearch*>(lp);
    wchar_t name[16] = {};
    ::GetClassNameW(h, name, 16);
    // #32770 is the window class of system dialogs, message boxes included, so one search finds
    // both the chooser and the notice. Returning TRUE goes on to the next window.
    if (std::wstring_view(name) != L"#32770" || !::IsWindowVisible(h) || ::GetWindow(h, GW_OWNER) != s.owner)
        return TRUE;
    s.found = h;
    return FALSE;
}
// Gives null while no such dialog is up. Only this thread's windows are searched, which is enough
// because the timer callback runs on the thread that opens the dialog.
HWND OwnedDialog(HWND owner) {
    DialogSearch search{owner};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs `step` on a timer while a modal loop runs, until it returns true.
class WhileModal {
  public:
    explicit WhileModal(std::function<bool()> step) {
        step_ = std::move(step);
        // Without a window, SetTimer picks the id itself, and KillTimer needs that id. The modal
        // loop dispatches the ticks, so the step runs while the call under test is still blocked.
        id_ = ::SetTimer(nullptr, 0, 50, &Tick);
    }
    // A script is declared after the locals its step captures, so it is destroyed first and no
    // tick can reach them once they are gone.
    ~WhileModal() {
        ::KillTimer(nullptr, id_);
        step_ = nullptr;
    }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // A step that returns false, usually because the dialog is not up yet, is tried again at
        // the next tick; after true, later ticks do nothing.
        if (step_ && step_()) step_ = nullptr;
    }
    // A timer callback gets no pointer of the caller's, so the step is static, and only one
    // WhileModal may exist at a time.
    static inline std::function<bool()> step_;
    UINT_PTR id_;
};

// STATIC is a system class, so no window class has to be registered for the owner.
struct Owner {
    HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"editor", WS_POPUP | WS_VISIBLE, 100, 100, 360, 240, nullptr, nullptr,
                                  nullptr, nullptr);
    ~Owner() { ::DestroyWindow(hwnd); }
};

TEST(MaskChooser, OffersWhatTheSizeTestAllowsAndAppliesTheChoice) {
    struct Case {
        const char* name;
        RECT drawn;
        int press;  // IDC_MASK_ADD, IDC_MASK_DELETE or IDCANCEL
        bool addEnabled, deleteEnabled;
        bool changed;
        int rectsAfter;
    };
    // Two separate squares are there at the start. The added one touches neither, giving 3; the
    // deleted area covers the first whole, leaving 1.
    const Case cases[] = {
        {"add", {50, 50, 80, 80}, IDC_MASK_ADD, true, true, true, 3},
        {"delete", {0, 0, 50, 50}, IDC_MASK_DELETE, true, true, true, 1},
        {"cancel", {50, 50, 80, 80}, IDCANCEL, true, true, false, 2},
    };
    for (const Case& c : cases) {
        Owner owner;
        MaskRegion region;
        ASSERT_TRUE(region.Apply(MaskChoice::Add, {10, 10, 40, 40}));
        ASSERT_TRUE(region.Apply(MaskChoice::Add, {100, 100, 150, 150}));
        bool seen = false, addEnabled = false, deleteEnabled = false;
        std::wstring addText;
        WhileModal script([&] {
            HWND chooser = OwnedDialog(owner.hwnd);
            if (!chooser) return false;
            seen = true;
            // The button states are read before the click, because the chooser is gone once
            // EditMaskRegion returns.
            addEnabled = ::IsWindowEnabled(::GetDlgItem(chooser, IDC_MASK_ADD));
            deleteEnabled = ::IsWindowEnabled(::GetDlgItem(chooser, IDC_MASK_DELETE));
            wchar_t text[64] = {};
            ::GetWindowTextW(::GetDlgItem(chooser, IDC_MASK_ADD), text, 64);
            addText = text;
            ::PostMessageW(::GetDlgItem(chooser, c.press), BM_CLICK, 0, 0);
            // The click is posted, not sent, so this step finishes before the dialog handles it
            // and closes.
            return true;
        });
        EXPECT_EQ(EditMaskRegion(owner.hwnd, region, c.drawn, Look()), c.changed) << c.name;
        // Fails if no chooser came up, which the cancel case's unchanged result alone would not
        // show.
        EXPECT_TRUE(seen) << c.name;
        EXPECT_EQ(addEnabled, c.addEnabled) << c.name;
        EXPECT_EQ(deleteEnabled, c.deleteEnabled) << c.name;
        EXPECT_EQ(addText, L"[IDS_VS_ADD]");
        ASSERT_TRUE(region.Shape()) << c.name;
        EXPECT_EQ(static_cast<int>(region.Shape()->rects.size()), c.rectsAfter) << c.name;
    }
}

TEST(MaskChooser, AFullRegionGetsTheNoticeAndADisabledDelete) {
    Owner owner;
    MaskRegion region;
    // The squares are 5 rows high and start 10 rows apart, so they never merge and each stays a
    // rectangle of its own.
    for (int i = 0; i < 22; ++i)
        ASSERT_TRUE(region.Apply(MaskChoice::Add, {0, i * 10, 20, i * 10 + 5}));

    // Nothing may be added: the notice, and no chooser.
    std::wstring notice;
    {
        // The inner block ends this script before the next one is made, as both would share the
        // static step.
        WhileModal script([&] {
            HWND box = OwnedDialog(owner.hwnd);
            if (!box) return false;
            for (HWND item = ::FindWindowExW(box, nullptr, L"Static", nullptr); item;
                 item = ::FindWindowExW(box, item, L"Static", nullptr)) {
                wchar_t text[128] = {};
                ::GetWindowTextW(item, text, 128);
                // A message box may also have a Static without text, for an icon, so empty ones
                // are passed over.
                if (*text) notice = text;
            }
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            return true;
        });
        // This square lies apart from the column, so adding it would take a 23rd rectangle.
        EXPECT_FALSE(EditMaskRegion(owner.hwnd, region, {100, 0, 104, 4}, Look()));
    }
    EXPECT_EQ(notice, L"[IDS_VS_CANT_ADD_MORE_BLOCK]");
    EXPECT_EQ(region.Shape()->rects.size(), 22u);

    // A cut through every square would need 44 rectangles: only Cancel and a covering Add remain.
    bool deleteEnabled = true;
    WhileModal script([&] {
        HWND chooser = OwnedDialog(owner.hwnd);
        if (!chooser) return false;
        // The flag starts out true, so only a chooser that was really found can turn it false.
        deleteEnabled = ::IsWindowEnabled(::GetDlgItem(chooser, IDC_MASK_DELETE));
        ::PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_FALSE(EditMaskRegion(owner.hwnd, region, {8, 0, 360, 240}, Look()));
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(region.Shape()->rects.size(), 22u);
}

}  // namespace
}  // namespace detect
