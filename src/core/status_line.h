// The status line and the camera tip as plain logic: what the caption shows for each presented
// frame (recording time or the frame's time, alarm notices, a guest's count-down) and the camera
// tip's text and colours. The control hands the results to its windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/guarded.h"

namespace core {

using Colour = uint32_t;  // 0x00BBGGRR, as GDI takes it

inline constexpr Colour kStatusColour = 0xCFECE0;      // the status line's normal text colour
inline constexpr Colour kAlertColour = 0x0000FF;       // red: recording, alarm notices
inline constexpr Colour kRecordingTipBack = 0x000078;  // dark red behind the tip while recording
inline constexpr Colour kRecordingTipText = 0x80FFFF;  // light yellow on it

// The four status lines and their one colour: line 1 is the video window's caption, lines 2, 3
// and 4 the caption label's left, middle and right zones.
struct StatusLines {
    std::wstring line1, line2, line3, line4;
    Colour colour = kStatusColour;
    friend bool operator==(const StatusLines&, const StatusLines&) = default;
};

// Guarded by the caption-text lock, which the caption's repaint takes too.
using StatusStore = win::Guarded<StatusLines>;

// Stores the lines when the lock is free. A busy lock drops the update, never waits: the next
// presented frame brings the next one. False when dropped.
bool SetStatusText(StatusStore& store, StatusLines lines);

// The translated texts the status line shows, looked up once when the control is made.
struct StatusTexts {
    std::wstring play, save, countDown, videoLost, motionNotify, ioNotify, stop;
    std::wstring networkCongestion, diskFull;
};
StatusTexts CacheStatusTexts(const std::function<std::wstring(std::wstring_view key)>& lookup);

enum class NoticeKind : int { IoAlarm = 0, MotionAlarm = 1, NetworkCongestion = 2, DiskFull = 3 };

// An alarm notice replaces the time display for as many presented frames as its count-down
// holds. Alarms and the callback sink set it; the presentation counts it down, on another thread.
struct AlarmNotice {
    std::atomic<int> countDown{0};
    std::atomic<int> kind{0};  // a NoticeKind; other values show nothing

    void Show(NoticeKind k, int frames) noexcept {
        kind = static_cast<int>(k);
        countDown = frames;
    }
};

struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};

struct StatusInputs {
    ClockTime frameTime;  // of the frame being presented
    bool recording = false;
    uint32_t recordingStartTick = 0;  // tick counts in milliseconds; they may wrap
    uint32_t nowTick = 0;
    int guestCountDown = -1;  // seconds a guest has left; below 0 when there is no limit
};

// The writes of one refresh, in order: the time display, then a notice or a guest's count-down.
// Takes one step of the notice's count-down.
std::vector<StatusLines> ComposeStatusLine(const StatusTexts& texts, const StatusInputs& in, AlarmNotice& notice);

// Once per presented frame, after UpdateCameraCaption: stores what ComposeStatusLine writes. Each
// write tries the lock by itself, so the last write that finds it free wins.
void RefreshStatusLine(StatusStore& store, const StatusTexts& texts, const StatusInputs& in, AlarmNotice& notice);

// The camera tip on the video window. Its owner guards it.
struct CameraTip {
    int format = 2;  // 1: the camera's number, 2: its name, other: both
    Colour configuredTextColour = 0xFF0000;
    Colour textColour = 0xFF0000;  // as shown
    Colour backColour = 0x80FFFF;  // as shown
    Colour savedBackColour = 0x80FFFF;
    std::wstring lastText;

    // What the page sets; a format of 0 counts as 3.
    void Configure(int newFormat, Colour text, Colour back) noexcept;
};

struct TipCamera {
    int index;  // from 0; shown from 1
    std::wstring_view name;
};

// What the video window must be told: the new text with both colours, or only the colours.
struct TipChange {
    bool text = false;
    bool colours = false;
};

// Composes the tip from the current camera (none without server information) and turns it light
// yellow on dark red while recording, back to its configured colours after.
TipChange UpdateCameraCaption(CameraTip& tip, const std::optional<TipCamera>& camera, bool recording);

}  // namespace core
