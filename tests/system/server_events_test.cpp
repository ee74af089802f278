// Server events end to end: the development server's auxiliary data reaches the page through
// IDispatch as events on the user-interface thread, complete and in order, a malformed report
// among them dropped alone; an RS-485 transaction's reply comes back as RecvRS485Data.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {
namespace {

// Plays a live stream in an embedded control, injects incident lines into a local server and
// checks which events the page hears. Play hooks the recorder before it embeds and connects, and
// its handler sorts the events into the fixture's lists. Send parses a line and applies it to the
// server, after which each test pumps messages until the lists hold enough. The lists have no
// lock: they rely on events arriving on the thread that runs the test.
constexpr RECT kArea{10, 10, 370, 310};

std::wstring TextArg(const host::EventCall& call, size_t i) {
    const VARIANT& v = call.Arg(i);
    // A null BSTR is a legal empty string but must not reach the wstring constructor, so it reads
    // as empty, as an argument of another type does.
    return V_VT(&v) == VT_BSTR && V_BSTR(&v) ? V_BSTR(&v) : L"";
}
int32_t LongArg(const host::EventCall& call, size_t i) {
    const VARIANT& v = call.Arg(i);
    // An argument of another type becomes -999, which no test here expects, so the comparison
    // fails instead of reading the wrong union member.
    return V_VT(&v) == VT_I4 ? V_I4(&v) : -999;
}

class ServerEventsTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer();
    }

    // A playing control whose GPSData texts, cameras and the other events' names are kept.
    std::unique_ptr<host::ControlContainer> Play() {
        window.emplace();
        recorder.onEvent = [this](const host::EventCall& call) {
            if (call.Name() == L"GPSData") {
                gps.push_back(TextArg(call, 3));
                gpsCameras.push_back(LongArg(call, 1));
                // The RS-485 test passes this index back as its first argument, so it needs a
                // GPSData event before it can send.
                serverIndex = LongArg(call, 0);
                // Sticky: one report on another thread leaves the flag false for the rest of the
                // test.
                gpsOnUiThread = gpsOnUiThread && ::GetCurrentThreadId() == uiThread;
            } else if (call.Name() == L"RecvRS485Data") {
                rs485.push_back(call.Text());
            } else if (call.Name() == L"CounterInfo") {
                counters.push_back(call.Text());
            } else if (call.Name() == L"v82CamMonitor") {
                monitors.push_back({LongArg(call, 0), LongArg(call, 1), LongArg(call, 2)});
            }
        };
        auto container = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }
    void Send(const char* line) {
        // A line that doesn't parse ends Send before the empty optional is dereferenced, but the
        // calling test goes on.
        const auto incident = devserver::ParseIncident(line);
        ASSERT_TRUE(incident) << line;
        server->Apply(*incident);
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    Recorder recorder;
    std::vector<std::wstring> gps, rs485, counters;
    std::vector<int32_t> gpsCameras;
    struct Monitor {
        int32_t index, camera, on;
    };
    std::vector<Monitor> monitors;
    int32_t serverIndex = -1;
    DWORD uiThread = ::GetCurrentThreadId();
    bool gpsOnUiThread = true;
};

TEST_F(ServerEventsTest, GPSReportsArriveInOrderAndAMalformedReportIsDroppedAlone) {
    auto c = Play();
    Send("gps 1 N4807.038,E01131.000");
    Send("aux 133 0 0 01020304");  // a counter report far shorter than its table
    // Read as little-endian 32-bit values this begins 1, 3, 2, the iStatus, iIn and iOut expected
    // below. Exactly one counter event shows that the short report before it raised none.
    Send("aux 133 0 0 0100000003000000020000000000000000000000");
    Send("gps 0 after");
    ASSERT_TRUE(Pump(10000, [&] { return gps.size() >= 2; }));
    EXPECT_EQ(gps, (std::vector<std::wstring>{L"N4807.038,E01131.000", L"after"}));
    EXPECT_EQ(gpsCameras, (std::vector<int32_t>{1, 0}));
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0].rfind(L"CounterInfo(iStatus=1, ", 0), 0u) << counters[0];
    EXPECT_NE(counters[0].find(L"iIn=3, iOut=2"), std::wstring::npos) << counters[0];

    // A burst far beyond what the window's message queue holds arrives whole.
    gps.clear();
    constexpr int kBurst = 10000;
    Send("burst 10000");
    EXPECT_TRUE(Pump(180000, [&] { return gps.size() >= kBurst; })) << gps.size() << " of " << kBurst;
    // The wait above ends at the 10000th report; this pause lets a surplus one arrive, so the
    // exact count also catches duplicates.
    Pump(300);
    ASSERT_EQ(gps.size(), static_cast<size_t>(kBurst));
    // The texts count from 1, so gps[0] must be "1". Stopping at the first mismatch keeps one lost
    // report from causing thousands of failures.
    for (int i = 0; i < kBurst; ++i)
        if (gps[i] != std::to_wstring(i + 1)) {
            ADD_FAILURE() << "report " << i + 1 << " came as " << std::string(gps[i].begin(), gps[i].end());
            break;
        }
    EXPECT_TRUE(gpsOnUiThread);
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(ServerEventsTest, AnRS485TransactionsReplyComesAsAnEvent) {
    auto c = Play();
    Send("gps 0 index");  // the control link's index, as the page learns it
    ASSERT_TRUE(Pump(10000, [&] { return !gps.empty(); }));

    // The server's port 1 answers with what it heard.
    std::vector<VARIANT> args(5);
    win::Variant text;
    V_VT(text.Get()) = VT_BSTR;
    V_BSTR(text.Get()) = ::SysAllocString(L"a0fF1");
    // The fourth value only fills its slot, which the text replaces after the loop.
    const int32_t numbers[] = {serverIndex, 1, 1, 0, 16};
    for (size_t i = 0; i < args.size(); ++i) {
        V_VT(&args[i]) = VT_I4;
        V_I4(&args[i]) = numbers[i];
    }
    args[3] = *text.Get();
    // Five hex digits make two whole bytes, A0 and FF; the odd last digit is dropped, hence 2 here
    // and dataLength=2 in the reply.
    EXPECT_EQ(CallWith(*c, L"NewSendRS485Data", args), 2);
    ASSERT_TRUE(Pump(5000, [&] { return !rs485.empty(); }));
    EXPECT_EQ(rs485[0], L"RecvRS485Data(Index=" + std::to_wstring(serverIndex) +
                            L", rs485_index=1, dataLength=2, sData=\"A0FF\", Reserve=0)");

    // A letter beyond F sends nothing.
    V_BSTR(text.Get())[1] = L'g';
    args[3] = *text.Get();
    EXPECT_EQ(CallWith(*c, L"NewSendRS485Data", args), -1);
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(ServerEventsTest, AnInputAlarmGivesItsIOEventAndThePinStates) {
    auto c = Play();
    ASSERT_EQ(Call(*c, L"StartIODetect", {-1}), -1);
    Pump(300);
    Send("input 0 1 on");
    ASSERT_TRUE(
        Pump(5000, [&] { return recorder.Has(L"OnIOEvent") && recorder.Count(L"v82InPinStatusUpdate") >= 32; }));
    for (const Heard& h : recorder.heard) {
        if (h.name == L"OnIOEvent") {
            EXPECT_EQ(h.text.rfind(L"OnIOEvent(EventID=59, ", 0), 0u) << h.text;
            EXPECT_NE(h.text.find(L"IOName=\"Input 2\""), std::wstring::npos) << h.text;
        }
        // The comma after iPin=1 keeps pins 10 to 19 from matching. Every report heard for this
        // pin must show 1, not just the last.
        if (h.name == L"v82InPinStatusUpdate" && h.text.find(L"iModule=0, iPin=1,") != std::wstring::npos) {
            EXPECT_NE(h.text.find(L"iStatus=1"), std::wstring::npos) << h.text;
        }
        EXPECT_EQ(h.thread, uiThread) << h.name;
    }
    EXPECT_EQ(c->Close(), 0u);
}

// A camera-monitoring report on an I/O link counts the cameras of that link's own server.
TEST_F(ServerEventsTest, CameraMonitoringOnAnIOLinkReportsEveryCameraOfItsServer) {
    auto other = StartServer();
    auto c = Play();
    const int32_t index = IOConnectTo(*c, *other);
    ASSERT_GE(index, 0);
    // Polls until the link answers with its module count, because IOConnectTo returning an index
    // doesn't yet mean that the server's data is there.
    ASSERT_TRUE(Pump(5000, [&] { return Call(*c, L"IOGetModuleCnt", {index}) == 2; }));
    ASSERT_NE(Call(*c, L"IOStartEventDetect", {index, 0}), 0);
    Pump(300);

    const auto incident = devserver::ParseIncident("status 7 02000000050000000100000000000000");  // cameras 0, 2 on
    ASSERT_TRUE(incident);
    other->Apply(*incident);
    ASSERT_TRUE(Pump(5000, [&] { return monitors.size() >= static_cast<size_t>(devserver::kCameras); }))
        << monitors.size() << " reports";
    // Time for extra reports, so that the exact count below rules out a second set, such as one
    // for the control link's server.
    Pump(300);
    ASSERT_EQ(monitors.size(), static_cast<size_t>(devserver::kCameras));
    for (int camera = 0; camera < devserver::kCameras; ++camera) {
        EXPECT_EQ(monitors[camera].index, index);
        EXPECT_EQ(monitors[camera].camera, camera);
        EXPECT_EQ(monitors[camera].on, camera == 0 || camera == 2 ? 1 : 0) << camera;
    }
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
