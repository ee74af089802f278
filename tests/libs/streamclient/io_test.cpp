// I/O, alarms and detection through the client library against development servers in this
// process: the server's notices as the sink gets them (records checked against their tables, a
// malformed one dropped alone, a burst whole and in order), the output hold passed between two
// clients, an I/O link to a second server, and the records a server keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "harness.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "wire/messages.h"

namespace {

using namespace harness;
using namespace streamclient;

// What the sink got of the I/O notices, in the order it got them.
class IOSink final : public CClientCallBack {
  public:
    // One shape holds four kinds of callback, and a field that a kind does not use keeps its
    // default. The link's index is in index for records, auxiliary events and configuration
    // reports, but in value for remote events, so a test has to look at kind before it compares
    // either.
    struct Notice {
        enum class Kind { Record, Auxiliary, Remote, Config } kind = Kind::Record;
        int code = 0;  // the record's type, the extended or the remote code
        int index = 0;
        int value = 0, module = 0, pin = 0;
        std::vector<std::uint8_t> bytes;  // the record's payload, or the auxiliary payload record
        std::wstring text2;
    };

    // Makes the first notice take this long, as a busy consumer would: what follows queues up.
    std::chrono::milliseconds firstDelay{0};

    // The predicate runs with mutex_ held and gets the list itself. It must not call Notices() or
    // another waiting method of this sink, since a std::mutex cannot be locked twice by one
    // thread. When kWait runs out, the result is whatever the predicate says then.
    bool WaitFor(const std::function<bool(const std::vector<Notice>&)>& predicate) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] { return predicate(notices_); });
    }
    std::vector<Notice> Notices() {
        std::lock_guard lock(mutex_);
        return notices_;
    }
    // Waits for `count` notices in all; then all of them.
    std::vector<Notice> WaitForCount(std::size_t count) {
        // The result is dropped on purpose: after a timeout the caller gets the shorter list, and
        // its own check of the size reports the failure. The list can also be longer than count,
        // so an exact size check catches surplus notices that are already in.
        WaitFor([&](const std::vector<Notice>& n) { return n.size() >= count; });
        return Notices();
    }

    // Copies the payload into the notice before returning, so the tests read their own bytes and
    // not the pointer that was handed to the callback.
    void OnServerData(int source, ServerDataKind kind, const void* data, int) noexcept override {
        if (kind == ServerDataKind::RemoteConfigReply) {
            const auto& reply = *static_cast<const RemoteConfigReply*>(data);
            const auto* payload = static_cast<const std::uint8_t*>(reply.payload);
            Notice n;
            n.kind = Notice::Kind::Config;
            n.code = reply.kind;
            n.index = source;
            // The whole fixed block is read, whatever the report's own length, so the library has
            // to hand over this many readable bytes.
            n.bytes.assign(payload, payload + wire::kMaxConfigReportBytes);
            Add(std::move(n));
            return;
        }
        if (kind != ServerDataKind::IOStatus) return;
        const auto& record = *static_cast<const IOStatusRecord*>(data);
        Notice n;
        n.code = record.type;
        n.index = source;
        // The size of the array is copied, not the length that came over the wire. A short record
        // and a long one both give 36 bytes here.
        n.bytes.assign(record.payload, record.payload + sizeof record.payload);
        Add(std::move(n));
    }
    void OnExtendedEvent(int code, int p1, int p2, const void* data) noexcept override {
        if (!data) return;
        Notice n;
        n.kind = Notice::Kind::Auxiliary;
        n.code = code;
        n.index = p1;
        n.value = p2;
        // A people count arrives as the event itself, while the other codes arrive in an
        // AuxiliaryEvent whose payload points at the record. Taking one for the other would read a
        // count as a pointer.
        const auto* bytes = static_cast<const std::uint8_t*>(
            code == kExtendedPeopleCount ? data : static_cast<const AuxiliaryEvent*>(data)->payload);
        // For a code that PayloadBytes does not list this copies nothing, but the notice is still
        // added, so an unexpected code shows up in the count.
        n.bytes.assign(bytes, bytes + PayloadBytes(code, bytes));
        Add(std::move(n));
    }
    // Hold reports come this way too and carry their seconds in module, which Station::Reported
    // relies on. Of the four texts only text2 is kept, and a null one becomes empty because a
    // std::wstring cannot be built from null.
    void OnRemoteEvent(int code, int value, const wchar_t*, const wchar_t* text2, const wchar_t*, const wchar_t*,
                       int module, int pin) noexcept override {
        Notice n;
        n.kind = Notice::Kind::Remote;
        n.code = code;
        n.value = value;
        n.module = module;
        n.pin = pin;
        n.text2 = text2 ? text2 : L"";
        Add(std::move(n));
    }
    // Statuses have a list of their own, so connection progress never changes the number of
    // notices the tests count. They share the mutex and the condition variable with the notices.
    void OnStatus(int code) noexcept override {
        {
            std::lock_guard lock(mutex_);
            statuses_.push_back(code);
        }
        changed_.notify_all();
    }
    // Searches all statuses since the sink was made, so one that came before the call is found at
    // once. It cannot tell a second occurrence from the first.
    bool WaitForStatus(ClientStatus code) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] {
            return std::find(statuses_.begin(), statuses_.end(), static_cast<int>(code)) != statuses_.end();
        });
    }
    void OnVideoFrame(int, const BITMAPINFOHEADER*, const std::uint8_t*, SYSTEMTIME, int) noexcept override {}
    void OnCompressedVideo(int, int, BOOL, const BITMAPINFO*, const std::uint8_t*, SYSTEMTIME) noexcept override {}
    void OnCompressedAudio(int, int, const AudioPacket*, int) noexcept override {}
    void OnAudioData(int, int, const AudioPacket*, int) noexcept override {}
    void OnMicData(int, int, const AudioPacket*, int) noexcept override {}

  private:
    // Gives the number of bytes to copy for a code. Most records have a fixed size; GPS and Zigbee
    // share one layout.
    static std::size_t PayloadBytes(int code, const std::uint8_t* payload) {
        switch (code) {
            case kExtendedGPS:
            case kExtendedZigbee:
                return sizeof(GPSPayload);
            case kExtendedPeopleCount:
                return sizeof(PeopleCountEvent);
            case kExtendedSceneChange:
                // A scene-change report varies in length and states it in its own header. The
                // total includes the header, so a report with the largest data gives
                // kSceneChangeHeaderBytes + kMaxSceneChangeBytes.
                return reinterpret_cast<const SceneChangeHeader*>(payload)->totalLength;
            case kExtendedWirelessScan:
                return sizeof(WirelessScanPayload);
            case kExtendedCounter:
                return sizeof(CounterPayload);
            default:
                return 0;
        }
    }
    void Add(Notice n) {
        // The sleep comes before the lock is taken, so a test can still wait on or read the sink
        // while the callback is held up. The delay is then cleared and later notices pass at full
        // speed. firstDelay is not guarded by mutex_, so set it before applying the incidents
        // whose notices it should hold up.
        if (firstDelay.count() > 0) {
            std::this_thread::sleep_for(firstDelay);
            firstDelay = {};
        }
        {
            std::lock_guard lock(mutex_);
            notices_.push_back(std::move(n));
        }
        changed_.notify_all();
    }
    // Guards notices_ and statuses_, which the callbacks fill and the test thread reads.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notice> notices_;
    std::vector<int> statuses_;
};

constexpr std::uint32_t kAllNotices =
    monitor_flag::kInputAlarms | monitor_flag::kIOStatus | monitor_flag::kMotion | monitor_flag::kAuxiliary;

// A client of its own with a control link to `server`, subscribed to `flags`.
struct Station {
    // The sink is registered before the link is made, so it is in place for the first thing the
    // server sends. The constructor asserts nothing: link and subscribed keep the results for the
    // tests to check.
    Station(Server& server, const Library& library, std::uint32_t flags = kAllNotices) : client(library.Create()) {
        client->RegisterCallBack(&sink);
        link = client->ConnectControl(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret", nullptr);
        subscribed = client->SetMonitor(link, 0, flags, TRUE, 0, 0);
    }
    // With all arguments zero the call asks for the outputs. It gives 1 when this client holds
    // them and 0 when another does, in which case the client is left waiting and can ask again.
    std::uint8_t Hold() { return client->OutputControl(link, 0, 0, 0, 0, 0, 0, 0); }
    std::uint8_t Release() { return client->OutputControl(link, 0, kOutputRelease, kOutputRelease, 0, 0, 0, 0); }
    // Meant for OutputDown and OutputUp only, since every code other than OutputDown gets 3 in the
    // third field. The trigger test builds its own command with 0 there.
    std::uint8_t Pin(InfoCode code, int module, int pin) {
        OutputPinCommand command{module, pin, code == InfoCode::OutputDown ? 1 : 3, 0};
        return client->SendCommand(link, 0, ToCommand(code), 0, &command);
    }
    // The seconds of the last hold report of `code`, or -1.
    int Reported(int code) { return Reported(sink.Notices(), code); }
    // Works on the list it is given because WaitForReport calls it with the sink's mutex held; the
    // overload that fetches the notices would lock that mutex again and hang. Later reports
    // overwrite earlier ones, and reports for other links are skipped.
    int Reported(const std::vector<IOSink::Notice>& notices, int code) const {
        int seconds = -1;
        for (const IOSink::Notice& n : notices)
            if (n.kind == IOSink::Notice::Kind::Remote && n.code == code && n.value == link) seconds = n.module;
        return seconds;
    }
    // A report of 0 seconds counts as well, because only -1 means that none has come.
    bool WaitForReport(int code) {
        return sink.WaitFor([&](const std::vector<IOSink::Notice>& n) { return Reported(n, code) >= 0; });
    }
    // Declared before client so that it is destroyed after it: members go in reverse order, and
    // the client holds a pointer to this sink.
    IOSink sink;
    Library::Client client;
    int link = -1;
    std::uint8_t subscribed = 0;
};

// Compares whole lines and looks only once, without waiting. Use it after something that shows the
// line is already out, such as the command's answer or the changed output state.
bool Printed(Server& server, const std::string& line) {
    for (const std::string& l : server.Lines())
        if (l == line) return true;
    return false;
}

// Each word goes low byte first, so word i starts at byte 2 * i. In a list of 1 to 18, the last
// word has index 17 and its low byte, 18, is at 34.
std::vector<std::uint8_t> Words16(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

class IO : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use library_
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(library_); }
    Library library_;
};

// Eleven incidents go in and four are dropped. Of the seven left, the input incident gives two
// notices, which makes the eight that are awaited. Since everything travels in order, each drop is
// proved by the right notice standing in its place.
TEST_F(IO, NoticesArriveCheckedAgainstTheirTablesAndInOrder) {
    Server server;
    Station station(server, library_);
    ASSERT_EQ(station.link, 0);
    ASSERT_EQ(station.subscribed, 1);
    using devserver::AuxiliaryIncident;
    using devserver::StatusIncident;
    // Eighteen words make 36 bytes, and the 20 added below bring the payload to 56. The client
    // must get the first 36 and none of the 0xEE bytes.
    std::vector<std::uint8_t> longEnables = Words16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    longEnables.resize(longEnables.size() + 20, 0xEE);  // beyond the type's table: cut
    server->Apply(StatusIncident{3, Words16({0x5, 0, 0, 0, 0, 0, 0, 0, 0})});
    server->Apply(StatusIncident{99, Words16({1, 2})});     // no such type: dropped
    server->Apply(StatusIncident{16, Words16({1, 2, 3})});  // shorter than its table: dropped
    server->Apply(StatusIncident{15, longEnables});
    server->Apply(AuxiliaryIncident{kExtendedGPS, 2, 0, {'$', 'G', 'P'}});
    server->Apply(AuxiliaryIncident{999, 0, 0, {1, 2, 3}});         // no such code: dropped
    server->Apply(AuxiliaryIncident{kExtendedCounter, 1, 0, {1}});  // shorter than its table: dropped
    server->Apply(AuxiliaryIncident{kExtendedGPS, 1, 0, std::vector<std::uint8_t>(300, 'x')});  // cut to 256
    server->Apply(devserver::InputIncident{1, 1, true});
    server->Apply(devserver::MotionIncident{2, true});
    // Two 32-bit numbers, low byte first: 7 in and 9 out. The 3 comes back as the notice's value.
    server->Apply(AuxiliaryIncident{kExtendedPeopleCount, 3, 0, {7, 0, 0, 0, 9, 0, 0, 0}});

    // The input gives its alarm and the input states after it.
    const std::vector<IOSink::Notice> n = station.sink.WaitForCount(8);
    ASSERT_EQ(n.size(), 8u);
    using Kind = IOSink::Notice::Kind;
    EXPECT_EQ(n[0].kind, Kind::Record);
    EXPECT_EQ(n[0].code, 3);
    EXPECT_EQ(n[0].index, 0);
    EXPECT_EQ(n[0].bytes[0], 0x5);

    EXPECT_EQ(n[1].code, 15);
    EXPECT_EQ(n[1].bytes[34], 18);  // the last word of the table
    EXPECT_EQ(n[1].bytes.size(), 36u);

    ASSERT_EQ(n[2].kind, Kind::Auxiliary);
    EXPECT_EQ(n[2].code, kExtendedGPS);
    EXPECT_EQ(n[2].value, 2);
    GPSPayload gps;
    std::memcpy(&gps, n[2].bytes.data(), sizeof gps);
    EXPECT_EQ(gps.length, 3u);
    EXPECT_EQ(gps.camera, 2);
    // Comparing as a string also checks that a zero follows the three bytes, since only "$GP" was
    // sent.
    EXPECT_STREQ(reinterpret_cast<const char*>(gps.bytes), "$GP");

    std::memcpy(&gps, n[3].bytes.data(), sizeof gps);
    EXPECT_EQ(gps.length, kGPSBytes);

    ASSERT_EQ(n[4].kind, Kind::Remote);
    EXPECT_EQ(n[4].code, kRemoteInputAlarm);
    EXPECT_EQ(n[4].module, 1);
    EXPECT_EQ(n[4].pin, 1);
    // Inputs are numbered across the modules from 1: module 0 has four, so pin 1 of module 1 is 4
    // + 1 + 1 = 6.
    EXPECT_EQ(n[4].text2, L"Input 6");
    EXPECT_EQ(n[5].code, 3);  // the input states, module 1 pin 1 active
    // Each module has a word of its own, so module 1 starts at byte 2, and pin 1 is bit 1 of it.
    EXPECT_EQ(n[5].bytes[2], 0x2);

    EXPECT_EQ(n[6].code, kRemoteMotion);
    EXPECT_EQ(n[6].pin, 2);

    ASSERT_EQ(n[7].code, kExtendedPeopleCount);
    PeopleCountEvent count;
    std::memcpy(&count, n[7].bytes.data(), sizeof count);
    EXPECT_EQ(count.inCount, 7);
    EXPECT_EQ(count.outCount, 9);
    EXPECT_EQ(n[7].value, 3);
}

TEST_F(IO, NoticesGoOnlyToTheLinksSubscribedToThem) {
    Server server;
    Station motionOnly(server, library_, monitor_flag::kMotion);
    server->Apply(devserver::InputIncident{0, 0, true});
    server->Apply(devserver::AuxiliaryIncident{kExtendedGPS, 0, 0, {'a'}});
    server->Apply(devserver::MotionIncident{1, true});
    const std::vector<IOSink::Notice> n = motionOnly.sink.WaitForCount(1);
    // The input and GPS incidents were applied before the motion one. Had either got through, it
    // would stand first in the list, so checking the first notice shows that both were held back.
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].code, kRemoteMotion);
    // Unsubscribed, it hears nothing more.
    ASSERT_EQ(motionOnly.client->SetMonitor(motionOnly.link, 0, monitor_flag::kMotion, FALSE, 0, 0), 1);
    server->Apply(devserver::MotionIncident{1, false});
    // Nothing can signal that a notice did not come, so the test gives a wrong one time to arrive
    // before it counts again.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(motionOnly.sink.Notices().size(), 1u);
}

TEST_F(IO, TheStationReportReachesEveryLinkWithItsPayloadFilledOut) {
    Server server;
    // Subscribed to motion alone, so the station report that follows cannot be explained by a
    // subscription to anything else.
    Station motionOnly(server, library_, monitor_flag::kMotion);
    server->Apply(devserver::StationsIncident{{.hub = true, .kdr = false}});
    const std::vector<IOSink::Notice> n = motionOnly.sink.WaitForCount(1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].kind, IOSink::Notice::Kind::Config);
    EXPECT_EQ(n[0].code, 0);
    std::vector<std::uint8_t> expected(wire::kMaxConfigReportBytes, 0);
    // With hub set and kdr clear, bit 1 of byte 3 is the only one set. The full comparison below
    // also fails if any byte after the report's own data is left unfilled.
    expected[3] = 0x02;
    EXPECT_EQ(n[0].bytes, expected);
}

TEST_F(IO, ADevicesNoticesComeOverTheStreamLinkUnasked) {
    devserver::Options options = TestOptions();
    options.deviceMode = true;
    options.deviceId = 1;
    Server server(options);
    // Declared before the client, as in Station, so that it outlives it.
    IOSink sink;
    Library::Client client = library_.Create();
    client->RegisterCallBack(&sink);
    client->Connect(kHost, server.CommandPort(), server.DataPort(), 0, L"admin", L"s3cret", nullptr);
    // What the client has seen, not the server's count of users, which goes up before the login is through.
    ASSERT_TRUE(sink.WaitForStatus(ClientStatus::LoggedIn));
    // One incident gives two notices, the alarm and then the input states, although this client
    // never calls SetMonitor.
    server->Apply(devserver::InputIncident{0, 2, true});
    const std::vector<IOSink::Notice> n = sink.WaitForCount(2);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].code, kRemoteInputAlarm);
    EXPECT_EQ(n[0].value, -1);  // the stream link's index
    EXPECT_EQ(n[1].code, 3);
    EXPECT_EQ(n[1].index, -1);
}

TEST_F(IO, ABurstArrivesWholeAndInOrder) {
    Server server;
    Station station(server, library_, monitor_flag::kAuxiliary);
    // Set once the link is up and before the burst is applied, so it is the first report of the
    // burst that blocks the sink while the rest arrive behind it.
    station.sink.firstDelay = 1s;  // the burst waits for the sink, whole
    constexpr int kBurst = 10000;
    server->Apply(devserver::BurstIncident{kBurst});
    const std::vector<IOSink::Notice> n = station.sink.WaitForCount(kBurst);
    ASSERT_EQ(n.size(), static_cast<std::size_t>(kBurst));
    for (int i = 0; i < kBurst; ++i) {
        GPSPayload gps;
        std::memcpy(&gps, n[static_cast<std::size_t>(i)].bytes.data(), sizeof gps);
        // Report i carries the text of i + 1, so the first is "1" and the last "10000". A lost,
        // doubled or swapped report breaks the match, and the ASSERT stops at the first break
        // instead of printing thousands.
        ASSERT_STREQ(reinterpret_cast<const char*>(gps.bytes), std::to_string(i + 1).c_str()) << "report " << i;
    }
}

TEST_F(IO, MoreThanTheLibraryKeepsWaitingSlowsTheServerAndLosesNothing) {
    Server server;
    Station station(server, library_, monitor_flag::kAuxiliary);
    station.sink.firstDelay = 1s;
    // Some 13 MiB of scene-change reports, beyond what the library lets wait for its sink.
    constexpr int kReports = 200;
    for (int i = 0; i < kReports; ++i) {
        // Every data byte is the report's number. With 200 reports the numbers fit a byte without
        // repeating, so a single byte is enough to tell the reports apart and prove their order.
        std::vector<std::uint8_t> report(kMaxSceneChangeBytes, static_cast<std::uint8_t>(i));
        server->Apply(devserver::AuxiliaryIncident{kExtendedSceneChange, 1, 0, std::move(report)});
    }
    const std::vector<IOSink::Notice> n = station.sink.WaitForCount(kReports);
    ASSERT_EQ(n.size(), static_cast<std::size_t>(kReports));
    for (int i = 0; i < kReports; ++i) {
        const IOSink::Notice& notice = n[static_cast<std::size_t>(i)];
        // The full size is checked before the header and the last byte are read, which an empty or
        // short notice would not have.
        ASSERT_EQ(notice.bytes.size(), kSceneChangeHeaderBytes + kMaxSceneChangeBytes);
        SceneChangeHeader header;
        std::memcpy(&header, notice.bytes.data(), sizeof header);
        EXPECT_EQ(header.camera, 1);
        EXPECT_EQ(header.hasData, 1);
        // The last byte is used because it is right only if the report arrived to its end.
        ASSERT_EQ(notice.bytes.back(), static_cast<std::uint8_t>(i)) << "report " << i;
    }
}

TEST_F(IO, OneClientHoldsTheOutputsAndASilentHolderLosesThem) {
    devserver::Options options = TestOptions();
    // Short enough for the hold to run out within the test, and not a whole number of seconds, so
    // that the rounding of the report shows.
    options.outputHoldMs = 1500;
    Server server(options);
    Station first(server, library_), second(server, library_);

    ASSERT_EQ(first.Hold(), 1);
    ASSERT_TRUE(first.WaitForReport(kRemoteOutputHeld));
    EXPECT_EQ(first.Reported(kRemoteOutputHeld), 2);  // the hold time, rounded up to whole seconds

    // The refused request is not lost: it puts the second client in the queue, which the waiting
    // report confirms.
    EXPECT_EQ(second.Hold(), 0);
    ASSERT_TRUE(second.WaitForReport(kRemoteOutputWaiting));
    EXPECT_EQ(second.Pin(InfoCode::OutputDown, 0, 1), 0);  // the outputs are the holder's
    EXPECT_FALSE(server->OutputOn(0, 1));

    EXPECT_EQ(first.Pin(InfoCode::OutputDown, 0, 1), 1);
    EXPECT_TRUE(server->OutputOn(0, 1));
    EXPECT_TRUE(Printed(server, "output 0 1 on"));
    // Subscribed links hear the output states.
    EXPECT_TRUE(second.sink.WaitFor([](const std::vector<IOSink::Notice>& n) {
        return std::any_of(n.begin(), n.end(), [](const IOSink::Notice& x) {
            return x.kind == IOSink::Notice::Kind::Record && x.code == 16 && x.bytes[0] == 0x2;
        });
    }));
    EXPECT_EQ(first.Pin(InfoCode::OutputDown, 0, 4), 0);  // module 0 has four outputs
    EXPECT_EQ(first.Pin(InfoCode::OutputDown, 2, 0), 0);  // and there are two modules

    // The holder falls silent; the waiter, still asking, is handed the outputs.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    // Each turn repeats the request, which both keeps the waiter asking and finds out whether the
    // outputs are its own yet. The pause of 200 ms is far below the 1500 ms hold time. The first
    // client sends nothing meanwhile, as any request from it could renew its hold.
    while (second.Hold() != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(first.WaitForReport(kRemoteOutputTakenBack));
    // The former holder is refused and the new one accepted for the same pin, which shows that the
    // hold moved and was not merely dropped.
    EXPECT_EQ(first.Pin(InfoCode::OutputUp, 0, 1), 0);
    EXPECT_EQ(second.Pin(InfoCode::OutputUp, 0, 1), 1);
    EXPECT_TRUE(Printed(server, "output 0 1 off"));

    // A release frees them at once for anyone's pin commands.
    EXPECT_EQ(second.Release(), 1);
    // With no holder a pin command needs no hold first, so the first client, which lost the
    // outputs, can switch one again.
    EXPECT_FALSE(server->OutputHolder().has_value());
    EXPECT_EQ(first.Pin(InfoCode::OutputDown, 1, 0), 1);
    EXPECT_TRUE(server->OutputOn(1, 0));
}

TEST_F(IO, ATriggeredOutputGoesOffAfterItsPulse) {
    Server server;
    Station station(server, library_);
    OutputPinCommand trigger{1, 1, 0, 0};
    ASSERT_EQ(station.client->SendCommand(station.link, 0, ToCommand(InfoCode::OutputTrigger), 0, &trigger), 1);
    // Looked at straight after the answer, so the output must be on by the time the command
    // returns and stay on for longer than this check takes.
    EXPECT_TRUE(server->OutputOn(1, 1));
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    // The pulse's length is not assumed; the loop only gives up after kWait, and the check after
    // it then fails.
    while (server->OutputOn(1, 1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(server->OutputOn(1, 1));
    EXPECT_TRUE(Printed(server, "output 1 1 on"));
    EXPECT_TRUE(Printed(server, "output 1 1 off"));
}

TEST_F(IO, AnIOLinkReachesASecondServer) {
    Server main, further;
    Station station(main, library_);
    // The call returns the index of the new link before its login is through. Indexes are shared
    // with the control links, which is why it must be greater than the station's own.
    const int io = station.client->IOConnect(kHost, further.CommandPort(), further.DataPort(), L"admin", L"s3cret");
    ASSERT_GT(io, station.link);
    // Its queries answer once it is logged in.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    // A module count of 0 stands for a link that cannot answer yet as well as for one that does
    // not exist, so the loop needs its deadline.
    while (station.client->IOGetModuleCount(io) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(station.client->IOGetModuleCount(io), 2);
    EXPECT_EQ(station.client->IOGetInPinCount(io, 1), 2);
    EXPECT_EQ(station.client->IOGetOutPinCount(io, 0), 4);
    // Modules count from 0 and there are two, so 2 is the first without pins. A query outside the
    // range gives 0 and not an error code.
    EXPECT_EQ(station.client->IOGetOutPinCount(io, 2), 0);
    EXPECT_EQ(station.client->IOGetValidCam(io), 4);
    EXPECT_TRUE(station.client->IOCamPTZ(io, 1));
    // The four cameras are 0 to 3, so 4 is the first one that does not exist.
    EXPECT_FALSE(station.client->IOCamPTZ(io, 4));
    EXPECT_EQ(station.client->IOGetPTZPresetCount(io, 0), 3);
    EXPECT_TRUE(station.client->IOInputEnable(static_cast<std::int16_t>(io)));
    EXPECT_TRUE(station.client->IOOutputEnable(static_cast<std::int16_t>(io)));
    EXPECT_EQ(station.client->IOGetServerVersion(io), 8300);
    // Room for seven characters and the terminator. The result counts the characters written
    // without the terminator, hence 7.
    wchar_t text[8];
    EXPECT_EQ(station.client->IOGetOutPinName(io, 1, 1, text, 8), 7);
    EXPECT_STREQ(text, L"Output ");  // cut to the buffer, terminated
    wchar_t name[40];
    station.client->IOGetInPinName(io, 0, 2, name, 40);
    EXPECT_STREQ(name, L"Input 3");
    station.client->IOGetCamName(io, 3, name, 40);
    EXPECT_STREQ(name, L"Camera 4");
    station.client->IOGetPresetName(io, 0, 1, name, 40);
    EXPECT_STREQ(name, L"Door");
    // The three presets are 0 to 2. For a missing one the buffer is emptied as well, so the "Door"
    // of the query before cannot be taken for its name.
    EXPECT_EQ(station.client->IOGetPresetName(io, 0, 3, name, 40), 0);
    EXPECT_STREQ(name, L"");
    EXPECT_EQ(station.client->IOGetInPinName(io, 0, 9, name, 40), 0);
    EXPECT_EQ(station.client->IOGetModuleCount(7), 0);  // no such link

    // Taken, forced and released on the second server; the first is not touched.
    EXPECT_EQ(station.client->OutputControl(io, 0, 0, 0, 0, 0, 0, 0), 1);
    // The hold taken on the line before belongs to the I/O link, and so does this command.
    // Checking both servers shows that the link's index decides which one is addressed.
    EXPECT_EQ(station.client->IOSetOutPin(io, 1, 1), 1);
    EXPECT_TRUE(further->OutputOn(1, 1));
    EXPECT_FALSE(main->OutputOn(1, 1));
    // This 0 is due to the pin alone, as the link still holds the outputs.
    EXPECT_EQ(station.client->IOSetOutPin(io, 1, 2), 0);  // module 1 has two outputs
    EXPECT_TRUE(further->OutputHolder().has_value());
    EXPECT_FALSE(main->OutputHolder().has_value());
    EXPECT_EQ(station.client->OutputControl(io, 0, kOutputRelease, kOutputRelease, 0, 0, 0, 0), 1);
    EXPECT_FALSE(further->OutputHolder().has_value());

    // The link is gone when this returns: its index then answers like one that never existed, with
    // 0 for queries and commands alike.
    EXPECT_EQ(station.client->IODisconnect(io), -1);
    EXPECT_EQ(station.client->IOGetModuleCount(io), 0);
    EXPECT_EQ(station.client->IOSetOutPin(io, 1, 0), 0);
    EXPECT_EQ(station.client->IOGetModuleCount(station.link), 2);  // the control link stays
}

// The records of the generic commands, read whole and kept by the server.
class Records : public IO {
  protected:
    // The same pointer serves both directions: a Set command reads the record from data, and the
    // others fill it. It must therefore point at the whole record that the code expects.
    std::uint8_t Command(Station& s, InfoCode code, void* data, int camera = 0) {
        return s.client->SendCommand(s.link, camera, ToCommand(code), 0, data);
    }
};

TEST_F(Records, MaskAndPanelRecordsAreKeptWholeAndARecordWithoutItsMagicIsNeverSent) {
    Server server;
    Station station(server, library_);
    ConfigBlockSizes sizes{};
    // The sizes the server reports are compared with the structures here. Were they different, a
    // record would not be read or stored whole.
    ASSERT_EQ(Command(station, InfoCode::ConfigBlockSizes, &sizes), 1);
    EXPECT_EQ(sizes.maskRecordBytes, sizeof(MaskRegionRecord));
    EXPECT_EQ(sizes.panelStoreBytes, sizeof(PanelStoreBlock));

    // A record a failed read left zeroed is refused unsent: every camera's masks stay.
    auto mask = std::make_unique<MaskRegionRecord>();
    EXPECT_EQ(Command(station, InfoCode::SetMaskRegionRecord, mask.get()), 0);
    mask->magic = kRecordMagic;
    mask->version = kRecordVersion;
    mask->cameraMask = 0x4;
    // Camera 2: one rectangle.
    const std::uint32_t header[8] = {32, 1, 1, 16, 10, 20, 30, 40};
    // The slot holds a 32-byte header and then 16 bytes for each rectangle. One rectangle makes 32
    // + 16 = 48, the size entered in regionBytes.
    const std::int32_t rectangle[4] = {10, 20, 30, 40};
    std::memcpy(mask->slots[2], header, sizeof header);
    std::memcpy(mask->slots[2] + sizeof header, rectangle, sizeof rectangle);
    mask->regionBytes[2] = 48;
    EXPECT_EQ(Command(station, InfoCode::SetMaskRegionRecord, mask.get()), 1);
    // The line prints the mask and not a camera number: 4 is bit 2, camera 2.
    EXPECT_TRUE(Printed(server, "saved mask-record cameras 4"));

    // Sizes that do not fit their slots or their headers are refused by the server.
    struct Case {
        const char* what;
        int camera;
        std::uint16_t size;
    };
    for (const Case& c : {Case{"beyond the slot", 2, 416}, Case{"not whole rectangles", 2, 40},
                          Case{"a count the header does not have", 2, 64}, Case{"a camera without a slot", 9, 48}}) {
        // Starts from the accepted record, so only the size is wrong. 416 is a header and 24 whole
        // rectangles and fails only on the slot's room; 40 leaves half a rectangle; 64 makes two
        // where the header says one; 48 is a good size, but for camera 9.
        auto bad = std::make_unique<MaskRegionRecord>(*mask);
        bad->regionBytes[c.camera] = c.size;
        EXPECT_EQ(Command(station, InfoCode::SetMaskRegionRecord, bad.get()), 0) << c.what;
    }

    auto read = std::make_unique<MaskRegionRecord>();
    ASSERT_EQ(Command(station, InfoCode::MaskRegionRecord, read.get()), 1);
    // The record equals the one accepted before the four refusals, so none of them left a part
    // behind.
    EXPECT_EQ(std::memcmp(read.get(), mask.get(), sizeof *mask), 0);

    auto panel = std::make_unique<PanelStoreBlock>();
    EXPECT_EQ(Command(station, InfoCode::SetPanelBlock, panel.get()), 0);  // no magic: not sent
    panel->magic = kRecordMagic;
    panel->version = kRecordVersion;
    panel->cameraMask = 0x1;
    panel->count[0] = 2;
    // The second of the two regions counted for camera 0, given a value that can be recognised
    // when it is looked up after the refusal.
    panel->regions[0][1].right = 77;
    EXPECT_EQ(Command(station, InfoCode::SetPanelBlock, panel.get()), 1);
    EXPECT_TRUE(Printed(server, "saved panel-store cameras 1"));
    panel->count[1] = 16;  // beyond the block's fifteen
    EXPECT_EQ(Command(station, InfoCode::SetPanelBlock, panel.get()), 0);
    // A refused block changes nothing: the earlier region is still there, and camera 1 has not
    // taken the count of 16.
    EXPECT_EQ(server->PanelStore().regions[0][1].right, 77);
    EXPECT_EQ(server->PanelStore().count[1], 0);
}

TEST_F(Records, MotionRegionsAreKeptPerCamera) {
    Server server;
    Station station(server, library_);
    MotionRegionPacket packet{};
    // Bits 0 and 1 mark the first two blocks as used, which is why the server prints "blocks 2".
    packet.blockBits = kMotionPacketHasBlocks | 0x3;
    packet.blocks[0] = {1, 4, 2, 6, 3, 0};
    // Reaches the right and bottom edges of the grid, 20 and 15. These are the largest values
    // allowed, so 21 in the refusals below is the first one too many.
    packet.blocks[1] = {10, 20, 0, 15, 1, 0};
    ASSERT_EQ(Command(station, InfoCode::SetMotionRegions, &packet, 2), 1);
    EXPECT_TRUE(Printed(server, "saved motion-regions camera 2 blocks 2"));
    MotionRegionPacket read{};
    ASSERT_EQ(Command(station, InfoCode::MotionRegions, &read, 2), 1);
    EXPECT_EQ(std::memcmp(&read, &packet, sizeof packet), 0);
    ASSERT_EQ(Command(station, InfoCode::MotionRegions, &read, 1), 1);
    // The buffer still held camera 2's regions, so a zero here must have been written by the
    // answer.
    EXPECT_EQ(read.blockBits, 0u);  // another camera's are its own

    // A block the picture's 20 x 15 cells do not hold, a sensitivity of 4, a block beyond the eighth.
    for (auto change : {+[](MotionRegionPacket& p) { p.blocks[1].right = 21; },
                        +[](MotionRegionPacket& p) { p.blocks[0].sensitivity = 4; },
                        +[](MotionRegionPacket& p) { p.blockBits |= 0x100; }}) {
        // A fresh copy for each change, so that every refusal has a single cause and the changes
        // do not add up.
        MotionRegionPacket bad = packet;
        change(bad);
        EXPECT_EQ(Command(station, InfoCode::SetMotionRegions, &bad, 2), 0);
    }
    EXPECT_EQ(server->MotionRegions(2).blocks[1].right, 20);

    MotionStatusBlock status{};
    ASSERT_EQ(Command(station, InfoCode::MotionStatus, &status), 1);
    // Bit 2 stands for camera 2.
    EXPECT_EQ(status.editable & 0x4, 0x4u);
}

TEST_F(Records, VisualIORegionsComeInTheLayoutOfTheServersVersion) {
    Server current;
    Station station(current, library_);
    auto config = std::make_unique<VisualIOConfig>();
    ASSERT_EQ(Command(station, InfoCode::VisualIOConfig, config.get()), 1);
    EXPECT_EQ(config->cameraMask, 0x3u);
    EXPECT_EQ(config->count[0], 4);
    EXPECT_EQ(config->regions[0][1].left, 55);

    devserver::Options older = TestOptions();
    // An older server than the default, which reports 8300 in the I/O link test. The version is
    // all that differs between the two halves of this test.
    older.version = 8200;
    Server old(older);
    Station oldStation(old, library_);
    auto legacy = std::make_unique<VisualIOConfig>();
    ASSERT_EQ(Command(oldStation, InfoCode::VisualIOConfig, legacy.get()), 1);
    // The command takes the same buffer for both versions but leaves the older layout in it for an
    // older server. A caller has to choose the structure by the server's version; read as
    // VisualIOConfig, the fields would be taken from the wrong places.
    const auto* layout = reinterpret_cast<const LegacyVisualIOConfig*>(legacy.get());
    EXPECT_EQ(layout->count[0], 4);
    EXPECT_EQ(layout->regions[0][1].left, 55);
}

TEST_F(Records, TheSceneChangeDetectorsOutputIsReadBack) {
    Server server;
    Station station(server, library_);
    std::vector<std::uint8_t> upload(kExtraDataHeaderBytes + 300);
    ExtraDataHeader header{};
    // Counts the header too, while dataLength below covers only the 300 bytes after it. The two
    // must agree.
    header.totalLength = static_cast<std::uint32_t>(upload.size());
    header.command = 1;
    header.enable = 1;
    header.camera = 1;
    header.dataLength = 300;
    std::memcpy(upload.data(), &header, sizeof header);
    for (std::size_t i = 0; i < 300; ++i)
        upload[kExtraDataHeaderBytes + i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(Command(station, InfoCode::ExtraData, upload.data(), 1), 1);
    EXPECT_TRUE(Printed(server, "saved scene-change camera 1 300 bytes"));

    // A header whose lengths disagree is refused.
    auto wrong = upload;
    wrong[28] = 10;
    EXPECT_EQ(Command(station, InfoCode::ExtraData, wrong.data(), 1), 0);
    // A length beyond the bound is not sent at all.
    auto huge = upload;
    const std::uint32_t tooLong = kExtraDataHeaderBytes + kMaxSceneChangeBytes + 1;
    // Only the stated length grows, not the buffer. The command must be refused on that length
    // alone, because sending so many bytes would read past the end of the vector.
    std::memcpy(huge.data() + 4, &tooLong, 4);
    EXPECT_EQ(Command(station, InfoCode::ExtraData, huge.data(), 1), 0);

    // Read with too little room: the length tells how much there is, the buffer holds what fits.
    std::uint8_t requestHeader[kSceneRequestHeaderBytes] = {};
    // The buffer is larger than the 100 bytes the request allows, and its filling marks what was
    // not written: byte 99 is the last one copied, and byte 100 must still be 0xAA.
    std::vector<std::uint8_t> buffer(200, 0xAA);
    SceneChangeRequest request{requestHeader, 100, buffer.data(), 0, 0};
    ASSERT_EQ(Command(station, InfoCode::SceneChangeData, &request, 1), 1);
    EXPECT_EQ(request.returnedLength, 300u);
    EXPECT_EQ(buffer[99], 99);
    EXPECT_EQ(buffer[100], 0xAA);
    // The request is used again with 300 still in returnedLength, so the 0 shows that the field is
    // written even when there is nothing to return.
    ASSERT_EQ(Command(station, InfoCode::SceneChangeData, &request, 0), 1);
    EXPECT_EQ(request.returnedLength, 0u);  // nothing kept for camera 0
}

TEST_F(Records, PinEnableMasksAreKeptAndTold) {
    Server server;
    Station station(server, library_);
    IOActiveMaskBlock block{};
    ASSERT_EQ(Command(station, InfoCode::IOActiveMask, &block), 1);
    // One bit for each pin: 0xF is the four inputs of module 0, and 0x3 the two outputs of module
    // 1.
    EXPECT_EQ(block.inputsEnabled[0], 0xFu);
    EXPECT_EQ(block.outputsEnabled[1], 0x3u);
    block = {};
    // Only the disable mask is filled in and the enable masks go out as zero. The server works
    // those out itself: 0xF without 0x1 gives the 0xE read back at the end.
    block.outputsDisabled[0] = 0x1;
    ASSERT_EQ(Command(station, InfoCode::SetIOActiveMask, &block), 1);
    EXPECT_TRUE(Printed(server, "saved io-mask"));
    // A disabled output takes no command; the enable masks are told.
    EXPECT_EQ(station.Pin(InfoCode::OutputDown, 0, 0), 0);
    // Type 15 has nine words for inputs and then nine for outputs, so the outputs of module 0
    // start at byte 18. They read 0xE without pin 0, while the inputs at byte 0 stay 0xF.
    EXPECT_TRUE(station.sink.WaitFor([](const std::vector<IOSink::Notice>& n) {
        return std::any_of(n.begin(), n.end(), [](const IOSink::Notice& x) {
            return x.kind == IOSink::Notice::Kind::Record && x.code == 15 && x.bytes[18] == 0xE && x.bytes[0] == 0xF;
        });
    }));
    ASSERT_EQ(Command(station, InfoCode::IOActiveMask, &block), 1);
    EXPECT_EQ(block.outputsEnabled[0], 0xEu);
    EXPECT_EQ(block.outputsDisabled[0], 0x1u);
}

}  // namespace
