#include "io/io_control.h"
#include "io/io_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/private_messages.h"
#include "platform/server_info.h"
#include "support/null_client.h"

namespace {

using core::EventId;
using io::IOControl;
using streamclient::InfoCode;
using streamclient::IOStatusRecord;

struct Call {
    std::string what;
    int index, a, b;
    bool operator==(const Call&) const = default;
};

class RecordingClient final : public test::NullClient {
  public:
    std::vector<Call> calls;
    std::uint8_t answer = 1;
    std::uint8_t OutputControl(int index, int, int a, int b, int, int, int, int) noexcept override {
        calls.push_back({"OutputControl", index, a, b});
        return answer;
    }
    std::uint8_t SetMonitor(int index, int, std::uint32_t flags, BOOL on, int, int) noexcept override {
        calls.push_back({"SetMonitor", index, static_cast<int>(flags), on});
        return answer;
    }
};

struct Poster final : core::MessagePoster {
    std::vector<ombrix::PrivateMessage> posted;
    std::vector<LPARAM> lps;
    int refusals = 0;  // the next this many messages are refused, as a full window queue refuses them
    bool Post(ombrix::PrivateMessage message, WPARAM, LPARAM lp) noexcept override {
        if (refusals > 0) {
            --refusals;
            return false;
        }
        posted.push_back(message);
        lps.push_back(lp);
        return true;
    }
    void Repaint() noexcept override {}
};

// Each event with its arguments as integers, first argument first.
struct Fired {
    EventId id;
    std::vector<int> args;
    bool operator==(const Fired&) const = default;
};
struct Events final : core::EventFirer {
    std::vector<Fired> fired;
    void FireArgs(DISPID id, std::span<VARIANT> argsLastFirst) override {
        Fired f{static_cast<EventId>(id), {}};
        for (size_t i = argsLastFirst.size(); i-- > 0;) {
            VARIANT v;
            ::VariantInit(&v);
            ::VariantChangeType(&v, &argsLastFirst[i], 0, VT_I4);
            f.args.push_back(V_I4(&v));
            ::VariantClear(&argsLastFirst[i]);
        }
        fired.push_back(f);
    }
    int Count(EventId id) const {
        int n = 0;
        for (const Fired& f : fired)
            n += f.id == id;
        return n;
    }
};

struct Sent {
    InfoCode code;
    std::vector<uint8_t> block;
};

// A server of two modules: module 0 with 2 inputs and 3 outputs, module 1 with 1 output.
class IOControlTest : public ::testing::Test {
  protected:
    IOControlTest() {
        Name(inputs[0], "Door");
        Name(inputs[1], "Window");
        Name(outputs0[0], "Siren");
        Name(outputs0[1], "Light");
        Name(outputs0[2], "Gate");
        Name(outputs1[0], "Far");
        modules[0] = {2, inputs, 3, outputs0};
        modules[1] = {0, nullptr, 1, outputs1};
        ioInfo = {2, modules};
        info.io = &ioInfo;
        info.inputDevice = 1;
        info.outputDevice = 1;
        info.cameraCount = 2;
        serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &info; });
    }

    static void Name(streamclient::ServerIOPinEntry& pin, const char* name) {
        std::memset(&pin, 0, sizeof pin);
        std::strncpy(pin.name, name, sizeof pin.name - 1);
    }

    template <typename Block>
    Block LastBlock() const {
        Block block{};
        EXPECT_FALSE(sent.empty());
        if (!sent.empty()) std::memcpy(&block, sent.back().block.data(), sizeof block);
        return block;
    }

    static IOStatusRecord Record(streamclient::IOStatusType type, std::initializer_list<uint16_t> words) {
        IOStatusRecord record{};
        record.type = static_cast<int32_t>(type);
        size_t at = 0;
        for (uint16_t w : words) {
            std::memcpy(record.payload + at, &w, sizeof w);
            at += sizeof w;
        }
        return record;
    }
    static IOStatusRecord WordRecord(int32_t type, size_t offset, int32_t word) {
        IOStatusRecord record{};
        record.type = type;
        std::memcpy(record.payload + offset, &word, sizeof word);
        return record;
    }

    streamclient::ServerIOPinEntry inputs[2]{}, outputs0[3]{}, outputs1[1]{};
    streamclient::ServerIOModule modules[2]{};
    streamclient::ServerIOInfo ioInfo{};
    streamclient::ServerInfo info{};
    core::ServerInformation serverInfo;
    RecordingClient recording;
    core::ClientObject client{&recording};
    std::atomic<int32_t> serverIndex{3}, serverVersion{8200};
    std::atomic<bool> closing{false};
    bool deviceMode = false;
    bool ioRight = true;
    bool accept = true;
    std::vector<Sent> sent;
    Poster poster;
    Events events;
    IOControl io{{.client = client,
                  .serverInfo = serverInfo,
                  .serverIndex = serverIndex,
                  .serverVersion = serverVersion,
                  .closing = closing,
                  .deviceMode = [this] { return deviceMode; },
                  .currentCamera = [] { return int16_t{1}; },
                  .hasIORight = [this] { return ioRight; },
                  .sendBlock =
                      [this](InfoCode code, void* block) {
                          const size_t bytes = code == InfoCode::SetIOActiveMask
                                                   ? sizeof(streamclient::IOActiveMaskBlock)
                                                   : sizeof(streamclient::OutputPinCommand);
                          const auto* p = static_cast<const uint8_t*>(block);
                          sent.push_back({code, {p, p + bytes}});
                          return accept;
                      },
                  .clearRefusal = {},
                  .poster = poster,
                  .events = events}};
};

TEST(IOModel, CountsAndNamesAreCutToTheirTables) {
    streamclient::ServerIOPinEntry pins[20]{};
    std::memset(pins[3].name, 'x', sizeof pins[3].name);  // no terminating zero
    streamclient::ServerIOModule modules[12]{};
    for (auto& m : modules)
        m = {40, pins, -5, pins};
    streamclient::ServerIOInfo ioInfo{12, modules};
    streamclient::ServerInfo info{};
    info.io = &ioInfo;

    EXPECT_EQ(io::ModuleCountOf(&info), io::kMaxModules);
    EXPECT_EQ(io::InputCountOf(&info, 8), io::kMaxPins);
    EXPECT_EQ(io::OutputCountOf(&info, 8), 0);  // a negative count
    EXPECT_EQ(io::InputCountOf(&info, 9), 0);   // beyond the modules the control keeps
    EXPECT_EQ(io::InputNameOf(&info, 0, 3), std::wstring(36, L'x'));
    EXPECT_EQ(io::InputNameOf(&info, 0, 16), L"");
    EXPECT_EQ(io::InputNameOf(&info, -1, 0), L"");
    EXPECT_EQ(io::OutputNameOf(&info, 0, 0), L"");

    ioInfo.moduleCount = -1;
    EXPECT_EQ(io::ModuleCountOf(&info), 0);
    ioInfo = {2, nullptr};
    EXPECT_EQ(io::ModuleCountOf(&info), 0);
    info.io = nullptr;
    EXPECT_EQ(io::ModuleCountOf(&info), 0);
    EXPECT_EQ(io::ModuleCountOf(nullptr), 0);
    EXPECT_FALSE(io::HasInputDevice(nullptr));
}

TEST_F(IOControlTest, ASecondServerWithMoreModulesIsReadWhole) {
    EXPECT_EQ(io.GetModuleCnt(), 2);
    streamclient::ServerIOPinEntry pins[1]{};
    Name(pins[0], "Last");
    streamclient::ServerIOModule more[9]{};
    more[8] = {1, pins, 1, pins};
    streamclient::ServerIOInfo moreInfo{9, more};
    streamclient::ServerInfo second = info;
    second.io = &moreInfo;
    serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &second; });
    EXPECT_EQ(io.GetModuleCnt(), 9);
    EXPECT_EQ(io.GetOutPinName(8, 0), L"Last");
    EXPECT_EQ(io.GetInputPinName(8, 0), L"Last");
    serverInfo.Clear();
    EXPECT_EQ(io.GetModuleCnt(), 0);
    EXPECT_EQ(io.GetOutPinName(8, 0), L"");
}

TEST_F(IOControlTest, OutputQueriesNeedTheOutputDevice) {
    EXPECT_EQ(io.GetPinCnt(0), 3);
    EXPECT_EQ(io.GetPinCnt(1), 1);
    EXPECT_EQ(io.GetPinCnt(2), 0);
    EXPECT_EQ(io.GetOutPinName(0, 2), L"Gate");
    EXPECT_EQ(io.GetInputPinName(0, 1), L"Window");
    info.outputDevice = 0;
    EXPECT_TRUE(io.InputDevice());
    EXPECT_EQ(io.GetModuleCnt(), 0);
    EXPECT_EQ(io.GetPinCnt(0), 0);
    EXPECT_EQ(io.GetOutPinName(0, 0), L"");
    EXPECT_FALSE(io.TriggerOutPin(0, 0));
    EXPECT_FALSE(io.InActiveOUT());
    EXPECT_TRUE(recording.calls.empty());
    EXPECT_EQ(io.Model().CapabilityBits(true, true), io::kCapInputs);
    info.outputDevice = 1;
    EXPECT_EQ(io.Model().CapabilityBits(true, false), io::kCapInputs | io::kCapOutputs | io::kCapControl);
    EXPECT_EQ(io.Model().CapabilityBits(false, false), io::kCapInputs | io::kCapOutputs);
}

TEST_F(IOControlTest, TriggerOutPinChecksThePinAndReportsARefusal) {
    EXPECT_FALSE(io.TriggerOutPin(0, 3));
    EXPECT_FALSE(io.TriggerOutPin(2, 0));
    EXPECT_FALSE(io.TriggerOutPin(-1, 0));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(io.TriggerOutPin(1, 0));
    const auto command = LastBlock<streamclient::OutputPinCommand>();
    EXPECT_EQ(sent.back().code, InfoCode::OutputTrigger);
    EXPECT_EQ(command.module, 1);
    EXPECT_EQ(command.pin, 0);
    EXPECT_EQ(command.mode, 0);
    accept = false;
    EXPECT_FALSE(io.TriggerOutPin(0, 2));
    EXPECT_FALSE(io.SendPinAction(io::PinAction::Press, 0, 1));
    EXPECT_EQ(LastBlock<streamclient::OutputPinCommand>().mode, 1);
}

TEST_F(IOControlTest, PinMasksAreSentOnlyWhenAllowedAndReportARefusal) {
    struct Case {
        int32_t version;
        int16_t module;
        bool right;
    };
    for (const Case c : {Case{7099, 0, true}, Case{8200, 2, true}, Case{8200, -1, true}, Case{8200, 0, false}}) {
        serverVersion = c.version;
        ioRight = c.right;
        EXPECT_EQ(io.SetDVRInputActive(c.module, 1, 0, 0), -1) << c.version << " " << c.module;
        EXPECT_EQ(io.SetDVROutputActive(c.module, 1, 0, 0), -1);
    }
    EXPECT_TRUE(sent.empty());
    serverVersion = 7100;
    ioRight = true;
    EXPECT_EQ(io.SetDVROutputActive(1, 0x5, 0, 0), 0);
    auto block = LastBlock<streamclient::IOActiveMaskBlock>();
    EXPECT_EQ(sent.back().code, InfoCode::SetIOActiveMask);
    EXPECT_EQ(block.outputsEnabled[1], 0x5u);
    EXPECT_EQ(block.outputsDisabled[1], ~0x5u);
    EXPECT_EQ(block.inputsEnabled[1], 0u);
    EXPECT_EQ(block.leading, 0u);
    EXPECT_EQ(io.SetDVRInputActive(0, 0x2, 0, 0), 0);
    block = LastBlock<streamclient::IOActiveMaskBlock>();
    EXPECT_EQ(block.inputsEnabled[0], 0x2u);
    EXPECT_EQ(block.inputsDisabled[0], ~0x2u);
    accept = false;
    EXPECT_EQ(io.SetDVRInputActive(0, 0x2, 0, 0), -1);
}

TEST_F(IOControlTest, MonitorFlagsOnlyGainBitsAndAreNotSentInDeviceMode) {
    EXPECT_EQ(io.MonitorFlags(), io::kDefaultMonitorFlags);
    EXPECT_TRUE(io.StartMotionDetect(true));
    EXPECT_TRUE(io.MotionNotification());
    EXPECT_EQ(io.MonitorFlags(), 0x2Fu);
    EXPECT_EQ(recording.calls, (std::vector<Call>{{"SetMonitor", 3, 0x2F, TRUE}}));
    EXPECT_EQ(io.StartMonitor(5, false), 1);
    EXPECT_EQ(recording.calls.back(), (Call{"SetMonitor", 5, 63, FALSE}));
    EXPECT_EQ(io.MonitorFlags(), 0x2Fu);
    io.SubscribeExtraNotices(7);  // SetInfo 111, for the link it names
    EXPECT_EQ(recording.calls.back(), (Call{"SetMonitor", 7, 0x3F, TRUE}));
    recording.calls.clear();
    deviceMode = true;
    EXPECT_TRUE(io.StartIODetect(true));
    EXPECT_TRUE(io.QueryInputStates(true));
    io.SendMonitorFlags();
    EXPECT_TRUE(recording.calls.empty());
}

TEST_F(IOControlTest, ARefusedSubscriptionOrReleaseAnswersFalseAndTheFlagsStay) {
    recording.answer = 0;
    EXPECT_FALSE(io.QueryInputStates(true));
    EXPECT_FALSE(io.StartIODetect(true));
    EXPECT_FALSE(io.StartMotionDetect(true));
    EXPECT_FALSE(io.ActiveOUT());
    EXPECT_TRUE(io.IsOutputHeld());
    EXPECT_TRUE(io.QueryInputStatesFlag());
    EXPECT_TRUE(io.IONotification());
    EXPECT_TRUE(io.MotionNotification());
    EXPECT_EQ(io.MonitorFlags(), 0x2Fu);
    EXPECT_FALSE(io.InActiveOUT());
    EXPECT_FALSE(io.IsOutputHeld());
    EXPECT_EQ(recording.calls.back(), (Call{"OutputControl", 3, 255, 255}));

    // In device mode nothing is subscribed, so nothing is refused.
    deviceMode = true;
    EXPECT_TRUE(io.QueryInputStates(true));
    EXPECT_TRUE(io.StartMotionDetect(true));
    EXPECT_TRUE(io.ActiveOUT());
    EXPECT_TRUE(io.InActiveOUT());
}

TEST_F(IOControlTest, TheSettingsDialogSetsBothSwitchesAndSendsTheFlagsOfThoseOn) {
    io.SetNotifications(false, true);
    EXPECT_TRUE(io.IONotification());
    EXPECT_FALSE(io.MotionNotification());
    EXPECT_EQ(recording.calls, (std::vector<Call>{{"SetMonitor", 3, 0x27, TRUE}}));
    io.SetNotifications(true, false);
    EXPECT_FALSE(io.IONotification());
    EXPECT_TRUE(io.MotionNotification());
    EXPECT_EQ(recording.calls.back(), (Call{"SetMonitor", 3, 0x2F, TRUE}));
    io.ClearMotionNotification();
    EXPECT_FALSE(io.MotionNotification());
}

TEST_F(IOControlTest, WithoutClientNothingIsSubscribed) {
    client.release();
    EXPECT_EQ(io.IOStartEventDetect(3, 0), 0);
    EXPECT_EQ(io.StartMonitor(3, true), 0);
    EXPECT_EQ(io.IOConnect(L"host", 1, 2, L"u", L"p"), -1);
    EXPECT_FALSE(io.IODisconnectALL());
    EXPECT_EQ(io.IOGetCamName(1, 0), L"");
    EXPECT_TRUE(io.ActiveOUT());
    io.EverySecond();
    EXPECT_TRUE(recording.calls.empty());
}

TEST_F(IOControlTest, TheHoldIsAskedForAtEachTickAndReleasedAtOnce) {
    EXPECT_TRUE(io.ActiveOUT());
    EXPECT_EQ(recording.calls, (std::vector<Call>{{"SetMonitor", 3, 0x27, TRUE}}));  // no request yet
    io.EverySecond();
    io.EverySecond();
    EXPECT_EQ(recording.calls.back(), (Call{"OutputControl", 3, 0, 0}));
    EXPECT_EQ(recording.calls.size(), 3u);

    io.OnOutputHoldReport(false, 70000);
    EXPECT_EQ(poster.posted.back(), ombrix::WM_OCX_OUTPUT_HOLD_TIME);
    EXPECT_EQ(poster.lps.back(), 0xFFFF);
    io.OnOutputHoldReport(true, 12);
    EXPECT_TRUE(io.LastOutputHold().granted);
    io.OnMsgOutputHoldTime(1, 12);
    EXPECT_EQ(events.fired.back(), (Fired{EventId::OutControlTime, {-1, 12}}));

    io.OnOutputHoldEnded();
    EXPECT_FALSE(io.IsOutputHeld());
    EXPECT_FALSE(io.LastOutputHold().granted);
    io.EverySecond();
    EXPECT_EQ(recording.calls.size(), 3u);

    EXPECT_TRUE(io.InActiveOUT());
    EXPECT_EQ(recording.calls.back(), (Call{"OutputControl", 3, 255, 255}));
}

TEST_F(IOControlTest, RecordsFireTheirEventsInOrderAndABadOneIsDropped) {
    using T = streamclient::IOStatusType;
    IOStatusRecord camera = WordRecord(7, 4, 0x2);  // camera 1 records
    const IOStatusRecord records[] = {
        WordRecord(9, 0, 1),                  // schedule on
        WordRecord(99, 0, 1),                 // not a type of the table
        Record(T::OutputStates, {0x4, 0x1}),  // module 0 pin 2, module 1 pin 0
        WordRecord(8, 4, 0),                  // I/O monitoring off
        camera,
    };
    for (const IOStatusRecord& r : records)
        io.OnIOStatusRecord(3, r);
    io.OnIOStatusRecord(4, Record(T::OutputStates, {0xFFFF}));  // another link's
    // The events once for all; the control link's output states also to an open panel.
    EXPECT_EQ(poster.posted,
              (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_IO_STATUS, ombrix::WM_OCX_PANEL_PIN_TABLE}));
    EXPECT_TRUE(events.fired.empty());  // not on the library's thread

    io.OnMsgIOStatus(0, 0);
    std::vector<EventId> order;
    for (const Fired& f : events.fired)
        if (order.empty() || order.back() != f.id) order.push_back(f.id);
    EXPECT_EQ(order, (std::vector<EventId>{EventId::ScheduleActiveChange, EventId::OutputPinStatusChange,
                                           EventId::IOMonitorActiveChange, EventId::CamRecordStatusChange}));
    EXPECT_EQ(events.fired.front(), (Fired{EventId::ScheduleActiveChange, {1, 0, 0, 0}}));
    EXPECT_EQ(events.Count(EventId::OutputPinStatusChange), 2 * 16);
    EXPECT_EQ(events.fired[1 + 2], (Fired{EventId::OutputPinStatusChange, {0, 2, 1, 0}}));
    EXPECT_EQ(events.fired[1 + 16], (Fired{EventId::OutputPinStatusChange, {1, 0, 1, 0}}));
    EXPECT_EQ(events.fired[1 + 32], (Fired{EventId::IOMonitorActiveChange, {0, 0, 0, 0}}));
    EXPECT_EQ(events.fired.back(), (Fired{EventId::CamRecordStatusChange, {1, 1, 0, 0}}));
    EXPECT_EQ(events.Count(EventId::CamRecordStatusChange), 2);
    EXPECT_EQ(io.OutputStates()[0], 0x4);
    EXPECT_EQ(io.OutputStates()[2], 0);  // the other link's record changed nothing
    EXPECT_TRUE(io.ScheduleActive());
}

TEST_F(IOControlTest, RecordsWhoseMessageWasRefusedArePostedForWithTheNextRecordOrTick) {
    poster.refusals = 1;
    io.OnIOStatusRecord(3, WordRecord(9, 0, 1));
    EXPECT_TRUE(poster.posted.empty());
    io.OnIOStatusRecord(3, WordRecord(8, 4, 1));
    EXPECT_EQ(poster.posted, std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_IO_STATUS});
    io.OnMsgIOStatus(0, 0);
    EXPECT_EQ(events.fired, (std::vector<Fired>{{EventId::ScheduleActiveChange, {1, 0, 0, 0}},
                                                {EventId::IOMonitorActiveChange, {1, 0, 0, 0}}}));

    // The last record of a burst, refused, waits for the timer rather than for the next record.
    poster.posted.clear();
    poster.refusals = 1;
    io.OnIOStatusRecord(3, WordRecord(9, 0, 0));
    io.EverySecond();
    io.EverySecond();  // one message is enough
    EXPECT_EQ(poster.posted, std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_IO_STATUS});
    io.OnMsgIOStatus(0, 0);
    EXPECT_EQ(events.fired.back(), (Fired{EventId::ScheduleActiveChange, {0, 0, 0, 0}}));
}

TEST_F(IOControlTest, PinMasksFireSixteenEventsPerModuleAndDirection) {
    io.OnIOStatusRecord(3, Record(streamclient::IOStatusType::PinEnableMasks,
                                  {0x1, 0, 0, 0, 0, 0, 0, 0, 0, /* outputs */ 0x8000, 0x2}));
    io.OnMsgIOStatus(0, 0);
    EXPECT_EQ(events.Count(EventId::InputPinActiveChange), 32);
    EXPECT_EQ(events.Count(EventId::OutputPinActiveChange), 32);
    EXPECT_EQ(events.fired[0], (Fired{EventId::InputPinActiveChange, {0, 0, 1, 0}}));
    EXPECT_EQ(events.fired[32 + 15], (Fired{EventId::OutputPinActiveChange, {0, 15, 1, 0}}));
    EXPECT_EQ(events.fired[32 + 17], (Fired{EventId::OutputPinActiveChange, {1, 1, 1, 0}}));
    EXPECT_EQ(io.ViewerStatus(1).outputsEnabled, 0x2u);
    EXPECT_EQ(io.ViewerStatus(1).module, 1);
}

TEST_F(IOControlTest, ImageFeaturesAndTheDisconnect) {
    IOStatusRecord features{};
    features.type = 21;
    const uint32_t words[4] = {0x1, 0x3, 0, 0x1};  // defog 0; stabilizer 0, 1; stabilizer 32
    std::memcpy(features.payload, words, sizeof words);
    io.OnIOStatusRecord(3, features);
    EXPECT_EQ(io.ImageFeatures(0), 3u);
    EXPECT_EQ(io.ImageFeatures(1), 2u);
    EXPECT_EQ(io.ImageFeatures(32), 2u);
    EXPECT_EQ(io.ImageFeatures(64), 0u);
    EXPECT_EQ(poster.posted.front(), ombrix::WM_OCX_SEND_STREAM_OPTIONS);

    io.OnIOStatusRecord(3, Record(streamclient::IOStatusType::OutputStates, {0x7}));
    EXPECT_TRUE(io.ActiveOUT());
    io.ResetAlarmState();
    EXPECT_FALSE(io.IsOutputHeld());
    EXPECT_EQ(io.OutputStates()[0], 0);
    io.OnMsgIOStatus(0, 0);
    EXPECT_TRUE(events.fired.empty());  // what waited went with the connection
}

TEST_F(IOControlTest, ADisconnectGivesBackAHoldAskedForAndOnlyThen) {
    const auto releases = [&] {
        return std::count(recording.calls.begin(), recording.calls.end(), Call{"OutputControl", 3, 255, 255});
    };
    io.ReleaseForDisconnect();  // nothing asked for
    EXPECT_EQ(releases(), 0);
    // The page's hold, and the dialog's hold left behind when it closed without Stop.
    io.ActiveOUT();
    io.ReleaseForDisconnect();
    EXPECT_EQ(releases(), 1);
    EXPECT_FALSE(io.IsOutputHeld());
    io.RequestOutputControl();
    io.ReleaseForDisconnect();
    EXPECT_EQ(releases(), 2);
    io.ReleaseForDisconnect();
    EXPECT_EQ(releases(), 2);
    // A hold the server ended, or one given back, is not released again; a device has none.
    io.RequestOutputControl();
    io.OnOutputHoldEnded();
    io.ReleaseForDisconnect();
    io.RequestOutputControl();
    io.ReleaseOutputControl();
    io.ReleaseForDisconnect();
    EXPECT_EQ(releases(), 3);
    deviceMode = true;
    io.ActiveOUT();
    io.ReleaseForDisconnect();
    EXPECT_EQ(releases(), 3);
}

TEST_F(IOControlTest, TheNameTableIsBuiltForTheServerOfEachOpening) {
    streamclient::IOActiveMaskBlock masks{};
    masks.inputsEnabled[0] = 0x2;
    masks.outputsEnabled[1] = 0x1;
    Name(outputs0[1], "A name longer than sixteen");
    io::IONameTable table = io::BuildNameTable(std::wstring(40, L'a'), io.Model(), masks);
    ASSERT_EQ(table.modules.size(), 2u);
    EXPECT_EQ(std::wstring(table.serverText), std::wstring(33, L'a'));
    EXPECT_EQ(table.modules[0].inputCount, 2);
    EXPECT_EQ(table.modules[0].outputCount, 3);
    EXPECT_EQ(std::wstring(table.modules[0].inputs[1].name), L"Window");
    EXPECT_EQ(std::wstring(table.modules[0].outputs[1].name), L"A name longer th");
    EXPECT_EQ(table.modules[0].inputsEnabled, 0x2u);
    EXPECT_EQ(table.modules[1].moduleIndex, 1);
    EXPECT_EQ(table.modules[1].outputsEnabled, 0x1u);

    // The next server reports more modules than the control keeps: the table is its own, cut.
    streamclient::ServerIOPinEntry pins[16]{};
    streamclient::ServerIOModule more[12]{};
    for (auto& m : more)
        m = {16, pins, 16, pins};
    streamclient::ServerIOInfo moreInfo{12, more};
    streamclient::ServerInfo second = info;
    second.io = &moreInfo;
    serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &second; });
    table = io::BuildNameTable(L"10.0.0.2", io.Model(), masks);
    ASSERT_EQ(table.modules.size(), static_cast<size_t>(io::kMaxModules));
    EXPECT_EQ(table.modules[8].moduleIndex, 8);
    EXPECT_EQ(table.modules[8].outputCount, 16);
}

TEST_F(IOControlTest, TheSettingsCallbackSendsTheMasksAndResetsAPinAndReportsARefusal) {
    streamclient::IOActiveMaskBlock kept{};
    kept.reserved1[4] = 77;  // the server's own words go back as they were read
    int refreshed = 0;
    io::IOCallBack callback({.io = io,
                             .masks = [&] { return kept; },
                             .setMasks = [&](const streamclient::IOActiveMaskBlock& b) { kept = b; },
                             .masksChanged = [&] { ++refreshed; }});
    io::IOConfigState state;
    state.mode = io::ConfigMode::Apply;
    state.module = 1;
    io::MovePin(state, false, 0, 1, false);
    io::MovePin(state, true, 1, 0, true);
    EXPECT_EQ(callback.Apply(state), 0);
    auto block = LastBlock<streamclient::IOActiveMaskBlock>();
    EXPECT_EQ(sent.back().code, InfoCode::SetIOActiveMask);
    EXPECT_EQ(block.leading, 1u);
    EXPECT_EQ(block.inputsDisabled[0], 0x2u);
    EXPECT_EQ(block.outputsEnabled[1], 0x1u);
    EXPECT_EQ(block.reserved1[4], 77u);
    EXPECT_EQ(kept.inputsDisabled[0], 0x2u);
    EXPECT_EQ(refreshed, 1);

    // Refused: the failure is reported and the dialog keeps what the server has.
    accept = false;
    io::MovePin(state, false, 0, 0, false);
    EXPECT_NE(callback.Apply(state), 0);
    EXPECT_EQ(kept.inputsDisabled[0], 0x2u);
    EXPECT_EQ(refreshed, 1);

    // An output pin reset is sent, with its answer.
    state.mode = io::ConfigMode::ResetOutputPin;
    state.module = 0;
    state.pin = 2;
    EXPECT_NE(callback.Apply(state), 0);
    accept = true;
    EXPECT_EQ(callback.Apply(state), 0);
    EXPECT_EQ(sent.back().code, InfoCode::OutputReset);
    const auto command = LastBlock<streamclient::OutputPinCommand>();
    EXPECT_EQ(command.pin, 2);
    EXPECT_EQ(command.mode, 2);
    state.pin = 3;  // module 0 has three outputs
    const size_t before = sent.size();
    EXPECT_NE(callback.Apply(state), 0);
    EXPECT_EQ(sent.size(), before);
}

}  // namespace
