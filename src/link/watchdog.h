// The periodic decisions of the one-second timer, as plain logic: the reconnect watchdog, which
// drops and reopens a stream that stopped delivering frames, and a guest's count-down. What they
// decide is done through TimerActions, in the order the decisions are made.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "core/connection_status.h"

namespace link {

class TimerActions {
  public:
    virtual void DropStream() = 0;        // the disconnect
    virtual void ShowReconnecting() = 0;  // status 24
    virtual void Reconnect() = 0;         // the connect sequence, on this thread
    virtual void RestartRateWindows() = 0;
    virtual void FireCountDown(int32_t seconds) = 0;
    virtual void GuestTimedOut() = 0;  // status 31 and OnGuestTimeOut

  protected:
    ~TimerActions() = default;
};

// Frames carry their time to the millisecond; two frames a minute apart at the same second and
// millisecond look alike, which costs one second of stall at worst.
bool SameFrameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) noexcept;

class ReconnectWatchdog {
  public:
    static constexpr int32_t kMinRetryInterval = 20;

    struct Inputs {
        core::StatusCode status;
        bool newFrame;  // a frame arrived since the previous tick
        bool autoReConnect;
        int32_t maxRetries;  // -1: no limit
    };

    // One tick. `retryInterval` (seconds) is raised to the minimum when it is below or at it, and
    // the caller keeps the raised value in its property.
    void Tick(int32_t& retryInterval, const Inputs& in, TimerActions& actions);

    // A disconnect from anywhere starts the stall count over.
    void ResetStall() noexcept { stall_ = 0; }
    int32_t Stall() const noexcept { return stall_; }

  private:
    void TickRateWindows(TimerActions& actions);

    int32_t stall_ = 0;
    int32_t retries_ = 0;  // reconnects since the last frame
    int32_t rateWindow_ = 0;
};

// One second of a guest's time limit. Without a current camera, or once the count is below -3,
// nothing happens; otherwise CountDown is fired with the count, the stream is dropped at 0, -1
// and -2, the time-out is reported at -3, and the count goes one down.
void GuestCountDownTick(std::atomic<int32_t>& countDown, int currentCamera, TimerActions& actions);

// The connecting notice is drawn again every third tick while the status is 1 or 4.
class ConnectingNotice {
  public:
    // True when the notice should be drawn again now.
    bool Tick(core::StatusCode status) noexcept;

  private:
    int ticks_ = 0;
};

}  // namespace link
