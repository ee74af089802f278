/*
 * Checks how a status line is composed from playback, recording, alarm and guest inputs, how it
 * reaches the shared store, and how a camera caption reports its changes. ComposeStatusLine
 * returns the writes of one refresh in order and counts the notice down; after RefreshStatusLine
 * the store holds the notice's text while one lasts, and the time afterwards. The caption tests
 * keep a CameraTip across updates, because a change is reported against what the tip held before.
 */
#include "core/status_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using core::NoticeKind;
using core::StatusLines;

// Keys not listed here give an empty text, so a line composed from an unexpected key would differ
// from the expected writes.
const core::StatusTexts kTexts = core::CacheStatusTexts([](std::wstring_view key) {
    if (key == L"IDS_PLAY") return std::wstring(L"Play");
    if (key == L"IDS_SAVE") return std::wstring(L"Save");
    if (key == L"IDS_COUNT_DOWN") return std::wstring(L"Time Left");
    if (key == L"IDS_LIVE_IO_NOTIFY") return std::wstring(L"I/O Alarm");
    if (key == L"IDS_LIVE_MOTION_NOTIFY") return std::wstring(L"Motion Alarm");
    if (key == L"IDS_LIVE_NETWORK_CONGESTION") return std::wstring(L"Network congestion");
    if (key == L"IDS_VS_DISK_FULL") return std::wstring(L"Disk full");
    return std::wstring();
});

constexpr core::Colour kPale = core::kStatusColour, kRed = core::kAlertColour;

// The inputs go by position: frame time, whether recording, start and current tick in
// milliseconds, then the guest's seconds left. Leaving out the last gives no count-down line,
// while 0 still gives one.
struct RefreshCase {
    const char* what;
    core::StatusInputs in;
    int noticeCountDown, noticeKind;
    std::vector<StatusLines> writes;
    int countDownAfter;
};

TEST(StatusLine, EachRefreshWritesTheTimeThenANoticeOrTheGuestCountDown) {
    // 3723 seconds are 1 h 2 min 3 s. Across the wrap, 0x1000 - 0xFFFFF000 is 0x2000 in 32-bit
    // unsigned arithmetic, 8192 ms, shown as 8 seconds. 61 hours show as 01. A notice of unknown
    // kind still uses up its count, from 1 to 0, and holds back the guest's line for that refresh.
    const RefreshCase cases[] = {
        {"playing shows the frame's time", {{12, 34, 56}}, 0, 0, {{L"", L"Play", L"", L"12:34:56", kPale}}, 0},
        {"recording counts from its start",
         {{}, true, 1000, 1000 + 3723 * 1000},
         0,
         0,
         {{L"", L"Save", L"", L"01:02:03", kRed}},
         0},
        {"recording across a wrapped tick count",
         {{}, true, 0xFFFFF000u, 0x00001000u},
         0,
         0,
         {{L"", L"Save", L"", L"00:00:08", kRed}},
         0},
        {"recording hours are taken modulo 60",
         {{}, true, 0, 61u * 3600 * 1000},
         0,
         0,
         {{L"", L"Save", L"", L"01:00:00", kRed}},
         0},
        {"a disk-full notice replaces the time",
         {{1, 2, 3}},
         2,
         3,
         {{L"", L"Play", L"", L"01:02:03", kPale}, {L"", L"", L"Disk full", L"", kRed}},
         1},
        {"a congestion notice",
         {{1, 2, 3}},
         1,
         2,
         {{L"", L"Play", L"", L"01:02:03", kPale}, {L"", L"", L"Network congestion", L"", kRed}},
         0},
        {"an I/O notice",
         {{1, 2, 3}},
         1,
         0,
         {{L"", L"Play", L"", L"01:02:03", kPale}, {L"", L"", L"I/O Alarm", L"", kRed}},
         0},
        {"an unknown kind shows nothing more, and no count-down either",
         {{1, 2, 3}, false, 0, 0, 30},
         1,
         9,
         {{L"", L"Play", L"", L"01:02:03", kPale}},
         0},
        {"a guest's last second",
         {{1, 2, 3}, false, 0, 0, 0},
         0,
         0,
         {{L"", L"Play", L"", L"01:02:03", kPale}, {L"", L"Play", L"", L"Time Left(000)", kPale}},
         0},
        {"a recording guest",
         {{}, true, 0, 5000, 42},
         0,
         0,
         {{L"", L"Save", L"", L"00:00:05", kRed}, {L"", L"Save", L"", L"Time Left(042)", kRed}},
         0},
        {"a notice goes before the guest's count-down",
         {{1, 2, 3}, false, 0, 0, 7},
         1,
         1,
         {{L"", L"Play", L"", L"01:02:03", kPale}, {L"", L"", L"Motion Alarm", L"", kRed}},
         0},
    };
    for (const RefreshCase& c : cases) {
        // Composing changes the count-down, so each case needs a notice of its own.
        core::AlarmNotice notice;
        notice.countDown = c.noticeCountDown;
        notice.kind = c.noticeKind;
        EXPECT_EQ(core::ComposeStatusLine(kTexts, c.in, notice), c.writes) << c.what;
        EXPECT_EQ(notice.countDown.load(), c.countDownAfter) << c.what;
    }
}

TEST(StatusLine, ANoticeLastsAsManyFramesAsItsCountDown) {
    core::StatusStore store;
    core::AlarmNotice notice;
    notice.Show(NoticeKind::DiskFull, 2);
    core::StatusInputs frame{{8, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        core::RefreshStatusLine(store, kTexts, frame, notice);
        // The lock taken here is released when the check ends, which lets the next refresh write.
        EXPECT_EQ(store.Lock()->line3, L"Disk full");
    }
    // Two refreshes have used up the count of 2, so the third leaves the playing line in place.
    core::RefreshStatusLine(store, kTexts, frame, notice);
    EXPECT_EQ(*store.Lock(), (StatusLines{L"", L"Play", L"", L"08:00:00", kPale}));
}

TEST(StatusLine, AnUpdateThatMeetsTheBusyLockIsDropped) {
    core::StatusStore store;
    // Two flags fix the order: the update is tried only after the painter has the lock, and the
    // painter keeps it until the attempt is over.
    std::atomic<bool> held{false}, release{false};
    std::thread painter([&] {
        auto caption = store.Lock();
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    // A failed EXPECT carries on to the release and the join; returning early here would destroy a
    // joinable thread and end the process.
    EXPECT_FALSE(core::SetStatusText(store, {L"a", L"b", L"c", L"d", kRed}));
    release = true;
    painter.join();
    // The store still has its default lines, so the dropped update was neither written in part nor
    // kept for later.
    EXPECT_EQ(*store.Lock(), StatusLines{});
    EXPECT_TRUE(core::SetStatusText(store, {L"a", L"b", L"c", L"d", kRed}));
    EXPECT_EQ(*store.Lock(), (StatusLines{L"a", L"b", L"c", L"d", kRed}));
}

TEST(CameraTip, TheTextFollowsTheFormat) {
    // The camera index counts from 0 and the caption from 1 in two digits, so index 4 reads 05.
    const core::TipCamera camera{4, L"Gate"};
    struct {
        int format;
        std::optional<core::TipCamera> camera;
        std::wstring_view text;
    } cases[] = {
        {1, camera, L"05 "}, {2, camera, L"Gate "}, {0, camera, L"05 Gate "}, {7, camera, L"05 Gate "}, {2, {}, L""},
    };
    for (const auto& c : cases) {
        core::CameraTip tip;
        // Starting from another text makes even the empty caption of the case without a camera
        // count as a change.
        tip.lastText = L"before";
        tip.Configure(c.format, 0xFF0000, 0x80FFFF);
        core::TipChange change = core::UpdateCameraCaption(tip, c.camera, false);
        EXPECT_EQ(tip.lastText, c.text) << c.format;
        EXPECT_TRUE(change.text);
        EXPECT_FALSE(change.colours);
        EXPECT_FALSE(core::UpdateCameraCaption(tip, c.camera, false).text);  // unchanged: no redraw
    }
}

TEST(CameraTip, TurnsLightYellowOnDarkRedWhileRecording) {
    core::CameraTip tip;
    // The text colour comes before the background colour, as the checks after recording stops
    // show.
    tip.Configure(2, 0x112233, 0x445566);
    const core::TipCamera camera{0, L"Lobby"};
    // This first update settles the caption, so the next ones can differ only in their colours.
    core::UpdateCameraCaption(tip, camera, false);

    core::TipChange start = core::UpdateCameraCaption(tip, camera, true);
    EXPECT_TRUE(start.colours);
    EXPECT_FALSE(start.text);
    EXPECT_EQ(tip.backColour, core::kRecordingTipBack);
    EXPECT_EQ(tip.textColour, core::kRecordingTipText);
    EXPECT_FALSE(core::UpdateCameraCaption(tip, camera, true).colours);

    core::TipChange stop = core::UpdateCameraCaption(tip, camera, false);
    EXPECT_TRUE(stop.colours);
    // The configured colours have to survive the recording ones, since nothing configures the tip
    // again before they return.
    EXPECT_EQ(tip.backColour, 0x445566u);
    EXPECT_EQ(tip.textColour, 0x112233u);
    EXPECT_FALSE(core::UpdateCameraCaption(tip, camera, false).colours);
}

}  // namespace
