// How the control notifies the user of an alarm. The page and the settings dialog set the
// switches on the user-interface thread; the alarm handlers read them, some on other threads.
#pragma once

#include <atomic>

namespace io {

class AlarmSettings {
  public:
    bool AlertSound() const noexcept { return alertSound_; }
    bool AutoSnapshot() const noexcept { return autoSnapshot_; }

    // Dispatch methods; both always succeed.
    bool EnableAlertSound(bool enable) noexcept {
        alertSound_ = enable;
        return true;
    }
    bool AutoSnapShotToFile(bool enable) noexcept {
        autoSnapshot_ = enable;
        return true;
    }

  private:
    std::atomic<bool> alertSound_{false};    // play a sound on an alarm
    std::atomic<bool> autoSnapshot_{false};  // save a picture on an alarm
};

}  // namespace io
