#include "io/alarm_notifier.h"

#include <cwchar>
#include <utility>

#include "core/private_messages.h"
#include "win/file_path.h"

namespace io {

namespace {

using core::EventId;

std::wstring Cut(const wchar_t* text, size_t chars) {
    if (!text) return {};
    return std::wstring(text, ::wcsnlen(text, chars));
}

}  // namespace

bool AlarmNotifier::SetCamMotionWavFile(const std::wstring& path, int32_t) {
    if (!MayPlay(path)) return false;
    *motionSound_.Lock() = path;
    return true;
}

bool AlarmNotifier::SetIOAlarmWavFile(const std::wstring& path, int32_t) {
    if (!MayPlay(path)) return false;
    *ioSound_.Lock() = path;
    return true;
}

bool AlarmNotifier::MayPlay(const std::wstring& path) const {
    // Empty puts the alert back; anything else from an untrusted page is a plain local wave file.
    return path.empty() || !p_.untrustedCaller || !p_.untrustedCaller() || win::IsPlainLocalFilePath(path, L".wav");
}

uint32_t AlarmNotifier::InputAlarmWord(int module) const noexcept {
    return module >= 0 && module < kMaxModules ? inputAlarms_[module].load() : 0;
}

// ---- The library's reports ----

void AlarmNotifier::OnInputAlarm(bool alarm, const wchar_t* pinName, const wchar_t* date, const wchar_t* time,
                                 int module, int pin) noexcept {
    if (module >= 0 && module < kMaxModules && pin >= 0 && pin < 32) {
        const uint32_t bit = 1u << pin;
        if (alarm)
            inputAlarms_[module].fetch_or(bit);
        else
            inputAlarms_[module].fetch_and(~bit);
    }
    if (!p_.inputDevice()) return;
    try {
        SensorAlarmRecord record{
            alarm, Cut(date, kAlarmDateChars), Cut(time, kAlarmTimeChars), Cut(pinName, kAlarmPinNameChars), module,
            pin};
        auto queue = queue_.Lock();
        if (queue->records.size() < kMaxQueuedInputAlarms) queue->records.push_back(std::move(record));
        PostForWaiting(*queue);
    } catch (...) {
        // An alarm that finds no memory loses its notification; its bit is kept.
    }
}

void AlarmNotifier::OnMotionReport(bool motion, int camera) noexcept {
    try {
        p_.poster.Post(ombrix::WM_OCX_CAM_MOTION_STATUS, static_cast<WPARAM>(camera), motion ? 1 : 0);
        if (camera >= 0 && camera < kMotionCameras) {
            const uint32_t bit = 1u << camera;
            if (motion)
                cameraMotion_.fetch_or(bit);
            else
                cameraMotion_.fetch_and(~bit);
        }
        if (!motion || !p_.motionNotification() || !p_.mainCameraList()) return;
        if (camera == p_.currentCamera()) {
            if (!AlarmNotify(AlarmKind::Motion)) return;
            if (p_.takeSnapshot) p_.takeSnapshot();
            p_.poster.Post(ombrix::WM_OCX_MOTION);
        }
        p_.poster.Post(ombrix::WM_OCX_SVR_CAM_MOTION, static_cast<WPARAM>(camera));
    } catch (...) {
        // A snapshot that finds no memory is not taken.
    }
}

// ---- The notification ----

void AlarmNotifier::PostForWaiting(Waiting& queue) noexcept {
    // One message stands for every alarm behind it. One that could not be posted (a full window
    // queue) is posted for again with the next alarm or at the next tick.
    if (!queue.posted && !queue.records.empty()) queue.posted = p_.poster.Post(ombrix::WM_OCX_SENSOR_ALARM);
}

bool AlarmNotifier::MotionNotifyDue() {
    const uint32_t now = p_.tick();
    // The period is sign-extended from the page's 16 bits: a negative one never holds a report back.
    const int64_t periodMs = int64_t{motionPeriodSeconds_.load()} * 1000;
    // The library's thread and the timer may both ask: only the one that moves the tick on is due.
    uint32_t last = lastMotionTick_;
    do {
        if (last != 0 && int64_t{now - last} <= periodMs) return false;
    } while (!lastMotionTick_.compare_exchange_weak(last, now));
    return true;
}

bool AlarmNotifier::AlarmNotify(AlarmKind kind) {
    {
        auto caption = caption_.Lock();
        if (caption->empty()) {
            const SYSTEMTIME t = p_.localTime();
            wchar_t text[64];
            std::swprintf(text, std::size(text), L"Alarm Notify %d:%d:%d", t.wHour, t.wMinute, t.wSecond);
            *caption = text;
        }
    }
    if (kind == AlarmKind::IO) {
        p_.notice.Show(core::NoticeKind::IoAlarm, kAlarmNoticeRefreshes);
        p_.poster.Post(ombrix::WM_OCX_ALARM_SOUND, 1);
    } else {
        if (!MotionNotifyDue()) return false;
        // The motion sound follows WM_OCX_MOTION.
        p_.notice.Show(core::NoticeKind::MotionAlarm, kAlarmNoticeRefreshes);
    }
    p_.poster.Post(ombrix::WM_OCX_UPDATE_TITLE);
    return true;
}

LRESULT AlarmNotifier::OnMsgSensorAlarm(WPARAM, LPARAM) {
    // The alarms are taken one at a time: a handler may close the control, or pump messages and
    // come back here.
    while (!p_.closing) {
        SensorAlarmRecord record;
        {
            auto queue = queue_.Lock();
            if (queue->records.empty()) {
                queue->posted = false;
                break;
            }
            record = std::move(queue->records.front());
            queue->records.pop_front();
        }
        if (p_.inputDevice()) Handle(record);
    }
    return 0;
}

void AlarmNotifier::Handle(const SensorAlarmRecord& record) {
    const auto fire = [&] {
        p_.events.Fire(EventId::OnSensorAlarm, record.alarm, record.pinName, record.date, record.time,
                       static_cast<int16_t>(record.module), static_cast<int16_t>(record.pin));
    };
    if (p_.ioNotification()) {
        // The return to normal notifies too.
        AlarmNotify(AlarmKind::IO);
        if (p_.takeSnapshot) p_.takeSnapshot();
        fire();
        // A handler may have closed the control.
        if (record.alarm && !p_.closing && p_.viewerIOAlarm) p_.viewerIOAlarm();
    } else if (p_.queryInputStates()) {
        fire();
    }
    if (!p_.closing && p_.toIODialog) p_.toIODialog(record);
}

std::wstring AlarmNotifier::SoundPath(WPARAM which) {
    std::wstring path;
    if (which == 0) path = *motionSound_.Lock();
    if (which == 1) path = *ioSound_.Lock();
    return path.empty() ? p_.installFolder + L"\\alert.wav" : path;
}

LRESULT AlarmNotifier::OnMsgAlarmSound(WPARAM which, LPARAM) {
    if (!p_.settings.AlertSound() || !p_.playSound) return 0;
    if (soundPlaying_.exchange(true)) return 0;
    try {
        p_.playSound(SoundPath(which));
    } catch (...) {
    }
    soundPlaying_ = false;
    return 0;
}

// ---- Repeats and reset ----

void AlarmNotifier::EverySecond() {
    PostForWaiting(*queue_.Lock());
    const uint32_t now = p_.tick();
    if (now - lastRepeatTick_ < kAlarmRepeatMs) return;
    lastRepeatTick_ = now;
    Repeat();
}

void AlarmNotifier::Repeat() {
    const int camera = p_.currentCamera();
    if (p_.mainCameraList() && p_.motionNotification() && camera >= 0 && camera < kMotionCameras &&
        (cameraMotion_ & (1u << camera))) {
        p_.poster.Post(ombrix::WM_OCX_MOTION);
        p_.poster.Post(ombrix::WM_OCX_SVR_CAM_MOTION, static_cast<WPARAM>(camera));
        if (AlarmNotify(AlarmKind::Motion) && p_.takeSnapshot) p_.takeSnapshot();
    }
    if (!p_.ioNotification()) return;
    // Each module in alarm is notified on its own.
    for (const auto& word : inputAlarms_)
        if (word != 0) {
            AlarmNotify(AlarmKind::IO);
            if (p_.takeSnapshot) p_.takeSnapshot();
        }
}

void AlarmNotifier::ResetAlarmState() noexcept {
    for (auto& word : inputAlarms_)
        word = 0;
    cameraMotion_ = 0;
    p_.notice.countDown = 0;
}

}  // namespace io
