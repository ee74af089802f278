// The library's dialogs: the dome's control dialog (a modeless tool window) and its OSD menu keys
// (a child dialog the host places). Both belong to the thread that opened them. They report what
// the user does through the UI relay, and show what the data side relays back.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "domesetup/engine.h"
#include "win/dialog.h"
#include "win/window.h"

namespace domesetup {

// Texts given with DomeSetup_SetText, else the English ones. Guarded: any thread may set them.
bool SetText(std::string_view key, const wchar_t* text);
std::wstring Text(std::wstring_view key);

// A button that reports its press and its release: the release also when the mouse leaves it
// pressed, the capture goes elsewhere or the window is hidden, so that no move outlives the press.
class HoldButton : public win::Window {
  public:
    using Report = void (*)(void* owner, int id, bool pressed);
    void Bind(HWND button, void* owner, Report report) noexcept;
    void Release() noexcept;  // reports the release of a press still held
    bool Held() const noexcept { return held_; }

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    void* owner_ = nullptr;
    Report report_ = nullptr;
    bool held_ = false;
};

// Draws an arrow button (owner-drawn) pointing the way its id says.
void DrawArrowButton(const DRAWITEMSTRUCT& item, int dx, int dy);

class ControlDialog;
class OsdDialog;

// The dialogs of this copy; user-interface thread only.
class Dialogs {
  public:
    static Dialogs& Instance();

    // Relay ids: a control dialog is kControlBase + dome, an OSD dialog kOsdBase + dome.
    static constexpr int kControlBase = 0x1000;
    static constexpr int kOsdBase = 0x2000;
    static int DomeOfDialog(int dialog) noexcept;

    bool OpenControl(int dome, HWND owner, POINT position, bool show);
    HWND ControlHandle(int dome) const noexcept;
    HWND OpenOsd(int dome, HWND parent, bool show);
    void CloseControl() noexcept;
    void CloseOsd() noexcept;
    void CloseAll() noexcept;

    bool IsOpen(int dialog) const noexcept;
    int Answer(int dialog, int code, int value) noexcept;  // the data side's relay to a dialog

    // Where a dialog opens, set by InitDlg.
    void SetPosition(POINT p) noexcept { position_ = p; }
    POINT Position() const noexcept { return position_; }

  private:
    Dialogs();
    ~Dialogs();
    std::unique_ptr<ControlDialog> control_;
    std::unique_ptr<OsdDialog> osd_;
    POINT position_{};
};

// The data side's handling of a relayed report (what DomeSetup_KrData_Answer does).
int DataAnswer(int dialog, int code, int value) noexcept;
// The data side's report to a dialog: through the host's relay, or straight when it has none.
void RelayToDialog(int dialog, int code, int value) noexcept;

}  // namespace domesetup
