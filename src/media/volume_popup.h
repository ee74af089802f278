// CVolumnDlg: the small popup through which the user switches one audio direction on and off,
// shown at the cursor by AudioControlX (the speaker) and MicControlX (the microphone). It is made
// hidden with the control's window and lives as long as it; closing it only hides it. Its Enable
// box asks the control to switch the direction by a posted WM_OCX_AUDIO_SWITCH.
#pragma once

#include <windows.h>

#include <functional>

#include "core/connection_settings.h"
#include "win/dialog.h"

namespace media {

enum class AudioDirection : int { Speaker = 0, Microphone = 1 };

// Sent to the popup (and the stream-settings window): wParam the direction, lParam non-zero on.
inline constexpr UINT WM_AUDIO_STATE = 0x09FC;

class CVolumnDlg final : public win::Dialog {
  public:
    struct Setup {
        win::DialogLook look;
        std::function<HWND()> control;  // the control's window, which the Enable box posts to
        // ">>": the stream-settings window on its audio tab; the button is disabled without it.
        std::function<void()> openAudioSettings;
    };

    explicit CVolumnDlg(Setup setup);

    // Made hidden, owned by the control's window.
    bool CreateHidden(HWND control);
    // The popup for `type`: its title and icons, the Enable box enabled when the camera has the
    // direction and checked when it runs; shown with its top-left corner at `at` (screen).
    void ShowFor(core::DeviceMode mode, AudioDirection type, bool available, bool on, POINT at);
    void Hide() noexcept;
    // Ends the window with the control.
    void Close() noexcept { End(IDCANCEL); }

    AudioDirection Type() const noexcept { return type_; }
    core::DeviceMode Mode() const noexcept { return mode_; }
    bool IsShown() const noexcept { return IsWindow() && ::IsWindowVisible(Hwnd()); }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnEnableClicked();

    Setup setup_;
    core::DeviceMode mode_ = core::DeviceMode::Server;
    AudioDirection type_ = AudioDirection::Speaker;
};

}  // namespace media
