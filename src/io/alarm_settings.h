// How the control notifies the user of an alarm. The page and the settings dialog set the
// switches on the user-interface thread; the alarm handlers read them, some on other threads.
#pragma once

#include <atomic>
#include <string>

namespace io {

class AlarmSettings {
  public:
    bool AlertSound() const noexcept { return alertSound_; }
    bool AutoSnapshot() const noexcept { return autoSnapshot_; }
    bool AutoPopup() const noexcept { return autoPopup_; }
    void SetAutoPopup(bool on) noexcept { autoPopup_ = on; }

    // Dispatch methods; both always succeed.
    bool EnableAlertSound(bool enable) noexcept {
        alertSound_ = enable;
        return true;
    }
    bool AutoSnapShotToFile(bool enable) noexcept {
        autoSnapshot_ = enable;
        return true;
    }
    // With the pop-up switch on: the top-level window of exactly this title, when there is one,
    // gets the focus and is shown maximised; an empty title names none. Always true.
    bool PopupCurrentWindow(const std::wstring& title) const;

  private:
    std::atomic<bool> alertSound_{false};    // play a sound on an alarm
    std::atomic<bool> autoSnapshot_{false};  // save a picture on an alarm
    std::atomic<bool> autoPopup_{true};      // the page may bring its window up on an alarm
};

}  // namespace io
