// Alarm notification end to end: the development server's input alarms and motion reports give the
// page its events on the user-interface thread, the alarm caption, and a snapshot in the dated
// folder of the camera under the snapshot folder.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "page_fixture.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 370, 310};

class AlarmTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"ombrix-system-alarms-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder.c_str(), nullptr);
        server = StartServer();
    }
    void TearDown() override {
        RemoveTree(folder);
        PageTest::TearDown();
    }

    static void RemoveTree(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = path + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(full);
                else
                    ::DeleteFileW(full.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(path.c_str());
    }

    // The JPEG files in the folder of today under the first camera's.
    int SnapshotsOfToday() const {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        wchar_t day[8];
        std::swprintf(day, std::size(day), L"%02d%02d", now.wMonth, now.wDay);
        const std::wstring dayFolder = folder + L"\\127.0.0.1\\Cam01\\" + day;
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((dayFolder + L"\\*.jpg").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        int n = 0;
        do {
            n += found.nFileSizeLow > 0;
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return n;
    }

    static win::Variant Text(const std::wstring& text) {
        win::Variant v;
        V_VT(v.Get()) = VT_BSTR;
        V_BSTR(v.Get()) = ::SysAllocString(text.c_str());
        return v;
    }

    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }

    std::wstring folder;
    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
};

TEST_F(AlarmTest, AnInputAlarmAndAMotionReportNotifyAndTakeSnapshots) {
    Recorder recorder;
    auto c = Play(recorder);
    std::wstring caption;
    Call(*c, L"GetAlarmCaption", {}, &caption);
    EXPECT_EQ(caption, L"");
    ASSERT_EQ(Call(*c, L"SetSnapShotFolder", Text(folder)), -1);
    EXPECT_EQ(Call(*c, L"AutoSnapShotToFile", {-1}), -1);
    EXPECT_EQ(Call(*c, L"EnableAlertSound", {-1}), -1);
    EXPECT_EQ(Call(*c, L"SetMotionPostTime", {30}), -1);
    EXPECT_EQ(Call(*c, L"StartIODetect", {-1}), -1);
    EXPECT_EQ(Call(*c, L"StartMotionDetect", {-1}), -1);
    Pump(300);

    server->Apply(*devserver::ParseIncident("input 0 1 on"));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnSensorAlarm"); })) << "no OnSensorAlarm";
    EXPECT_TRUE(Pump(3000, [&] { return recorder.Has(L"UpdateHTMLTitle"); }));
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 1; })) << "no alarm snapshot";
    Call(*c, L"GetAlarmCaption", {}, &caption);
    EXPECT_EQ(caption.rfind(L"Alarm Notify ", 0), 0u) << caption;
    for (const Heard& h : recorder.heard)
        if (h.name == L"OnSensorAlarm") {
            EXPECT_NE(h.text.find(L"Input 2"), std::wstring::npos) << h.text;
        }

    // Motion on the current camera: its status, the notification and a second snapshot.
    ::Sleep(1100);  // the files are named by the second
    server->Apply(*devserver::ParseIncident("motion 0 on"));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnMotion") && recorder.Has(L"OnSvrCamMotion"); }));
    EXPECT_TRUE(recorder.Has(L"CamMotionStatus"));
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 2; })) << "no motion snapshot";
    if (const char* pause = std::getenv("OMBRIX_SCREENSHOT_PAUSE")) Pump(static_cast<DWORD>(std::atoi(pause)));

    // Reports within the period give their status; the caption keeps the first alarm's time.
    const int statuses = recorder.Count(L"CamMotionStatus");
    server->Apply(*devserver::ParseIncident("motion 0 off"));
    server->Apply(*devserver::ParseIncident("motion 0 on"));
    EXPECT_TRUE(Pump(3000, [&] { return recorder.Count(L"CamMotionStatus") == statuses + 2; }));
    std::wstring later;
    Call(*c, L"GetAlarmCaption", {}, &later);
    EXPECT_EQ(later, caption);

    for (const Heard& h : recorder.heard)
        EXPECT_EQ(h.thread, ::GetCurrentThreadId()) << h.name;
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
