/*
 * Drives an AlarmNotifier through recording fakes, so each test plays the library's thread, the
 * window's message loop and the page's event handler in turn, on one thread. Input reports go in
 * through OnInputAlarm, wait in a queue, and come out as events, notices and dialog records when
 * the test calls OnMsgSensorAlarm itself, since the fake poster delivers nothing. Motion reports
 * act at once and are checked by the messages they post. Time is a plain number the tests set, so
 * throttling and repeats need no waiting. A test must clear the recorded messages before counting
 * those of its next step.
 */
#include "io/alarm_notifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/private_messages.h"

namespace {

using core::EventId;
using io::AlarmNotifier;
namespace m = ombrix;

// The defaulted comparison lets a test check the message and both of its parameters in one
// expectation.
struct Posted {
    m::PrivateMessage message;
    WPARAM wp;
    LPARAM lp;
    bool operator==(const Posted&) const = default;
};

// Stands in for the control's window queue. Messages are kept in posting order, and nothing
// handles them until a test calls the matching OnMsg method.
struct Poster final : core::MessagePoster {
    std::vector<Posted> posted;
    int refusals = 0;  // the next this many messages are refused, as a full window queue refuses them
    // A refused message is not recorded, so Count gives the messages that really got into the
    // queue. With refusals at 1, two posts leave one entry.
    bool Post(m::PrivateMessage message, WPARAM wp, LPARAM lp) noexcept override {
        if (refusals > 0) {
            --refusals;
            return false;
        }
        posted.push_back({message, wp, lp});
        return true;
    }
    void Repaint() noexcept override {}
    int Count(m::PrivateMessage message) const {
        int n = 0;
        for (const Posted& p : posted)
            n += p.message == message;
        return n;
    }
};

// One event as the page would receive it, with its arguments as text in the order of the method's
// parameters.
struct Fired {
    EventId id;
    std::vector<std::wstring> args;
};
struct Events final : core::EventFirer {
    std::vector<Fired> fired;
    std::function<void()> onFire;  // runs inside the page's handler
    // COM passes event arguments last first, so the loop runs from the end to put them back in
    // call order: with 3 arguments, i takes 2, 1, 0. The test inside the condition decrements
    // after comparing, which keeps the unsigned index from wrapping and handles an empty span.
    // Each argument is cleared here, so the caller must not use or clear its strings afterwards.
    void FireArgs(DISPID id, std::span<VARIANT> argsLastFirst) override {
        Fired f{static_cast<EventId>(id), {}};
        for (size_t i = argsLastFirst.size(); i-- > 0;) {
            VARIANT v;
            ::VariantInit(&v);
            ::VariantChangeType(&v, &argsLastFirst[i], 0, VT_BSTR);
            f.args.emplace_back(V_BSTR(&v) ? V_BSTR(&v) : L"");
            ::VariantClear(&v);
            ::VariantClear(&argsLastFirst[i]);
        }
        fired.push_back(f);
        // The handler runs after the event is recorded, so an event whose handler closes the
        // control still counts as fired.
        if (onFire) onFire();
    }
};

// Holds the state that the notifier reads and the counters that its callbacks raise. The defaults
// have the input device present and motion notification on, while both input switches are off, so
// tests of input alarms turn on the one they need.
class AlarmNotifierTest : public ::testing::Test {
  protected:
    // The callbacks capture the fixture and read its members when called, so a test can flip a
    // switch or move the clock after the notifier is built. It can also be called again for a
    // second notifier, which then shares the same poster, notice and counters.
    AlarmNotifier::Parts MakeParts() {
        return {.settings = settings,
                .notice = notice,
                .poster = poster,
                .events = events,
                .closing = closing,
                .inputDevice = [this] { return inputDevice; },
                .ioNotification = [this] { return ioNotification; },
                .motionNotification = [this] { return motionNotification; },
                .queryInputStates = [this] { return queryInputStates; },
                .currentCamera = [this] { return currentCamera; },
                .mainCameraList = [this] { return mainList; },
                .takeSnapshot = [this] { ++snapshots; },
                .viewerIOAlarm = [this] { ++viewerAlarms; },
                .toIODialog = [this](const io::SensorAlarmRecord& r) { toDialog.push_back(r); },
                .playSound = [this](const std::wstring& path) { played.push_back(path); },
                .untrustedCaller = [this] { return untrusted; },
                .installFolder = L"C:\\Ombrix",
                .tick = [this] { return now; },
                .localTime =
                    [this] {
                        SYSTEMTIME t{};
                        t.wHour = 9;
                        t.wMinute = 5;
                        // Each reading of the clock is one second later than the last, so a
                        // caption shows which reading it came from: the first gives 9:5:7, and a
                        // later one would give 9:5:8.
                        t.wSecond = static_cast<WORD>(second++);
                        return t;
                    }};
    }

    io::AlarmSettings settings;
    core::AlarmNotice notice;
    Poster poster;
    Events events;
    std::atomic<bool> closing{false};
    bool inputDevice = true, ioNotification = false, motionNotification = true, queryInputStates = false;
    bool mainList = true, untrusted = false;
    int currentCamera = 1;
    int snapshots = 0, viewerAlarms = 0, second = 7;
    uint32_t now = 1000;
    std::vector<std::wstring> played;
    std::vector<io::SensorAlarmRecord> toDialog;
    // Must stay the last member: members are initialised in declaration order, and MakeParts hands
    // out references to those above. Being last, it is also destroyed before them.
    AlarmNotifier alarms{MakeParts()};
};

// Each motion report of a sequence, and what it gives beyond CamMotionStatus.
struct MotionStep {
    uint32_t now;
    int camera;
    bool motion;
    bool notified;  // notice, snapshot and WM_OCX_MOTION
    // Expected WM_OCX_SVR_CAM_MOTION, which is held back by the same period but is also sent for a
    // camera other than the current one.
    bool svrMotion;
};
struct MotionCase {
    const char* name;
    // In seconds, while the ticks of the steps are milliseconds. With 2, the report at 2500 comes
    // 1500 ms after the one at 1000 and is held back; the one at 3001 comes 2001 ms after it and
    // passes.
    int16_t period;
    bool mainList;
    std::vector<MotionStep> steps;
};

TEST_F(AlarmNotifierTest, MotionReportsAreThrottledByTheirPeriod) {
    const MotionCase cases[] = {
        {"within the period only the status",
         2,
         true,
         {{1000, 1, true, true, true}, {2500, 1, true, false, false}, {3001, 1, true, true, true}}},
        {"a period of 0 holds back only an unchanged tick",
         0,
         true,
         {{1000, 1, true, true, true}, {1000, 1, true, false, false}, {1001, 1, true, true, true}}},
        {"another camera: OnSvrCamMotion only", 2, true, {{1000, 4, true, false, true}}},
        {"the end of motion notifies nothing", 2, true, {{1000, 1, false, false, false}}},
        {"the second camera list: the status only", 2, false, {{1000, 1, true, false, false}}},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notifier for each case, so that the last notified tick and the caption of one case
        // cannot affect the next.
        AlarmNotifier fresh(MakeParts());
        fresh.SetMotionPostTime(c.period);
        mainList = c.mainList;
        for (const MotionStep& step : c.steps) {
            poster.posted.clear();
            snapshots = 0;
            // Put back to 0 before each report, so that a 15 afterwards can only come from this
            // step and not from an earlier notice.
            notice.countDown = 0;
            now = step.now;
            fresh.OnMotionReport(step.motion, step.camera);
            ASSERT_FALSE(poster.posted.empty());
            // The status message must come first and is expected for every report, whatever the
            // throttle, the camera or the list.
            EXPECT_EQ(poster.posted[0],
                      (Posted{m::WM_OCX_CAM_MOTION_STATUS, static_cast<WPARAM>(step.camera), step.motion ? 1 : 0}));
            EXPECT_EQ(poster.Count(m::WM_OCX_MOTION), step.notified ? 1 : 0);
            EXPECT_EQ(snapshots, step.notified ? 1 : 0);
            EXPECT_EQ(notice.countDown, step.notified ? 15 : 0);
            EXPECT_EQ(poster.Count(m::WM_OCX_UPDATE_TITLE), step.notified ? 1 : 0);
            EXPECT_EQ(poster.Count(m::WM_OCX_SVR_CAM_MOTION), step.svrMotion ? 1 : 0);
            EXPECT_EQ(poster.Count(m::WM_OCX_ALARM_SOUND), 0);  // the motion sound follows WM_OCX_MOTION
        }
        // An empty caption means that no notice was given; in each case here the first step
        // decides that.
        EXPECT_EQ(fresh.GetAlarmCaption().empty(), !c.steps[0].notified);
        // The motion bits follow the last report even when it notified nobody: the case of camera
        // 4 ends with 1 << 4, which is 16.
        EXPECT_EQ(fresh.CameraMotionBits(), c.steps.back().motion ? 1u << c.steps.back().camera : 0u);
    }
}

TEST_F(AlarmNotifierTest, AnInputAlarmAndItsReturnToNormalNotifyOnTheUserInterfaceThread) {
    ioNotification = true;
    alarms.OnInputAlarm(true, L"Door", L"2026/12/30", L"00:10:00", 1, 3);
    EXPECT_EQ(alarms.InputAlarmWord(1), 1u << 3);
    EXPECT_TRUE(events.fired.empty());  // nothing fired on the library's thread
    ASSERT_EQ(poster.Count(m::WM_OCX_SENSOR_ALARM), 1);
    // Plays the window's part by handling the posted message, which is when the queued alarm takes
    // effect.
    alarms.OnMsgSensorAlarm(0, 0);
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].id, EventId::OnSensorAlarm);
    // The first argument is a Boolean, and VARIANT_TRUE is -1, so it reads "-1" as text; the
    // return to normal below reads "0".
    EXPECT_EQ(events.fired[0].args,
              (std::vector<std::wstring>{L"-1", L"Door", L"2026/12/30", L"00:10:00", L"1", L"3"}));
    EXPECT_EQ(notice.countDown, 15);
    EXPECT_EQ(notice.kind, static_cast<int>(core::NoticeKind::IoAlarm));
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(viewerAlarms, 1);
    EXPECT_EQ(alarms.GetAlarmCaption(), L"Alarm Notify 9:5:7");

    // Back to normal: the sound and the snapshot again, the event with FALSE, no viewer alarm.
    poster.posted.clear();
    alarms.OnInputAlarm(false, L"Door", L"2026/12/30", L"00:10:05", 1, 3);
    alarms.OnMsgSensorAlarm(0, 0);
    EXPECT_EQ(alarms.InputAlarmWord(1), 0u);
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[1].args[0], L"0");
    EXPECT_EQ(poster.Count(m::WM_OCX_ALARM_SOUND), 1);
    EXPECT_EQ(snapshots, 2);
    EXPECT_EQ(viewerAlarms, 1);
    EXPECT_EQ(alarms.GetAlarmCaption(), L"Alarm Notify 9:5:7");  // the first alarm's time stays
    alarms.OnMsgSensorAlarm(0, 0);                               // an empty queue: nothing
    EXPECT_EQ(events.fired.size(), 2u);
}

TEST_F(AlarmNotifierTest, InputAlarmsWithoutNotificationOrDeviceAndOutOfRangeIndexes) {
    queryInputStates = true;  // the event alone
    alarms.OnInputAlarm(true, L"Door", L"d", L"t", 0, 0);
    alarms.OnMsgSensorAlarm(0, 0);
    EXPECT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(notice.countDown, 0);
    EXPECT_EQ(snapshots, 0);

    // Indexes beyond the words change none of them, and still reach the page.
    alarms.OnInputAlarm(true, L"x", L"d", L"t", io::kMaxModules, 0);
    // Pins are bits of a 32-bit word, so 31 is the last one that has a bit. The loop below expects
    // module 0 to hold just the 1 left by the first alarm.
    alarms.OnInputAlarm(true, L"x", L"d", L"t", 0, 32);
    alarms.OnInputAlarm(true, L"x", L"d", L"t", -1, -1);
    for (int module = 0; module < io::kMaxModules; ++module)
        EXPECT_EQ(alarms.InputAlarmWord(module), module == 0 ? 1u : 0u);
    alarms.OnMotionReport(true, 40);
    alarms.OnMotionReport(true, -1);
    EXPECT_EQ(alarms.CameraMotionBits(), 0u);

    // Without the input device only the word changes.
    inputDevice = false;
    poster.posted.clear();
    alarms.OnInputAlarm(true, L"x", L"d", L"t", 2, 1);
    EXPECT_EQ(alarms.InputAlarmWord(2), 2u);
    EXPECT_EQ(poster.Count(m::WM_OCX_SENSOR_ALARM), 0);

    // A pin name longer than the record's is cut.
    inputDevice = true;
    // The temporary string is gone at the end of this statement, but the name is read later in
    // OnMsgSensorAlarm, so the notifier has to keep its own copy.
    alarms.OnInputAlarm(true, std::wstring(100, L'n').c_str(), L"d", L"t", 0, 1);
    events.fired.clear();
    // Four records are waiting, and calls beyond those needed find an empty queue and do nothing.
    for (int i = 0; i < 8; ++i)
        alarms.OnMsgSensorAlarm(0, 0);  // the three out of range, then this one
    ASSERT_FALSE(events.fired.empty());
    // The cut name has exactly this many characters, so the constant does not count a terminator.
    EXPECT_EQ(events.fired.back().args[1].size(), io::kAlarmPinNameChars);
}

TEST_F(AlarmNotifierTest, EveryInputReportReachesTheIODialogAfterItsEventsWhateverTheSwitches) {
    alarms.OnInputAlarm(true, L"Door", L"2026/12/30", L"00:10:00", 1, 3);
    alarms.OnInputAlarm(false, L"Door", L"2026/12/30", L"00:10:05", 1, 3);
    alarms.OnMsgSensorAlarm(0, 0);
    alarms.OnMsgSensorAlarm(0, 0);
    EXPECT_TRUE(events.fired.empty());  // neither switch is on
    ASSERT_EQ(toDialog.size(), 2u);
    EXPECT_TRUE(toDialog[0].alarm);
    EXPECT_EQ(toDialog[0].pinName, L"Door");
    EXPECT_EQ(toDialog[0].time, L"00:10:00");
    EXPECT_EQ(toDialog[0].module, 1);
    EXPECT_FALSE(toDialog[1].alarm);

    // Nothing once the control closes, or without the input device.
    alarms.OnInputAlarm(true, L"Door", L"d", L"t", 0, 0);
    closing = true;
    alarms.OnMsgSensorAlarm(0, 0);
    // Cleared again so that the missing input device alone accounts for the second half.
    closing = false;
    inputDevice = false;
    alarms.OnInputAlarm(true, L"Door", L"d", L"t", 0, 0);
    alarms.OnMsgSensorAlarm(0, 0);
    EXPECT_EQ(toDialog.size(), 2u);
}

TEST_F(AlarmNotifierTest, AlarmsWhoseMessageWasRefusedAreHandledInOrderByTheNextMessageOrTick) {
    queryInputStates = true;  // the event alone
    poster.refusals = 1;
    alarms.OnInputAlarm(true, L"A", L"d", L"t", 0, 0);
    alarms.OnInputAlarm(true, L"B", L"d", L"t", 0, 1);
    // A's message was refused and B's accepted, so a single message has to bring out both alarms,
    // oldest first.
    EXPECT_EQ(poster.Count(m::WM_OCX_SENSOR_ALARM), 1);
    alarms.OnMsgSensorAlarm(0, 0);
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[0].args[1], L"A");
    EXPECT_EQ(events.fired[1].args[1], L"B");

    // The last alarm of a burst, refused, waits for the timer rather than for the next alarm.
    poster.posted.clear();
    poster.refusals = 1;
    alarms.OnInputAlarm(false, L"C", L"d", L"t", 0, 0);
    // The timer posts again for the alarm still waiting; it does not handle the alarm itself, so
    // the event comes with the message.
    alarms.EverySecond();
    EXPECT_EQ(poster.Count(m::WM_OCX_SENSOR_ALARM), 1);
    alarms.OnMsgSensorAlarm(0, 0);
    ASSERT_EQ(events.fired.size(), 3u);
    EXPECT_EQ(events.fired[2].args[1], L"C");
}

TEST_F(AlarmNotifierTest, AHandlerThatClosesTheControlEndsTheAlarmsThere) {
    ioNotification = true;
    // The page may close the control inside its handler, so the flag has to be looked at again
    // after each event: A's remaining steps are skipped and B is not fired.
    events.onFire = [this] { closing = true; };
    alarms.OnInputAlarm(true, L"A", L"d", L"t", 0, 0);
    alarms.OnInputAlarm(true, L"B", L"d", L"t", 0, 1);
    alarms.OnMsgSensorAlarm(0, 0);
    EXPECT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(viewerAlarms, 0);  // the viewer is gone with the control
    EXPECT_TRUE(toDialog.empty());
}

TEST_F(AlarmNotifierTest, TheSoundPlaysTheChosenFileOrTheAlertOnlyWhenSwitchedOn) {
    alarms.OnMsgAlarmSound(1, 0);
    EXPECT_TRUE(played.empty());
    settings.EnableAlertSound(true);
    alarms.SetIOAlarmWavFile(L"D:\\siren.wav", 0);
    alarms.OnMsgAlarmSound(0, 0);
    alarms.OnMsgAlarmSound(1, 0);
    // A number with no sound of its own falls back to the alert in the installation folder, as 0
    // does while no file is chosen for it.
    alarms.OnMsgAlarmSound(7, 0);
    EXPECT_EQ(played,
              (std::vector<std::wstring>{L"C:\\Ombrix\\alert.wav", L"D:\\siren.wav", L"C:\\Ombrix\\alert.wav"}));
}

TEST_F(AlarmNotifierTest, AnUntrustedPageNamesOnlyAPlainLocalWaveFile) {
    settings.EnableAlertSound(true);
    untrusted = true;
    // Each path breaks a different rule: a network share, another extension, a stream name after
    // the file, a reserved device name despite its extension, and a device path.
    for (const wchar_t* refused : {L"\\\\127.0.0.1\\share\\siren.wav", L"C:\\siren.exe", L"C:\\siren.wav:x",
                                   L"C:\\CON.wav", L"\\\\.\\C:\\siren.wav"}) {
        EXPECT_FALSE(alarms.SetCamMotionWavFile(refused, 0)) << refused;
        EXPECT_FALSE(alarms.SetIOAlarmWavFile(refused, 0)) << refused;
    }
    EXPECT_TRUE(alarms.SetIOAlarmWavFile(L"C:\\sounds\\siren.WAV", 0));
    // Sound 0 is still the alert, so the refused names left the earlier choice alone. The accepted
    // name shows that the extension is compared without regard to case.
    alarms.OnMsgAlarmSound(0, 0);
    alarms.OnMsgAlarmSound(1, 0);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"C:\\Ombrix\\alert.wav", L"C:\\sounds\\siren.WAV"}));
    // Empty puts the alert back.
    EXPECT_TRUE(alarms.SetIOAlarmWavFile(L"", 0));
}

TEST_F(AlarmNotifierTest, RepeatsEveryFiveSecondsWhileTheAlarmsLastAndTheResetEndsThem) {
    ioNotification = true;
    alarms.OnInputAlarm(true, L"a", L"d", L"t", 0, 0);
    alarms.OnInputAlarm(true, L"b", L"d", L"t", 2, 5);
    alarms.OnMotionReport(true, currentCamera);
    poster.posted.clear();
    snapshots = 0;

    // Tick 5999 is over 5 s from 0, so this call repeats. Tick 11000 is 5001 ms later and repeats
    // again, giving two rounds of one motion message and two sounds.
    now = 1000 + 4999;
    alarms.EverySecond();  // the first repeat at 5 s after tick 0
    now = 1000 + 5000 * 2;
    alarms.EverySecond();
    // The motion, and one notification for each of the two modules in alarm.
    EXPECT_EQ(poster.Count(m::WM_OCX_MOTION), 2);
    EXPECT_EQ(poster.Count(m::WM_OCX_ALARM_SOUND), 4);
    poster.posted.clear();
    // Tick 12000 is only 1 s after the last repeat.
    now += 1000;
    alarms.EverySecond();  // too soon
    EXPECT_TRUE(poster.posted.empty());

    alarms.ResetAlarmState();
    EXPECT_EQ(notice.countDown, 0);
    // Tick 22000 is 11 s after the last repeat, so the silence comes from the reset and not from
    // the interval.
    now += 10000;
    alarms.EverySecond();
    EXPECT_TRUE(poster.posted.empty());
    // The reset ends the notice and the repeats but keeps the caption with the time of the alarm.
    EXPECT_FALSE(alarms.GetAlarmCaption().empty());
}

}  // namespace
