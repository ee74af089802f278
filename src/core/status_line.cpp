#include "core/status_line.h"

#include <cwchar>

namespace core {

namespace {

std::wstring Clock(int hour, int minute, int second) {
    wchar_t text[40];
    std::swprintf(text, 40, L"%02d:%02d:%02d", hour, minute, second);
    return text;
}

// "%s(%03d)": the count-down text and the seconds left.
std::wstring CountDown(const std::wstring& label, int seconds) {
    wchar_t number[24];
    std::swprintf(number, 24, L"(%03d)", seconds);
    return label + number;
}

// One step down while above 0; the value before the step.
int StepDown(std::atomic<int>& counter) noexcept {
    int value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
    }
    return value;
}

const std::wstring* NoticeText(const StatusTexts& texts, int kind) {
    switch (static_cast<NoticeKind>(kind)) {
        case NoticeKind::IoAlarm:
            return &texts.ioNotify;
        case NoticeKind::MotionAlarm:
            return &texts.motionNotify;
        case NoticeKind::NetworkCongestion:
            return &texts.networkCongestion;
        case NoticeKind::DiskFull:
            return &texts.diskFull;
    }
    return nullptr;
}

}  // namespace

bool SetStatusText(StatusStore& store, StatusLines lines) {
    auto access = store.TryLock();
    if (!access) return false;
    StatusLines& s = **access;
    s.colour = lines.colour;
    s.line2 = std::move(lines.line2);
    s.line3 = std::move(lines.line3);
    s.line4 = std::move(lines.line4);
    s.line1 = std::move(lines.line1);
    return true;
}

StatusTexts CacheStatusTexts(const std::function<std::wstring(std::wstring_view key)>& lookup) {
    StatusTexts t;
    t.play = lookup(L"IDS_PLAY");
    t.save = lookup(L"IDS_SAVE");
    t.countDown = lookup(L"IDS_COUNT_DOWN");
    t.videoLost = lookup(L"IDS_VIDEOLOST");
    t.motionNotify = lookup(L"IDS_LIVE_MOTION_NOTIFY");
    t.ioNotify = lookup(L"IDS_LIVE_IO_NOTIFY");
    t.stop = lookup(L"IDS_STOP");
    t.networkCongestion = lookup(L"IDS_LIVE_NETWORK_CONGESTION");
    t.diskFull = lookup(L"IDS_VS_DISK_FULL");
    return t;
}

std::vector<StatusLines> ComposeStatusLine(const StatusTexts& texts, const StatusInputs& in, AlarmNotice& notice) {
    std::vector<StatusLines> writes;
    if (in.recording) {
        // Unsigned, so that a tick count that wrapped since the start still gives the right span.
        uint32_t seconds = (in.nowTick - in.recordingStartTick) / 1000;
        int hours = static_cast<int>(seconds / 3600 % 60);
        int minutes = static_cast<int>(seconds / 60 % 60);
        writes.push_back({L"", texts.save, L"", Clock(hours, minutes, static_cast<int>(seconds % 60)), kAlertColour});
    } else {
        const ClockTime& t = in.frameTime;
        writes.push_back({L"", texts.play, L"", Clock(t.hour, t.minute, t.second), kStatusColour});
    }

    if (StepDown(notice.countDown) > 0) {
        if (const std::wstring* text = NoticeText(texts, notice.kind.load()))
            writes.push_back({L"", L"", *text, L"", kAlertColour});
    } else if (in.guestCountDown >= 0) {
        std::wstring left = CountDown(texts.countDown, in.guestCountDown);
        if (in.recording)
            writes.push_back({L"", texts.save, L"", std::move(left), kAlertColour});
        else
            writes.push_back({L"", texts.play, L"", std::move(left), kStatusColour});
    }
    return writes;
}

void RefreshStatusLine(StatusStore& store, const StatusTexts& texts, const StatusInputs& in, AlarmNotice& notice) {
    for (StatusLines& lines : ComposeStatusLine(texts, in, notice))
        SetStatusText(store, std::move(lines));
}

void CameraTip::Configure(int newFormat, Colour text, Colour back) noexcept {
    format = newFormat == 0 ? 3 : newFormat;
    configuredTextColour = textColour = text;
    backColour = back;
}

TipChange UpdateCameraCaption(CameraTip& tip, const std::optional<TipCamera>& camera, bool recording) {
    TipChange change;
    std::wstring text;
    if (camera) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%02d", camera->index + 1);
        if (tip.format == 1)
            text = std::wstring(number) + L" ";
        else if (tip.format == 2)
            text = std::wstring(camera->name) + L" ";
        else
            text = std::wstring(number) + L" " + std::wstring(camera->name) + L" ";
    }
    if (text != tip.lastText) {
        tip.lastText = std::move(text);
        change.text = true;
    }
    if (recording) {
        if (tip.backColour != kRecordingTipBack) {
            tip.savedBackColour = tip.backColour;
            tip.backColour = kRecordingTipBack;
            tip.textColour = kRecordingTipText;
            change.colours = true;
        }
    } else if (tip.backColour == kRecordingTipBack) {
        tip.backColour = tip.savedBackColour;
        tip.textColour = tip.configuredTextColour;
        change.colours = true;
    }
    return change;
}

}  // namespace core
