#include "ptz/ptz_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/server_info.h"
#include "support/null_client.h"

namespace {

using ptz::Hold;
using ptz::PTZDriver;

struct Sent {
    int camera, command, speed, param;
    bool operator==(const Sent&) const = default;
};

class RecordingClient final : public test::NullClient {
  public:
    std::uint8_t PTZ(int, int camera, int command, int speed, int param, int, int) noexcept override {
        {
            std::lock_guard lock(mutex_);
            sent_.push_back({camera, command, speed, param});
        }
        if (command == slowCommand) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return 1;
    }
    std::vector<int> Commands() {
        std::lock_guard lock(mutex_);
        std::vector<int> commands;
        for (const Sent& s : sent_)
            commands.push_back(s.command);
        return commands;
    }
    std::vector<Sent> Calls() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }

    // A command whose answer takes a long round trip.
    std::atomic<int> slowCommand{-1};

  private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

struct Poster final : core::MessagePoster {
    std::vector<ombrix::PrivateMessage> posted;
    bool Post(ombrix::PrivateMessage message, WPARAM, LPARAM) noexcept override {
        posted.push_back(message);
        return true;
    }
    void Repaint() noexcept override {}
};

struct Events final : core::EventFirer {
    std::vector<DISPID> fired;
    void FireArgs(DISPID id, std::span<VARIANT>) override { fired.push_back(id); }
};

struct Local final : ptz::LocalPTZ {
    std::vector<Sent> sent;
    bool usable = true;
    void SendCommand(ptz::LocalCode code, int32_t param, int32_t speed) noexcept override {
        sent.push_back({0, static_cast<int>(code), speed, param});
    }
    bool CheckLocalPTZ() noexcept override { return usable; }
    bool OpenLocalPTZPanel(const POINT*) noexcept override { return usable; }
    void HideControlDlg() noexcept override {}
    void LoadLocalPTZCaps() noexcept override {}
};

// Cameras 0 and 2 have PTZ, camera 1 not; camera 0 has two presets.
class PTZDriverTest : public ::testing::Test {
  protected:
    PTZDriverTest() {
        presets = {2, names};
        std::snprintf(names, sizeof names, "Door");
        ptzInfo.presets = &presets;
        cameras[0].ptzPresent = 1;
        cameras[0].ptz = &ptzInfo;
        cameras[2].ptzPresent = 1;
        info.cameraCount = 3;
        info.cameras = cameras;
        serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &info; });
    }

    std::vector<Sent> WaitForSends(size_t count) {
        for (int i = 0; i < 100 && recording.Calls().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return recording.Calls();
    }

    RecordingClient recording;
    core::ClientObject client{&recording};
    streamclient::PTZPresetList presets{};
    char names[2 * streamclient::kPresetNameBytes] = {};
    streamclient::CameraPTZInfo ptzInfo{};
    streamclient::CameraEntry cameras[3]{};
    streamclient::ServerInfo info{};
    core::ServerInformation serverInfo;
    std::atomic<int32_t> serverIndex{0}, serverVersion{8300};
    win::UniqueHandle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    win::UniqueHandle disconnected{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    core::DeviceMode mode = core::DeviceMode::Server;
    int16_t camera = 0;
    Poster poster;
    Events events;
    Local local;
    PTZDriver driver{{.client = client,
                      .serverInfo = serverInfo,
                      .serverIndex = serverIndex,
                      .serverVersion = serverVersion,
                      .wake = wake,
                      .disconnected = disconnected,
                      .deviceMode = [this] { return mode; },
                      .currentCamera = [this] { return camera; },
                      .text = [](std::wstring_view) { return std::wstring(L"Preset"); },
                      .poster = poster,
                      .events = events,
                      .outputHoldCleared = {},
                      .local = &local}};
};

TEST_F(PTZDriverTest, OnTheServerRouteMovesNeedTheControlAndPresetsDoNot) {
    EXPECT_FALSE(driver.PTZLeft());
    EXPECT_FALSE(driver.PTZHome());
    EXPECT_FALSE(driver.PTZAutoScan(1));
    EXPECT_TRUE(driver.PTZPreset(3));
    EXPECT_TRUE(driver.PTZPresetSet(4, 0));
    EXPECT_FALSE(driver.PTZPreset(-1));
    EXPECT_FALSE(driver.PTZPresetSet(-1, 0));
    EXPECT_EQ(recording.Calls(), (std::vector<Sent>{{0, 14, 12, 3}, {0, 15, 12, 4}}));

    camera = 1;  // no PTZ
    EXPECT_FALSE(driver.ActivePTZ());
    EXPECT_FALSE(driver.IsActive());
    camera = 5;  // past the cameras
    EXPECT_FALSE(driver.ActivePTZ());
    camera = 0;
    EXPECT_TRUE(driver.ActivePTZ());
    EXPECT_EQ(recording.Calls().size(), 2u) << "the activation sends nothing itself";
    driver.Shutdown();
}

TEST_F(PTZDriverTest, TheLatestOfTwoMovesRepeatsUntilOneStopEndsBoth) {
    serverVersion = 8100;
    ASSERT_TRUE(driver.ActivePTZ());
    ASSERT_TRUE(driver.PTZLeft());
    ASSERT_TRUE(driver.PTZZoomIn());
    EXPECT_EQ(driver.RepeatCount(), 2);
    // The repeat thread may send the left once before the zoom takes its place; from the first
    // zoom on, only the zoom repeats.
    const Sent zoom{0, 5, 12, 0};  // the stored speed 2 plus 10
    std::vector<Sent> sent;
    for (int i = 0; i < 100; ++i) {
        sent = recording.Calls();
        while (!sent.empty() && sent.front() == Sent{0, 1, 12, 0})
            sent.erase(sent.begin());
        if (sent.size() >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(sent.size(), 2u);
    for (const Sent& s : sent)
        EXPECT_EQ(s, zoom);
    driver.PTZStop();
    for (int i = 0; i < 100 && driver.RepeatCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver.RepeatCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sent = recording.Calls();
    EXPECT_EQ(sent.back(), (Sent{0, 100, 12, 0}));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Sent{0, 100, 12, 0}), 1);

    // A stop with nothing queued sends nothing; on an older server no end follows a move.
    recording.Clear();
    driver.PTZStop();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(recording.Calls().empty());
    driver.Shutdown();
}

// The server takes control back from any command after the release, so nothing may follow it,
// even while its answer is slow to come; a move that a release or a new activation drops is ended.
TEST_F(PTZDriverTest, NothingFollowsTheReleaseAndADroppedMoveIsEnded) {
    enum class Then { Release, ReleaseAndStop, Activate };
    struct Row {
        Then then;
        int32_t version;
        std::vector<int> after;  // the commands after the repeated lefts
    };
    const Row kRows[] = {
        {Then::Release, 8300, {100, 255}}, {Then::ReleaseAndStop, 8300, {100, 255}},
        {Then::Release, 8000, {255}},      {Then::Activate, 8300, {100}},
        {Then::Activate, 8000, {}},
    };
    recording.slowCommand = 255;
    for (const Row& row : kRows) {
        serverVersion = row.version;
        ASSERT_TRUE(driver.ActivePTZ());
        recording.Clear();
        ASSERT_TRUE(driver.PTZLeft());
        ASSERT_FALSE(WaitForSends(1).empty());
        if (row.then == Then::Activate) {
            EXPECT_TRUE(driver.ActivePTZ());
        } else {
            EXPECT_TRUE(driver.InActivePTZ());
            if (row.then == Then::ReleaseAndStop) driver.PTZStop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::vector<int> commands = recording.Commands();
        commands.erase(commands.begin(), std::find_if(commands.begin(), commands.end(), [](int c) { return c != 1; }));
        EXPECT_EQ(commands, row.after) << static_cast<int>(row.then) << " on " << row.version;
        EXPECT_EQ(driver.RepeatCount(), 0);
    }
    driver.Shutdown();
}

TEST_F(PTZDriverTest, TheServersResetVoidsTheControlAndTheKeepAliveStops) {
    driver.SetPowerOnOption(1);
    ASSERT_TRUE(driver.ActivePTZ());
    EXPECT_EQ(driver.PTZKeepAlive(), 0);  // suppressed
    driver.SetPowerOnOption(0);
    EXPECT_EQ(driver.PTZKeepAlive(), 1);
    EXPECT_EQ(recording.Calls(), (std::vector<Sent>{{0, 0, 12, 0}}));

    driver.ResetPTZQueue();
    EXPECT_FALSE(driver.PTZLeft());
    EXPECT_EQ(driver.PTZKeepAlive(), 0);
    EXPECT_FALSE(driver.InActivePTZ()) << "nothing is released that is not held";
    EXPECT_EQ(recording.Calls().size(), 1u);
    driver.Shutdown();
}

TEST_F(PTZDriverTest, TheLastHoldToGoReleasesTheControl) {
    ASSERT_TRUE(driver.ActivePTZ());
    driver.SetHold(Hold::Viewer, true);
    driver.SetHold(Hold::PanelPower, true);
    driver.SetHold(Hold::Viewer, false);
    driver.ReleasePTZIfUnheld();
    EXPECT_TRUE(driver.IsActive());
    driver.SetHold(Hold::PanelPower, false);
    driver.ReleasePTZIfUnheld();
    EXPECT_FALSE(driver.IsActive());
    EXPECT_EQ(recording.Calls(), (std::vector<Sent>{{0, 255, 12, 0}}));

    // A disconnect releases whatever is held and sets the speed back.
    ASSERT_TRUE(driver.ActivePTZ());
    driver.SetHold(Hold::VisualPTZ, true);
    driver.PTZSpeed(4);
    driver.OnDisconnect();
    EXPECT_FALSE(driver.IsHeld(Hold::VisualPTZ));
    EXPECT_EQ(recording.Calls().back(), (Sent{0, 255, 14, 0}));
    EXPECT_EQ(driver.GetPTZSpeed(), 2);
    driver.Shutdown();
}

TEST_F(PTZDriverTest, NothingStartsTheRepeatThreadOnceTheControlIsClosing) {
    driver.Shutdown();
    ASSERT_TRUE(driver.ActivePTZ());
    ASSERT_TRUE(driver.PTZLeft());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(recording.Calls().empty());
    EXPECT_TRUE(poster.posted.empty());

    // Opened again, the thread starts with the next activation and ends with its message.
    driver.Open();
    ASSERT_TRUE(driver.ActivePTZ());
    ASSERT_TRUE(driver.PTZLeft());
    EXPECT_FALSE(WaitForSends(1).empty());
    driver.Shutdown();
    EXPECT_EQ(poster.posted, (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_THREAD_EXIT}));
}

TEST_F(PTZDriverTest, TheProtocolRouteSendsEachCommandOnceWithItsOwnCodes) {
    mode = core::DeviceMode::Device;
    EXPECT_TRUE(driver.PTZLeft());  // no activation needed
    EXPECT_TRUE(driver.PTZRightDown());
    EXPECT_TRUE(driver.PTZAutoScan(3));
    EXPECT_FALSE(driver.PTZAutoScan(-1));
    EXPECT_TRUE(driver.PTZPreset(2));
    EXPECT_TRUE(driver.PTZPresetSet(2, 0));  // nothing to send
    driver.PTZSpeed(0);
    EXPECT_TRUE(driver.PTZHome());
    EXPECT_TRUE(driver.PTZStop());
    EXPECT_EQ(local.sent, (std::vector<Sent>{{0, 4, 13, 0},
                                             {0, 31, 13, 0},
                                             {0, 0, 13, 3},
                                             {0, 1, 13, 2},
                                             {0, 2, 11, 0},
                                             {0, 13, 0, 0},
                                             {0, 12, 0, 0},
                                             {0, 32, 0, 0},
                                             {0, 14, 0, 0},
                                             {0, 20, 0, 0}}));
    EXPECT_TRUE(recording.Calls().empty());

    EXPECT_TRUE(driver.ActivePTZ());
    local.usable = false;
    EXPECT_FALSE(driver.ActivePTZ());
    EXPECT_FALSE(driver.InActivePTZ());
}

// On the protocol route every operation sends at once, so each front end's code shows as the
// command it became and the speed it set (the stored speed + 11, at most 15).
TEST_F(PTZDriverTest, EachFrontEndsCodesBecomeTheirOperationsWithTheirSpeeds) {
    mode = core::DeviceMode::Device;
    enum class From { PanelAction, PanelValue, Viewer, Stick, Analytics };
    struct Row {
        From from;
        int code, value;
        std::vector<Sent> sent;  // command, speed, parameter
    };
    const Row kRows[] = {
        {From::PanelAction, 2, 3, {{0, 4, 14, 0}}},    // left at the panel's speed 3
        {From::PanelAction, 20, 9, {{0, 31, 13, 0}}},  // right-down; 9 is no speed: 2 stays
        {From::PanelAction, 14, 5, {}},                // speed only
        {From::PanelAction, 10, 0, {{0, 2, 11, 0}}},   // home
        {From::PanelAction, 24, 0, {{0, 13, 0, 0}, {0, 12, 0, 0}, {0, 32, 0, 0}, {0, 14, 0, 0}, {0, 20, 0, 0}}},
        {From::PanelAction, 22, 0, {}},  // iris: the server route's alone
        {From::PanelValue, 11, 6, {{0, 1, 13, 6}}},
        {From::PanelValue, 13, 2, {{0, 0, 13, 2}}},
        {From::PanelValue, 21, 1, {{0, 22, 13, 0}}},
        {From::Viewer, 8, 1, {{0, 4, 11, 0}}},    // left at value - 1
        {From::Viewer, 19, 4, {{0, 11, 14, 0}}},  // focus far
        {From::Viewer, 21, 0, {{0, 13, 0, 0}, {0, 12, 0, 0}, {0, 32, 0, 0}}},
        {From::Viewer, 29, 0, {{0, 14, 0, 0}}},
        {From::Viewer, 31, 0, {{0, 20, 0, 0}}},
        {From::Viewer, 36, 0, {{0, 23, 13, 0}}},
        {From::Stick, 81, 3, {{0, 29, 13, 0}}},  // left-down at value - 1
        {From::Stick, 7, 5, {{0, 2, 13, 0}}},    // home keeps the speed
        {From::Stick, 8, 5, {}},
        {From::Stick, 182, 0, {{0, 13, 0, 0}, {0, 12, 0, 0}, {0, 32, 0, 0}, {0, 14, 0, 0}, {0, 20, 0, 0}}},
        {From::Analytics, 11, 2, {{0, 31, 12, 0}}},
        {From::Analytics, 16, 9, {{0, 1, 13, 9}}},  // preset keeps the speed
        {From::Analytics, 35, -1, {}},              // a negative auto scan is refused
        {From::Analytics, 40, 1, {}},
    };
    for (const Row& row : kRows) {
        local.sent.clear();
        driver.PTZSpeed(2);
        switch (row.from) {
            case From::PanelAction:
                driver.OnMsgPanelAction(row.code, row.value);
                break;
            case From::PanelValue:
                driver.OnMsgPanelValue(row.code, row.value);
                break;
            case From::Viewer:
                driver.OnViewerPTZ(row.code, row.value);
                break;
            case From::Stick:
                driver.OnPTZStickCommand(row.code, row.value, 0, 0);
                break;
            case From::Analytics:
                driver.OnPanelPTZCommand(row.code, row.value);
                break;
        }
        EXPECT_EQ(local.sent, row.sent) << static_cast<int>(row.from) << " code " << row.code;
    }
}

TEST_F(PTZDriverTest, TheJoysticksMoveToSendsItsPointOnceWithTheJoystickOffsetAside) {
    ASSERT_TRUE(driver.ActivePTZ());
    driver.OnPTZStickCommand(1000, 0, -32, 31);
    WaitForSends(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(recording.Calls(), (std::vector<Sent>{{0, 85, 63, 0}}));  // speed: second + 32; param: first + 32
    EXPECT_EQ(driver.RepeatCount(), 0);
    driver.Shutdown();
}

TEST_F(PTZDriverTest, SpeedsAndPresetNames) {
    struct Row {
        int16_t put;
        int16_t stored;
    };
    constexpr Row kRows[] = {{4, 4}, {5, 4}, {-1, 4}, {0, 0}};
    for (const Row& row : kRows) {
        EXPECT_TRUE(driver.PTZSpeed(row.put));
        EXPECT_EQ(driver.GetPTZSpeed(), row.stored) << row.put;
    }
    driver.SetPTZSpeedValue(5);
    EXPECT_EQ(driver.GetPTZSpeed(), 5);
    EXPECT_EQ(driver.SetPTZSpeedFromGUI(0), 0);
    EXPECT_EQ(driver.SetPTZSpeedFromGUI(9), 8);

    EXPECT_EQ(driver.GetPresetCnt(0), 2);
    EXPECT_EQ(driver.GetPresetCnt(2), 0);
    EXPECT_EQ(driver.GetPresetCnt(-1), 0);
    EXPECT_EQ(driver.GetPresetName(0), L"Door");
    EXPECT_EQ(driver.GetPresetName(1), L"Preset 2");  // an empty name
    EXPECT_EQ(driver.GetPresetName(2), L"Preset 3");  // past the count
    EXPECT_EQ(driver.GetPresetName2(0, 0), L"Door");
    EXPECT_EQ(driver.GetPresetName2(0, 2), L"");
    EXPECT_TRUE(driver.PTZDevice(0));
    EXPECT_FALSE(driver.PTZDevice(1));
    EXPECT_FALSE(driver.PTZDevice(3));
}

TEST_F(PTZDriverTest, AHoldReportIsStoredAndPostedAndFiresOnPTZTime) {
    driver.SetPTZWaitTime(false, 7);
    EXPECT_EQ(poster.posted, (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_PTZ_HOLD_TIME}));
    EXPECT_FALSE(driver.LastHoldTime().running);
    EXPECT_EQ(driver.LastHoldTime().seconds, 7);
    driver.OnMsgHoldTime(0, 0);
    EXPECT_EQ(events.fired, (std::vector<DISPID>{static_cast<DISPID>(core::EventId::OnPTZTime)}));
}

}  // namespace
