// The server's own recording, I/O monitoring and schedule switched from the page through
// IDispatch against the development server: what each method changes there, what the server's
// reports raise, and the rights and versions that keep a method from sending.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 370, 310};
constexpr int32_t kTrue = -1;

class ServerRecordTest : public PageTest {
  protected:
    void Start(devserver::Options options = {}) {
        server = StartServer(options, [this](const std::string& line) {
            if (line.rfind("saved ", 0) != 0) return;
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
    }
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        if (!window) window.emplace();
        auto container = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        EXPECT_EQ(Call(*container, L"Connect"), kTrue);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }
    std::vector<std::string> Saved() {
        std::lock_guard lock(linesLock);
        return lines;
    }
    static std::vector<std::wstring> Texts(const Recorder& recorder, std::wstring_view name) {
        std::vector<std::wstring> texts;
        for (const Heard& h : recorder.heard)
            if (h.name == name) texts.push_back(h.text);
        return texts;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(ServerRecordTest, EachSwitchChangesTheServerAndItsReportsComeBackAsEvents) {
    devserver::Options options;
    options.stateReports = true;
    Start(options);
    Recorder recorder;
    auto c = Play(recorder);
    // Subscribed at the connection, the control is told the state as it is.
    ASSERT_TRUE(
        Pump(4000, [&] { return recorder.Has(L"ScheduleActiveChange") && recorder.Has(L"IOMonitorActiveChange"); }));
    EXPECT_EQ(Texts(recorder, L"ScheduleActiveChange")[0].rfind(L"ScheduleActiveChange(Value=0", 0), 0u);

    EXPECT_EQ(Call(*c, L"StartSVRRecord", {2, kTrue}), kTrue);
    EXPECT_EQ(Call(*c, L"StartSVRRecord", {0, kTrue}), kTrue);
    EXPECT_EQ(Call(*c, L"GetSVRRecordStatus", {2}), 1);
    EXPECT_EQ(Call(*c, L"StartSVRRecord", {2, 0}), kTrue);
    EXPECT_EQ(Call(*c, L"GetSVRRecordStatus", {2}), 0);
    EXPECT_EQ(Call(*c, L"GetSVRRecordStatus", {0}), 1);
    // Cameras without a bit of their own in the block are refused, not wrapped onto another.
    EXPECT_EQ(Call(*c, L"StartSVRRecord", {-1, kTrue}), 0);
    EXPECT_EQ(Call(*c, L"StartSVRRecord", {32, kTrue}), 0);

    EXPECT_EQ(Call(*c, L"StartSVRIOMonitor", {kTrue}), kTrue);
    EXPECT_EQ(Call(*c, L"GetSVRIOMonitorStatus"), 1);
    EXPECT_EQ(Call(*c, L"StartSVRIOMonitor", {0}), kTrue);  // sends 0, which the server takes as a stop
    EXPECT_EQ(Call(*c, L"GetSVRIOMonitorStatus"), 0);
    EXPECT_EQ(Call(*c, L"StartSVRSchedule", {kTrue}), kTrue);
    EXPECT_EQ(Call(*c, L"GetSVRScheduleStatus"), 1);

    EXPECT_EQ(Saved(), (std::vector<std::string>{"saved recording cameras 4", "saved recording cameras 5",
                                                 "saved recording cameras 1", "saved monitoring on",
                                                 "saved monitoring off", "saved schedule on"}));
    // The server's reports: the recording state of each camera, monitoring and the schedule.
    ASSERT_TRUE(Pump(4000, [&] {
        return Texts(recorder, L"ScheduleActiveChange").size() >= 2 &&
               Texts(recorder, L"IOMonitorActiveChange").size() >= 3;
    }));
    const auto monitoring = Texts(recorder, L"IOMonitorActiveChange");
    EXPECT_EQ(monitoring.back().rfind(L"IOMonitorActiveChange(Value=0", 0), 0u) << monitoring.back();
    EXPECT_EQ(Texts(recorder, L"ScheduleActiveChange").back().rfind(L"ScheduleActiveChange(Value=1", 0), 0u);
    // Each recording report gives every camera's state; the last one, camera 0 alone.
    const std::vector<std::wstring> last = {
        L"CamRecordStatusChange(CamIndex=0, Value=1", L"CamRecordStatusChange(CamIndex=1, Value=0",
        L"CamRecordStatusChange(CamIndex=2, Value=0", L"CamRecordStatusChange(CamIndex=3, Value=0"};
    const auto lastReportSeen = [&] {
        const auto cameras = Texts(recorder, L"CamRecordStatusChange");
        if (cameras.size() < 4) return false;
        for (size_t i = 0; i < 4; ++i)
            if (cameras[cameras.size() - 4 + i].rfind(last[i], 0) != 0) return false;
        return true;
    };
    EXPECT_TRUE(Pump(4000, lastReportSeen));
    const auto cameras = Texts(recorder, L"CamRecordStatusChange");
    EXPECT_NE(std::find_if(
                  cameras.begin(), cameras.end(),
                  [](const std::wstring& t) { return t.rfind(L"CamRecordStatusChange(CamIndex=2, Value=1", 0) == 0; }),
              cameras.end());
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(ServerRecordTest, TheLinkSwitchWorksTheServerOfItsLink) {
    Start();
    auto other = StartServer({}, [this](const std::string& line) {
        if (line.rfind("saved ", 0) != 0) return;
        std::lock_guard lock(linesLock);
        lines.push_back("other " + line);
    });
    Recorder recorder;
    auto c = Play(recorder);
    const int32_t index = IOConnectTo(*c, *other);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(Pump(5000, [&] { return Call(*c, L"IOGetSVRVersion", {index}) > 0; }));

    EXPECT_EQ(Call(*c, L"IOStartSVRRecord", {index, 3, kTrue, 0}), kTrue);
    EXPECT_EQ(Call(*c, L"IOStartSVRRecord", {index, 33, kTrue, 0}), 0);
    EXPECT_EQ(Saved(), std::vector<std::string>{"other saved recording cameras 8"});
    EXPECT_EQ(Call(*c, L"GetSVRRecordStatus", {3}), 0);  // the control link's server is untouched
    Call(*c, L"IODisconnect", {index});
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(ServerRecordTest, WithoutTheRightOrOnAnOldServerNothingIsSent) {
    devserver::Options options;
    options.rights = wire::right::kRecordStop | wire::right::kScheduleStop;
    options.version = 7099;  // switches the schedule and monitoring, not a camera's recording
    Start(options);
    Recorder recorder;
    auto c = Play(recorder);
    EXPECT_EQ(Call(*c, L"StartSVRRecord", {1, 0}), 0);  // too old
    EXPECT_EQ(Call(*c, L"StartSVRIOMonitor", {kTrue}), 0);
    EXPECT_EQ(Call(*c, L"StartSVRSchedule", {kTrue}), 0);
    EXPECT_EQ(Call(*c, L"StartSVRIOMonitor", {0}), kTrue);
    EXPECT_EQ(Call(*c, L"StartSVRSchedule", {0}), kTrue);
    EXPECT_EQ(Saved(), (std::vector<std::string>{"saved monitoring off", "saved schedule off"}));
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
