// The control's connection and stream state: one status code with a companion value, which the
// callback threads and the user-interface thread set and the status-notice thread presents, and
// the play state beside it.
#pragma once

#include <atomic>
#include <cstdint>

#include "win/guarded.h"
#include "win/handle.h"

namespace core {

enum class StatusCode : int32_t {
    Connecting = 1,
    LoginRefused = 2,
    CannotConnect = 3,
    CameraAccessFailed = 4,
    NewFrame = 7,  // a decoded frame is queued: the newest one is presented
    BestQuality = 9,
    GoodQuality = 10,
    LowQuality = 11,
    ChangingCamera = 13,
    Clear = 14,
    VideoLost = 17,
    CameraOff = 18,
    Stopped = 20,
    ServerClosed = 21,
    InvalidVersion = 22,
    TooManyUsers = 23,  // the value is the server's user limit
    Reconnecting = 24,
    StreamPaused = 27,
    StreamResumed = 28,
    ClearAfterResume = 29,
    Repaint = 30,
    TimeLimitReached = 31,
    RsaFailure = 35,
    NewPasswordNeeded = 37,
    FirmwareUpdate = 41,
    AddressChanged = 42,
    NoValidCamera = 44,  // 44 to 46 are notices of the viewer display modes only
    ViewerNotice45 = 45,
    CameraSwitchRefused = 46,
};

struct Status {
    StatusCode code = StatusCode::Stopped;
    int32_t value = 0;
};

// Where a status notice goes instead of the status-notice thread: the viewer display modes show
// notices in the viewer. Called on any thread that shows a status.
class StatusRoute {
  public:
    // True when the route took the notice; the status event is then not set.
    virtual bool TakeNotice(Status status) noexcept = 0;

  protected:
    ~StatusRoute() = default;
};

// Play state: idle, or playing (also: a connection was asked for).
enum class PlayState : int32_t { Idle = 0, Playing = 1 };

class ConnectionStatus {
  public:
    // `event` is the control's status event (manual reset); it may not exist yet, and then
    // nothing is signalled.
    explicit ConnectionStatus(const win::UniqueHandle& event) noexcept : event_(event) {}
    ConnectionStatus(const ConnectionStatus&) = delete;
    ConnectionStatus& operator=(const ConnectionStatus&) = delete;

    // Stores code and value together.
    void Set(StatusCode code, int32_t value = 0) noexcept {
        auto status = status_.Lock();
        *status = {code, value};
        code_ = code;
    }
    // Stores the code alone, keeping the value.
    void Store(StatusCode code) noexcept {
        auto status = status_.Lock();
        status->code = code;
        code_ = code;
    }
    Status Get() noexcept { return *status_.Lock(); }
    // The code as last stored, without waiting for the lock.
    StatusCode Code() const noexcept { return code_; }

    // Shows the stored status: the route takes it when it wants it (a viewer display mode), else
    // the status-notice thread is woken, which presents whatever code is stored when it runs:
    // codes stored in quick succession show only the last.
    void Show() noexcept {
        if (StatusRoute* route = route_.load(); route && route->TakeNotice(Get())) return;
        Signal();
    }
    void SetAndShow(StatusCode code, int32_t value = 0) noexcept {
        Set(code, value);
        if (StatusRoute* route = route_.load(); route && route->TakeNotice({code, value})) return;
        Signal();
    }
    // A code stored directly, with the status event set, whatever the display mode.
    void StoreAndShow(StatusCode code) noexcept {
        Store(code);
        Signal();
    }
    // Wakes the status-notice thread.
    void Signal() const noexcept {
        if (event_) ::SetEvent(event_.Get());
    }
    // The viewer display modes' notices; null to show every notice in the control's own way.
    void SetRoute(StatusRoute* route) noexcept { route_ = route; }

    // A session whose video is lost, whose camera is off or whose server closed can't be acted on.
    bool IsSessionUsable() const noexcept {
        StatusCode code = Code();
        return code != StatusCode::VideoLost && code != StatusCode::CameraOff && code != StatusCode::ServerClosed;
    }

    void SetPlayState(PlayState state) noexcept { play_ = state; }
    PlayState GetPlayState() const noexcept { return play_; }
    bool IsPlay() const noexcept { return play_ != PlayState::Idle; }
    // Sets Playing unless it was set already; true when this call set it.
    bool StartPlaying() noexcept {
        PlayState idle = PlayState::Idle;
        return play_.compare_exchange_strong(idle, PlayState::Playing);
    }

  private:
    const win::UniqueHandle& event_;
    win::Guarded<Status> status_;
    std::atomic<StatusCode> code_{StatusCode::Stopped};
    std::atomic<PlayState> play_{PlayState::Idle};
    std::atomic<StatusRoute*> route_{nullptr};
};

}  // namespace core
