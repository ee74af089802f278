// What the user and the page see of an alarm: the server's input alarms and motion reports become
// events, the page's alarm caption, the red notice of the status line, the alert sound and the alarm
// snapshot, repeated every five seconds while the condition lasts.
//
// Threads: OnInputAlarm and OnMotionReport run on the client library's thread; they change the alarm
// words (one atomic update a bit), queue input alarms under their own lock and post messages. The
// message handlers, the dispatch methods and the timer's share run on the user-interface thread,
// where every event is fired.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/events.h"
#include "core/poster.h"
#include "core/status_line.h"
#include "io/alarm_settings.h"
#include "io/io_model.h"
#include "win/guarded.h"

namespace io {

// Cameras whose motion the control keeps: one bit each.
inline constexpr int kMotionCameras = 32;
// Input alarms waiting for the user-interface thread; more than this and the newest are dropped.
inline constexpr size_t kMaxQueuedInputAlarms = 1024;
// The status line shows an alarm notice for this many refreshes.
inline constexpr int kAlarmNoticeRefreshes = 15;
// While an alarm lasts its notification is repeated this often.
inline constexpr uint32_t kAlarmRepeatMs = 5000;

// One input alarm report as the library gave it, its texts cut to the record's sizes.
struct SensorAlarmRecord {
    bool alarm = false;  // false: back to normal
    std::wstring date, time, pinName;
    int32_t module = 0, pin = 0;
};
inline constexpr size_t kAlarmDateChars = 31, kAlarmTimeChars = 31, kAlarmPinNameChars = 63;

enum class AlarmKind { IO = 0, Motion = 1 };

class AlarmNotifier {
  public:
    struct Parts {
        AlarmSettings& settings;
        core::AlarmNotice& notice;  // read by the status line
        core::MessagePoster& poster;
        core::EventFirer& events;
        const std::atomic<bool>& closing;
        // The I/O model's switches and presence.
        std::function<bool()> inputDevice;
        std::function<bool()> ioNotification;
        std::function<bool()> motionNotification;
        std::function<bool()> queryInputStates;
        std::function<int()> currentCamera;
        std::function<bool()> mainCameraList;  // the main camera list is selected
        std::function<void()> takeSnapshot;    // the alarm snapshot of the current picture
        std::function<void()> viewerIOAlarm;   // a viewer display mode is told of an input alarm
        // An input alarm for the I/O control dialog, when it is open: its line and its pin's icon.
        std::function<void(const SensorAlarmRecord&)> toIODialog;
        // Plays a wave file without waiting for it; a missing file is the platform's to handle.
        std::function<void(const std::wstring& path)> playSound;
        // The container asked for a control safe for untrusted callers: a sound file the page names
        // must then be a plain local ".wav" file, never a share or a device.
        std::function<bool()> untrustedCaller;
        std::wstring installFolder;
        std::function<uint32_t()> tick = [] { return static_cast<uint32_t>(::GetTickCount()); };
        std::function<SYSTEMTIME()> localTime = [] {
            SYSTEMTIME t{};
            ::GetLocalTime(&t);
            return t;
        };
    };

    explicit AlarmNotifier(Parts parts) : p_(std::move(parts)) {}
    AlarmNotifier(const AlarmNotifier&) = delete;
    AlarmNotifier& operator=(const AlarmNotifier&) = delete;

    // Dispatch methods.
    bool SetMotionPostTime(int16_t seconds) noexcept {
        motionPeriodSeconds_ = seconds;
        return true;
    }
    bool SetMotionSensitive(int16_t) noexcept { return true; }
    std::wstring GetAlarmCaption() { return *caption_.Lock(); }
    bool SetCamMotionWavFile(const std::wstring& path, int32_t);
    bool SetIOAlarmWavFile(const std::wstring& path, int32_t);

    // The library's reports (codes kRemoteInputAlarm/Normal and kRemoteMotion/Ended).
    void OnInputAlarm(bool alarm, const wchar_t* pinName, const wchar_t* date, const wchar_t* time, int module,
                      int pin) noexcept;
    void OnMotionReport(bool motion, int camera) noexcept;

    // The notice, the caption and the sound of one alarm; false when a motion notification comes
    // before the report period has passed.
    bool AlarmNotify(AlarmKind kind);

    // WM_OCX_SENSOR_ALARM: every queued input alarm, oldest first.
    LRESULT OnMsgSensorAlarm(WPARAM, LPARAM);
    // WM_OCX_ALARM_SOUND: wParam 0 the motion sound, 1 the I/O alarm sound.
    LRESULT OnMsgAlarmSound(WPARAM which, LPARAM);
    // The one-second timer's share: the repeats, every five seconds; alarms whose message could not
    // be posted are posted for again.
    void EverySecond();

    // At every disconnect: the alarm words and the notice forgotten; caption and settings stay.
    void ResetAlarmState() noexcept;

    uint32_t InputAlarmWord(int module) const noexcept;
    uint32_t CameraMotionBits() const noexcept { return cameraMotion_; }
    std::wstring SoundPath(WPARAM which);
    bool MayPlay(const std::wstring& path) const;

  private:
    struct Waiting {
        std::deque<SensorAlarmRecord> records;
        bool posted = false;  // a WM_OCX_SENSOR_ALARM is on its way
    };

    bool MotionNotifyDue();
    void PostForWaiting(Waiting& queue) noexcept;
    void Handle(const SensorAlarmRecord& record);
    void Repeat();

    Parts p_;
    std::atomic<int32_t> motionPeriodSeconds_{2};
    std::atomic<uint32_t> lastMotionTick_{0};  // 0: no motion notification yet
    uint32_t lastRepeatTick_ = 0;              // the timer's, on the user-interface thread
    std::atomic<bool> soundPlaying_{false};
    std::atomic<uint32_t> cameraMotion_{0};
    std::array<std::atomic<uint32_t>, kMaxModules> inputAlarms_{};
    win::Guarded<std::wstring> caption_;
    win::Guarded<std::wstring> motionSound_, ioSound_;
    win::Guarded<Waiting> queue_;
};

}  // namespace io
