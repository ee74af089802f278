#include "link/watchdog.h"

namespace link {

namespace {

using core::StatusCode;

// Statuses in which the stream is expected to deliver frames, or is being brought back.
bool IsWatched(StatusCode code) noexcept {
    switch (code) {
        case StatusCode::Connecting:
        case StatusCode::CannotConnect:
        case StatusCode::NewFrame:
        case StatusCode::ServerClosed:
        case StatusCode::TooManyUsers:
        case StatusCode::Reconnecting:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool SameFrameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) noexcept {
    return a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

void ReconnectWatchdog::Tick(int32_t& retryInterval, const Inputs& in, TimerActions& actions) {
    if (retryInterval <= kMinRetryInterval) retryInterval = kMinRetryInterval;
    const int32_t n = retryInterval;

    if (!IsWatched(in.status)) {
        stall_ = 0;
        retries_ = 0;
        return;
    }
    if (in.newFrame) {
        stall_ = 0;
        retries_ = 0;
        TickRateWindows(actions);
    } else {
        ++stall_;
    }
    if (!in.autoReConnect) return;
    if (in.maxRetries != -1 && retries_ > in.maxRetries) return;

    // In this order, so that one tick may disconnect and show the reconnect notice: the notice's
    // status keeps the stream watched after the disconnect stored "stopped".
    if (stall_ == n - 5) {
        actions.DropStream();
        stall_ = n - 4;
    }
    if (stall_ > n - 5 && stall_ < n) {
        actions.ShowReconnecting();
        ++stall_;
    }
    if (stall_ == n) {
        actions.Reconnect();
        stall_ = 0;
        if (in.maxRetries != -1) ++retries_;
    }
}

void ReconnectWatchdog::TickRateWindows(TimerActions& actions) {
    if (rateWindow_ >= 10) {
        actions.RestartRateWindows();
        rateWindow_ = 0;
    } else {
        ++rateWindow_;
    }
}

void GuestCountDownTick(std::atomic<int32_t>& countDown, int currentCamera, TimerActions& actions) {
    if (currentCamera < 0) return;
    int32_t c = countDown;
    if (c < -3) return;
    actions.FireCountDown(c);
    if (c >= -2 && c <= 0) actions.DropStream();
    if (c == -3) actions.GuestTimedOut();
    // Only when nothing set the count meanwhile (a new login, or Disconnect ending the limit).
    countDown.compare_exchange_strong(c, c - 1);
}

bool ConnectingNotice::Tick(core::StatusCode status) noexcept {
    if (status != StatusCode::Connecting && status != StatusCode::CameraAccessFailed) return false;
    return ++ticks_ % 3 == 0;
}

}  // namespace link
