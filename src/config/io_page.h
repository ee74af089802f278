// The remote configuration's page of the server's I/O monitoring and recording schedule: a check
// box for each, with its own Send (SetInfo 23 and 24). Each box may change as the user's rights and
// the row-enable flag the server reported allow.
//
// Threads: as the recording page; the setters are plain stores, read at the refresh that follows.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "config/config_site.h"
#include "win/dialog.h"

namespace config {

// Whether a switch's check box may be used: never while its row is disabled or without a right;
// with one right only, the box may only go the way that right allows.
constexpr bool SwitchEnabled(int32_t row, bool mayStart, bool mayStop, bool checked) noexcept {
    if (row == 0) return false;
    return checked ? mayStop : mayStart;
}

class CIOCfgDlg final : public win::Dialog {
  public:
    explicit CIOCfgDlg(ConfigSite& site);

    // The server's state: on when the value is 1.
    void SetMonitorState(int32_t value) noexcept { monitorOn_ = value == 1; }
    void SetScheduleState(int32_t value) noexcept { scheduleOn_ = value == 1; }
    void SetCaps(bool startMonitor, bool stopMonitor, bool startSchedule, bool stopSchedule) noexcept {
        startMonitor_ = startMonitor;
        stopMonitor_ = stopMonitor;
        startSchedule_ = startSchedule;
        stopSchedule_ = stopSchedule;
    }
    // The enable flags the server reported for each row (0: the row can't be used).
    void SetMonitorRowEnable(int32_t value) noexcept { monitorRow_ = value; }
    void SetScheduleRowEnable(int32_t value) noexcept { scheduleRow_ = value; }
    // The server's status reports: the state and the row's flag, then the refresh posted.
    void TakeMonitorReport(bool active, int32_t rowEnable) noexcept;
    void TakeScheduleReport(bool active, int32_t rowEnable) noexcept;

    bool MonitorOn() const noexcept { return monitorOn_; }
    bool ScheduleOn() const noexcept { return scheduleOn_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void Refresh();
    void EnableMonitorRow();
    void EnableScheduleRow();
    bool Checked(int id) const { return ::IsDlgButtonChecked(Hwnd(), id) == BST_CHECKED; }
    void OnSendMonitor();
    void OnSendSchedule();

    ConfigSite& site_;
    std::atomic<bool> monitorOn_{false};
    std::atomic<bool> scheduleOn_{false};
    std::atomic<bool> startMonitor_{false};
    std::atomic<bool> stopMonitor_{false};
    std::atomic<bool> startSchedule_{false};
    std::atomic<bool> stopSchedule_{false};
    std::atomic<int32_t> monitorRow_{0};
    std::atomic<int32_t> scheduleRow_{0};
};

}  // namespace config
