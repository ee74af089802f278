// The status-notice thread: it sleeps on the status event and, each time it wakes, turns the
// status code stored then into the notice of the caption and status line, or, for a new frame,
// has the newest queued frame presented. Only the last of several codes set in quick succession
// is shown.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/connection_status.h"
#include "core/poster.h"
#include "core/status_line.h"
#include "win/thread.h"

namespace link {

// The translated texts of the notices, looked up once on the user-interface thread so that the
// thread never reads the string table.
struct NoticeTexts {
    std::wstring connecting, passwordError, loginError, cannotConnect, cameraAccessFailed;
    std::wstring bestQuality, goodQuality, lowQuality, changeCamera, videoLost, cameraOff, stop;
    std::wstring serverClose, invalidVersion, tooManyUsers, maxUsers, reconnecting, connectTimeout;
    std::wstring rsaFailure, newPasswordNeeded, firmwareUpdate, addressChanged, networkChanged;
};
// `videoLost` and `stop` are the control's cached texts; the others are looked up here.
NoticeTexts LoadNoticeTexts(const std::function<std::wstring(std::wstring_view key)>& lookup,
                            const core::StatusTexts& cached);

struct NoticeInputs {
    bool fixSize = false;
    bool deviceMode = false;
    int currentCamera = 0;  // from 0; shown from 1
};

// What the thread does for one code.
struct Notice {
    std::optional<core::StatusLines> lines;  // the texts to show, when the code has a notice
    bool videoShown = false;                 // the notice is drawn over running video
    bool flushFrames = false;                // the camera changes: queued frames are stale
    bool presentFrame = false;               // status 7
    bool repaint = false;
    std::optional<ombrix::PrivateMessage> post;  // after the repaint
};

// Pure: the notice for a status (its value is the user limit of status 23). Codes without a
// notice give an empty Notice.
Notice NoticeFor(core::Status status, const NoticeInputs& in, const NoticeTexts& texts);

class StatusNoticeThread {
  public:
    struct Setup {
        core::ConnectionStatus& status;
        HANDLE event;  // the status event; the thread resets it after each wake
        core::StatusStore& lines;
        core::MessagePoster& poster;
        NoticeTexts texts;
        std::function<NoticeInputs()> inputs;     // read on the thread when a notice is composed
        std::function<void()> presentFrame;       // status 7
        std::function<void(bool)> setVideoShown;  // the presenter's flag
        std::function<void()> flushFrames;        // empties the frame queue
    };

    explicit StatusNoticeThread(Setup setup);
    StatusNoticeThread(const StatusNoticeThread&) = delete;
    StatusNoticeThread& operator=(const StatusNoticeThread&) = delete;
    ~StatusNoticeThread() { Stop(); }

    // Starts the thread (512 KiB of stack); false when it can't be made or runs already.
    bool Start();
    // Sets the exit flag, wakes the thread and waits for it; it shows at most one more notice.
    void Stop() noexcept;

  private:
    void Run() noexcept;
    void Act(const Notice& notice);

    Setup setup_;
    std::atomic<bool> exit_{false};
    win::Thread thread_;
};

}  // namespace link
