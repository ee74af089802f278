// MotionDlg: the alarm notification settings. Made hidden with the control's window and kept for
// its life; each showing loads the settings, OK stores them and hides it, Cancel only hides it.
// The boxes of how to notify (sound, pop-up, snapshot and its folder) follow the two boxes of
// what to notify of: with neither checked there is nothing to notify, and they are disabled.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "win/dialog.h"

namespace io {

// The settings the dialog edits.
struct AlarmChoices {
    bool motionNotify = false;
    bool ioNotify = false;
    bool alertSound = false;
    bool autoSnapshot = false;
    bool autoPopup = true;
    std::wstring folder;  // of the alarm snapshots
    bool operator==(const AlarmChoices&) const = default;
};

// What the dialog's boxes show: each one's check and whether the user can change it.
struct AlarmBoxes {
    bool motion = false, io = false, sound = false, popup = false, snapshot = false;
    bool soundEnabled = false, popupEnabled = false, snapshotEnabled = false;
    bool folderEnabled = false;  // the folder's edit and its Browse button
    bool operator==(const AlarmBoxes&) const = default;
};

// A click on either notification box: with neither checked, sound and snapshot are unchecked and
// everything below is disabled (the pop-up box keeps its check); otherwise sound, pop-up and
// snapshot are enabled and the folder keeps its state.
void FollowNotifications(AlarmBoxes& boxes) noexcept;
// A click on the snapshot box: the folder can be changed while it is checked.
void FollowSnapshot(AlarmBoxes& boxes) noexcept;
// The boxes for the settings, enabled as the two rules above leave them.
AlarmBoxes BoxesFor(const AlarmChoices& choices) noexcept;

class MotionDlg final : public win::Dialog {
  public:
    struct Setup {
        win::DialogLook look;
        std::function<AlarmChoices()> load;
        // OK: the settings as the user left them.
        std::function<void(const AlarmChoices&)> store;
        // The folder browser over `owner`, starting at `current`: the chosen folder, or nothing
        // when the user cancelled. Not given: the shell's folder browser.
        std::function<std::optional<std::wstring>(HWND owner, const std::wstring& current)> browse;
        // A reference to the control, held while the browser runs (the page may release it).
        std::function<IUnknown*()> keepAlive;
    };

    explicit MotionDlg(Setup setup);

    // Made hidden, owned by the control's window.
    bool CreateHidden(HWND control) { return Create(control); }
    // Menu command 164 and ShowAlarmNotifyDlg: the settings loaded, the dialog shown and kept on
    // top of other windows.
    void Show();
    int32_t ShowAlarmNotifyDlg() {
        Show();
        return 0;
    }
    bool IsShown() const noexcept { return IsWindow() && ::IsWindowVisible(Hwnd()); }
    // Ends the window with the control.
    void Close() noexcept { End(IDCANCEL); }

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    AlarmBoxes ReadBoxes() const;
    void ShowBoxes(const AlarmBoxes& boxes);
    void Browse();
    void StoreAndHide();
    bool Checked(int id) const;

    Setup setup_;
};

}  // namespace io
