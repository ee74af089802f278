// A dialog over a resource template, modal or modeless; each dialog is one class deriving from it.
// The base gives every dialog the same look: texts from a table of control ids and text keys, the
// font it is handed, and the right-to-left styles when the language is written that way.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Looks a text key up (in the language table).
using TextLookup = std::function<std::wstring(std::wstring_view key)>;

// One control's text by key; the id Dialog::kCaption stands for the dialog's own caption.
struct DialogText {
    int id;
    std::wstring_view key;
};

struct DialogLook {
    TextLookup text;
    HFONT font = nullptr;  // given to every control of the dialog; the caller keeps it alive
    bool rightToLeft = false;
};

class Dialog {
  public:
    static constexpr int kCaption = 0;
    static constexpr DWORD kRightToLeftStyles = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;  // 0x402000

    // `texts` is a table with static storage, applied at initialisation.
    explicit Dialog(int templateId, std::span<const DialogText> texts = {}) noexcept
        : templateId_(templateId), texts_(texts) {}
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    // Before the dialog is made.
    void SetLook(DialogLook look) { look_ = std::move(look); }
    const DialogLook& Look() const noexcept { return look_; }

    // Runs the dialog modally; returns what End was given, or -1 when the dialog can't be made.
    // Nothing of this object is touched once the modal loop has ended, so a handler may destroy it.
    INT_PTR DoModal(HWND owner);
    // Creates the dialog modeless; it is shown when its template says so.
    bool Create(HWND owner);
    // Ends a modal dialog with `result`; destroys a modeless one.
    void End(INT_PTR result) noexcept;
    // Ends the dialog and destroys its window at once, modal or not: its WM_DESTROY (and its child
    // dialogs') has run when this returns. A modal loop running it returns at its next message.
    void Destroy() noexcept;

    HWND Hwnd() const noexcept { return hwnd_; }
    bool IsWindow() const noexcept { return hwnd_ && ::IsWindow(hwnd_); }
    HWND Item(int id) const noexcept { return ::GetDlgItem(hwnd_, id); }

  protected:
    // Runs first at initialisation: takes over the controls (subclassing them), so that the look
    // reaches them too.
    virtual void BindControls() {}
    // Runs after the texts and the font are applied; true lets the system set the focus.
    virtual bool OnInitDialog() { return true; }
    // True with `result` set when the message was handled. IDOK and IDCANCEL that a derived class
    // leaves alone end the dialog with their id.
    virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // After WM_NCDESTROY; the handle is already cleared.
    virtual void OnFinalMessage() {}

  private:
    static INT_PTR CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
    INT_PTR Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    bool LoadTemplate(std::vector<std::byte>& out) const;
    void ApplyLook();

    int templateId_;
    std::span<const DialogText> texts_;
    DialogLook look_;
    HWND hwnd_ = nullptr;
    bool modal_ = false;
};

// Ends every dialog box of this thread that `owner` owns, directly or through another window:
// the modal dialogs and message boxes opened over it, each with IDCANCEL. Each modal loop ends as
// soon as the call it runs under returns to it.
void EndOwnedDialogs(HWND owner) noexcept;

}  // namespace win
