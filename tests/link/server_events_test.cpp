// The server-event relay: what each producer queues, the events the drain fires from it in order,
// the bounds it keeps, and NewSendRS485Data's text and reply.
#include "link/server_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_client.h"
#include "link/capture_files.h"
#include "link_fixture.h"

namespace {

using core::EventId;
using link::ServerEventRecord;
using link::ServerEventType;
using test::Fired;

class ServerEventsTest : public ::testing::Test {
  protected:
    ServerEventsTest() : server(130) {}
    ~ServerEventsTest() override { serverInfo.Clear(); }

    void Login() {
        serverInfo.Attach([&](const streamclient::ServerInfo*& slot) { slot = &server.info; });
    }

    // Drains as the window's message does, once per message posted.
    void Drain() {
        for (const test::Posted& p : poster.Take())
            if (p.message == ombrix::WM_OCX_SERVER_EVENTS) relay.OnMsgServerEvents(0, 0);
    }
    std::vector<Fired> Of(EventId id) const {
        std::vector<Fired> out;
        for (const Fired& f : events.fired)
            if (f.id == id) out.push_back(f);
        return out;
    }

    // An auxiliary report as the library hands it: the event block pointing at the payload.
    template <typename Payload>
    void Aux(int code, const Payload& payload, int index = 0, int value = 0) {
        streamclient::AuxiliaryEvent event{};
        event.payload = &payload;
        event.time = {2026, 12, 3, 30, 1, 2, 3, 0};
        ASSERT_TRUE(relay.OnExtendedEvent(code, index, value, &event));
    }
    static streamclient::GPSPayload Gps(const std::string& text, int camera = 0) {
        streamclient::GPSPayload p{};
        p.length = static_cast<uint32_t>(text.size());
        std::memcpy(p.bytes, text.data(), text.size());
        p.camera = camera;
        return p;
    }

    test::FakeClient fake;
    core::ClientObject client{&fake};
    win::UniqueHandle statusEvent;
    core::ConnectionStatus status{statusEvent};
    core::ServerInformation serverInfo;
    test::TestServer server;
    link::CaptureFiles captures;
    test::RecordingPoster poster;
    test::RecordingEvents events;
    std::atomic<int32_t> serverIndex{3};
    std::atomic<bool> closing{false};
    int16_t camera = 0;
    int modules = 2;
    std::vector<std::pair<int, std::vector<uint8_t>>> sceneReports;
    link::ServerEvents relay{{.client = client,
                              .serverInfo = serverInfo,
                              .status = status,
                              .captures = captures,
                              .poster = poster,
                              .events = events,
                              .serverIndex = serverIndex,
                              .closing = closing,
                              .currentCamera = [this] { return camera; },
                              .deviceType = [] { return int32_t{-1}; },
                              .moduleCount = [this] { return modules; },
                              .viewer = nullptr,
                              .sceneChangeReport =
                                  [this](int cam, std::span<const uint8_t> report) {
                                      sceneReports.push_back({cam, {report.begin(), report.end()}});
                                  }}};
};

TEST(RS485Text, IsReadAsPairsOfHexadecimalDigits) {
    const struct {
        std::wstring text;
        std::optional<std::vector<uint8_t>> bytes;
    } cases[] = {
        {L"a0fF1", std::vector<uint8_t>{0xA0, 0xFF}},  // mixed case; the fifth digit is ignored
        {L"0123456789abcdef", std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        {L"A0G1", std::nullopt},  // a letter beyond F
        {L"A0 1", std::nullopt},  // a space is no digit
        {L"+1", std::nullopt},    // nor a sign
        {L"7", std::nullopt},     // nothing left of one digit
        {L"", std::nullopt},      //
        {std::wstring(256, L'e'), std::vector<uint8_t>(128, 0xEE)},
        {std::wstring(257, L'e'), std::nullopt},  // too long, though the odd digit would go
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::ParseRS485Text(c.text), c.bytes) << std::string(c.text.begin(), c.text.end());
    const uint8_t reply[] = {0x00, 0x0A, 0xF1};
    EXPECT_EQ(link::HexText(reply), L"000AF1");
}

TEST_F(ServerEventsTest, AnRS485SendReportsItsReplyAsAnEvent) {
    fake.answer = [](const test::Command& c, void* data) {
        auto& request = *static_cast<streamclient::RS485Request*>(data);
        EXPECT_EQ(c.command, 185);
        EXPECT_EQ(c.server, 1);
        EXPECT_EQ(c.camera, 2);  // the port
        EXPECT_EQ(request.port, 2);
        EXPECT_EQ(request.commandType, 1);
        EXPECT_EQ(request.expectedReplyLength, 4);
        EXPECT_EQ(request.length, 2);
        EXPECT_EQ(std::vector<uint8_t>(request.bytes, request.bytes + 2), (std::vector<uint8_t>{0x12, 0xAB}));
        request.replyLength = 3;
        request.reply[0] = 0x01, request.reply[1] = 0xBC, request.reply[2] = 0x0D;
        return true;
    };
    EXPECT_EQ(relay.NewSendRS485Data(1, 2, 1, L"12ab", 4), 3);
    Drain();
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].id, EventId::RecvRS485Data);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"1", L"2", L"3", L"01BC0D", L"0"}));

    // A reply length beyond the reply's room is cut to it.
    fake.answer = [](const test::Command&, void* data) {
        static_cast<streamclient::RS485Request*>(data)->replyLength = 9999;
        return true;
    };
    EXPECT_EQ(relay.NewSendRS485Data(1, 2, 1, L"12", 600), 500);
    EXPECT_EQ(relay.PopEventRecord()->payload.size(), 500u);

    // Refused, bad text, no client object: nothing is queued.
    fake.answer = [](const test::Command&, void*) { return false; };
    EXPECT_EQ(relay.NewSendRS485Data(1, 2, 1, L"12", 0), -1);
    const size_t sent = fake.commands.size();
    EXPECT_EQ(relay.NewSendRS485Data(1, 2, 1, L"1Z", 0), -1);
    EXPECT_EQ(fake.commands.size(), sent);
    client.release();
    EXPECT_EQ(relay.NewSendRS485Data(1, 2, 1, L"12", 0), 0);
    EXPECT_EQ(relay.NewSendRS485Data(1, 2, 1, L"", 0), -1);
    EXPECT_FALSE(relay.PopEventRecord());
}

TEST_F(ServerEventsTest, ReportsArrivingTogetherAreFiredInOrderFromOneMessage) {
    for (int i = 1; i <= 10; ++i)
        Aux(streamclient::kExtendedGPS, Gps("fix " + std::to_string(i), 5), 7);
    const auto posted = poster.Messages();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), ombrix::WM_OCX_SERVER_EVENTS), 1);
    relay.OnMsgServerEvents(0, 0);
    const auto gps = Of(EventId::GPSData);
    ASSERT_EQ(gps.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(gps[i].args[0], L"3");  // the control's own server index
        EXPECT_EQ(gps[i].args[1], L"5");
        EXPECT_EQ(gps[i].args[3], L"fix " + std::to_wstring(i + 1));
    }
    EXPECT_NE(gps[0].args[4].find(L"2026"), std::wstring::npos) << gps[0].args[4];  // an automation date

    // A record after the drain is posted for again.
    Aux(streamclient::kExtendedGPS, Gps("late"));
    EXPECT_EQ(poster.Messages(), std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_SERVER_EVENTS});
}

TEST_F(ServerEventsTest, TheLastRecordsOfABurstWhoseMessageWasRefusedGoAtTheNextTick) {
    relay.EverySecond();  // nothing waits: nothing posted
    EXPECT_TRUE(poster.Messages().empty());
    poster.refusals = 1;
    Aux(streamclient::kExtendedGPS, Gps("last"));
    EXPECT_TRUE(poster.Messages().empty());
    relay.EverySecond();
    Drain();
    ASSERT_EQ(Of(EventId::GPSData).size(), 1u);
    relay.EverySecond();  // drained: nothing more
    EXPECT_TRUE(poster.Messages().empty());
}

TEST_F(ServerEventsTest, NothingQueuedAfterTheTeardownIsFired) {
    Aux(streamclient::kExtendedGPS, Gps("before"));
    relay.ClearEventRecords();
    Aux(streamclient::kExtendedGPS, Gps("after"));
    relay.OnMsgServerEvents(0, 0);
    EXPECT_TRUE(events.fired.empty());

    // The next window takes records again.
    relay.Open();
    Aux(streamclient::kExtendedGPS, Gps("next"));
    relay.OnMsgServerEvents(0, 0);
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].args[3], L"next");

    // While the control closes, the drain fires nothing.
    closing = true;
    Aux(streamclient::kExtendedGPS, Gps("closing"));
    relay.OnMsgServerEvents(0, 0);
    EXPECT_EQ(events.fired.size(), 1u);
}

TEST_F(ServerEventsTest, AFullQueueDropsTheNewestAndCountsThem) {
    for (size_t i = 0; i < link::kMaxQueuedEvents; ++i)
        ASSERT_TRUE(relay.PushEventRecord({.type = ServerEventType::SDCard}));
    EXPECT_FALSE(relay.PushEventRecord({.type = ServerEventType::SDCard}));
    EXPECT_EQ(relay.DroppedRecords(), 1u);
    size_t drained = 0;
    while (relay.PopEventRecord())
        ++drained;
    EXPECT_EQ(drained, link::kMaxQueuedEvents);
    EXPECT_TRUE(relay.PushEventRecord({.type = ServerEventType::SDCard}));
}

TEST_F(ServerEventsTest, SceneChangeReportsGoToTheDetectorForTheCurrentCameraOnly) {
    struct Report {
        streamclient::SceneChangeHeader header;
        uint8_t data[4];
    };
    const auto report = [](int cam, uint32_t total, int hasData) {
        Report r{};
        r.header.totalLength = total;
        r.header.camera = cam;
        r.header.hasData = hasData;
        r.data[0] = 0xA1, r.data[1] = 0xB2, r.data[2] = 0xC3, r.data[3] = 0xD4;
        return r;
    };
    camera = 2;
    Aux(streamclient::kExtendedSceneChange, report(1, 112, 1));  // another camera
    Aux(streamclient::kExtendedSceneChange, report(2, 108, 1));  // no data bytes
    Aux(streamclient::kExtendedSceneChange, report(2, 100, 1));  // shorter than its header
    Aux(streamclient::kExtendedSceneChange, report(2, 112, 0));  // the data flag clear
    Aux(streamclient::kExtendedSceneChange, report(2, 112, 1));
    Aux(streamclient::kExtendedSceneChange, report(2, 110, 1));
    Drain();
    ASSERT_EQ(sceneReports.size(), 2u);
    EXPECT_EQ(sceneReports[0].first, 2);
    EXPECT_EQ(sceneReports[0].second, (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(sceneReports[1].second, (std::vector<uint8_t>{0xA1, 0xB2}));
    EXPECT_TRUE(events.fired.empty());
}

TEST_F(ServerEventsTest, IOStatusRecordsRaiseTheirEventsPerModuleAndCamera) {
    Login();
    streamclient::IOStatusRecord masks{};
    masks.type = static_cast<int32_t>(streamclient::IOStatusType::PinEnableMasks);
    streamclient::PinEnablePayload enables{};
    enables.inputs[1] = 0x8001;
    enables.outputs[1] = 0x0002;
    enables.inputs[5] = 0xFFFF;  // beyond the server's modules
    std::memcpy(masks.payload, &enables, sizeof enables);
    relay.QueueIOStatusRecords(4, masks);

    streamclient::IOStatusRecord features{};
    features.type = static_cast<int32_t>(streamclient::IOStatusType::ImageFeatures);
    const streamclient::ImageFeaturesPayload bits{0x1, 0x2, 0x2, 0x0};  // defog 0 and 33, stabiliser 1
    std::memcpy(features.payload, &bits, sizeof bits);
    relay.QueueIOStatusRecords(4, features);

    streamclient::IOStatusRecord analytics{};
    analytics.type = static_cast<int32_t>(streamclient::IOStatusType::CameraStatus);
    const int32_t intruder[] = {6, 1}, unknown[] = {6, 9};
    std::memcpy(analytics.payload, intruder, sizeof intruder);
    relay.QueueIOStatusRecords(4, analytics);
    std::memcpy(analytics.payload, unknown, sizeof unknown);
    relay.QueueIOStatusRecords(4, analytics);
    Drain();

    const auto inputs = Of(EventId::V82InPinDisableUpdate), outputs = Of(EventId::V82OutPinDisableUpdate);
    ASSERT_EQ(inputs.size(), 32u);
    ASSERT_EQ(outputs.size(), 32u);
    EXPECT_EQ(inputs[16].args, (std::vector<std::wstring>{L"4", L"1", L"0", L"1", L"0"}));
    EXPECT_EQ(inputs[31].args[3], L"1");
    EXPECT_EQ(inputs[17].args[3], L"0");
    EXPECT_EQ(outputs[17].args, (std::vector<std::wstring>{L"4", L"1", L"1", L"1", L"0"}));

    // 130 cameras: the first 128 report.
    const auto defog = Of(EventId::v82ImgDefogStatus), stabilizer = Of(EventId::v82ImgStabilizerStatus);
    ASSERT_EQ(defog.size(), 128u);
    ASSERT_EQ(stabilizer.size(), 128u);
    EXPECT_EQ(defog[0].args[2], L"1");
    EXPECT_EQ(defog[33].args[2], L"1");
    EXPECT_EQ(defog[1].args[2], L"0");
    EXPECT_EQ(stabilizer[1].args[2], L"1");
    EXPECT_EQ(stabilizer[33].args[2], L"0");

    EXPECT_EQ(Of(EventId::v82Intruder).size(), 1u);
    EXPECT_EQ(Of(EventId::v82Intruder)[0].args, (std::vector<std::wstring>{L"4", L"6", L"0"}));
}

TEST_F(ServerEventsTest, CameraMonitoringReportsEachCameraOfTheLink) {
    Login();
    fake.answer = [](const test::Command& c, void* data) {
        if (c.command != 158) return true;
        const uint32_t cameras = 3;
        std::memcpy(data, &cameras, sizeof cameras);
        return true;
    };
    streamclient::IOStatusRecord monitor{};
    monitor.type = static_cast<int32_t>(streamclient::IOStatusType::CameraRecordStatus);
    monitor.time = {2026, 12, 3, 30, 4, 5, 6, 0};
    const streamclient::CameraRecordPayload payload{2, {}, 0b101, 1, 0};
    std::memcpy(monitor.payload, &payload, sizeof payload);
    relay.QueueIOStatusRecords(3, monitor);
    Drain();
    ASSERT_EQ(events.fired.size(), 6u);
    EXPECT_EQ(events.fired[0].id, EventId::v82CamMonitor);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"3", L"0", L"1", L"2", L"1", L"0"}));
    EXPECT_EQ(events.fired[1].args,
              (std::vector<std::wstring>{L"128", L"3", L"", L"", L"2026/12/30", L"04:05:06", L"0", L"0"}));
    EXPECT_EQ(events.fired[3].args[0], L"129");
    EXPECT_EQ(events.fired[5].args[0], L"128");

    // A server that does not answer: the control link's description counts, another link has none.
    fake.answer = [](const test::Command&, void*) { return false; };
    events.fired.clear();
    relay.QueueIOStatusRecords(3, monitor);
    relay.QueueIOStatusRecords(5, monitor);
    Drain();
    EXPECT_EQ(Of(EventId::v82CamMonitor).size(), 130u);
}

TEST_F(ServerEventsTest, RemoteEventsBecomeOnIOEventButTheSinksOwn) {
    const std::wstring longName(80, L'n');
    relay.QueueRemoteEvent(59, 2, L"", longName.c_str(), L"2026/12/30", L"01:02:03", 1, 3);
    relay.QueueRemoteEvent(7, 2, L"", L"", L"", L"", 0, 0);
    relay.QueueRemoteEvent(91, 2, nullptr, nullptr, nullptr, nullptr, 0, 0);
    relay.QueueRemoteEvent(53, 0, nullptr, nullptr, nullptr, nullptr, 0, 4);
    Drain();
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[0].id, EventId::OnIOEvent);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"59", L"2", L"", std::wstring(63, L'n'), L"2026/12/30",
                                                               L"01:02:03", L"1", L"3"}));
    EXPECT_EQ(events.fired[1].args[0], L"53");
    EXPECT_EQ(events.fired[1].args[7], L"4");
}

TEST_F(ServerEventsTest, StoredRecordsGoIntoTheOpenCaptureFile) {
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "ombrix_relay_capture";
    ASSERT_TRUE(captures.Open(link::CaptureKind::Gps, base.wstring(), false));
    streamclient::StoredGPSPayload stored{};
    stored.length = 5;
    std::memcpy(stored.bytes, "N4712", 5);
    stored.camera = 1;
    Aux(streamclient::kExtendedGPSStored, stored, 2);
    stored.length = 99999;                                // cut to the payload's array
    Aux(streamclient::kExtendedZigbeeStored, stored, 2);  // no Zigbee file open
    EXPECT_EQ(captures.Records(link::CaptureKind::Gps), 1u);
    captures.Close(link::CaptureKind::Gps);
    const std::filesystem::path path(base.wstring() + L".dat");
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "N4712");
    file.close();
    std::filesystem::remove(path);

    Drain();
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[0].id, EventId::GPSDataStoreInDevice);
    EXPECT_EQ(events.fired[0].args[0], L"2");
    EXPECT_EQ(events.fired[0].args[1], L"1");
    EXPECT_EQ(events.fired[0].args[2], L"5");
    EXPECT_EQ(events.fired[0].args[3], L"N4712");
    EXPECT_EQ(events.fired[1].id, EventId::ZigbeeDataStoreInDevice);
    EXPECT_EQ(events.fired[1].args[2], std::to_wstring(streamclient::kStoredGPSBytes));
}

TEST_F(ServerEventsTest, CountersScansAndTheViewersNotices) {
    camera = 4;
    streamclient::CounterPayload counter{};
    counter.length = sizeof counter;
    counter.status = 1, counter.camera = 2, counter.inCount = 10, counter.outCount = 7, counter.value2 = 9;
    Aux(streamclient::kExtendedCounter, counter, 1);
    counter.length = 20;  // shorter than its table: dropped
    Aux(streamclient::kExtendedCounter, counter, 1);

    streamclient::PeopleCountEvent people{};
    people.inCount = 3, people.outCount = 2;
    ASSERT_TRUE(relay.OnExtendedEvent(streamclient::kExtendedPeopleCount, 1, 6, &people));

    streamclient::WirelessScanPayload scan{};
    scan.length = sizeof scan;
    std::memcpy(scan.essid, "office", 7);
    std::memset(scan.quality, 'q', sizeof scan.quality);  // no terminator: cut to the field
    Aux(streamclient::kExtendedWirelessScan, scan, 1);
    Aux(streamclient::kExtendedWirelessScanEnd, streamclient::ScanEndPayload{{}, 5}, 1);
    EXPECT_FALSE(relay.OnExtendedEvent(105, 0, 0, nullptr));  // not auxiliary data

    const float position[4] = {1.5f, 2.5f, 30.f, 400.f};
    relay.QueueGPSData2Record(position);
    relay.QueueViewerExtraRecord(3, "abc");
    relay.QueueViewerExtraRecord(3, nullptr);  // bytes promised, none given
    Drain();

    ASSERT_EQ(events.Ids(),
              (std::vector<EventId>{EventId::CounterInfo, EventId::CounterInfo, EventId::WirelessScanInfo,
                                    EventId::WirelessScanFinish, EventId::GPSData2, EventId::v82ExtraEvent}));
    EXPECT_EQ(events.fired[0].args[0], L"1");
    EXPECT_EQ(events.fired[0].args[2], L"2");
    EXPECT_EQ(events.fired[0].args[3], L"10");
    EXPECT_EQ(events.fired[0].args[4], L"7");
    EXPECT_EQ(events.fired[0].args[7], L"9");
    EXPECT_EQ(events.fired[1].args[0], L"1");
    EXPECT_EQ(events.fired[1].args[2], L"6");
    EXPECT_EQ(events.fired[1].args[3], L"3");
    EXPECT_EQ(events.fired[2].args[4], L"office");
    EXPECT_EQ(events.fired[2].args[7], std::wstring(streamclient::kScanTextBytes, L'q'));
    EXPECT_EQ(events.fired[3].args[1], L"5");
    EXPECT_EQ(events.fired[4].args[0], L"3");
    EXPECT_EQ(events.fired[4].args[1], L"4");
    EXPECT_EQ(events.fired[4].args[2], L"1.5");
    EXPECT_EQ(events.fired[5].args, (std::vector<std::wstring>{L"3", L"4", L"3", L"abc", L"0", L"0"}));
}

TEST_F(ServerEventsTest, AServerNoticeEndsTheConnection) {
    streamclient::IOStatusRecord notice{};
    notice.type = static_cast<int32_t>(streamclient::IOStatusType::ServerNotice);
    const uint16_t words[] = {2, 0};
    std::memcpy(notice.payload, words, sizeof words);
    relay.QueueIOStatusRecords(0, notice);
    poster.Take();
    relay.OnMsgServerEvents(0, 0);
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"3", L"3", L"0", L"", L"0", L"0"}));
    EXPECT_EQ(status.Code(), core::StatusCode::ViewerNotice45);
    EXPECT_EQ(poster.Messages(),
              (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_DISCONNECT, ombrix::WM_OCX_CLIENT_DISCONNECT}));
}

}  // namespace
