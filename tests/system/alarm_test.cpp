// Alarm notification end to end: the development server's input alarms and motion reports give the
// page its events on the user-interface thread, the alarm caption, the red notice of the status
// line, the alert sound and a snapshot in the dated folder of the camera under the snapshot folder,
// with the switches set by the page or in the settings dialog.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "page_fixture.h"

namespace systemtest {
namespace {

// The control gets 360 by 300 pixels of the test window (370 - 10 by 310 - 10).
constexpr RECT kArea{10, 10, 370, 310};
// The control's caption label, which shows the status line.
constexpr int kCaptionLabelId = 115;
// The settings dialog's boxes.
constexpr int kMotionBox = 307, kIOBox = 308, kSoundBox = 310, kSnapshotBox = 311, kFolderEdit = 313, kPopupBox = 314,
              kBrowseButton = 300;

// Each test drives the control through its automation methods or its dialog, feeds incidents to a
// server of its own and then looks at three traces: the events in the recorder, the files on disk
// and the pixels of the caption label. The helpers that read files and pixels answer 0 or false
// while there is nothing to find yet, so they can be polled from Pump.
class AlarmTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test runs at the same time apart. Tests in one process share the
        // name, so TearDown has to empty the folder or the next test would count old snapshots.
        folder = std::wstring(temp) + L"ombrix-system-alarms-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder.c_str(), nullptr);
        server = StartServer();
    }
    void TearDown() override {
        RemoveTree(folder);
        PageTest::TearDown();
    }

    // Works from the leaves up, because RemoveDirectoryW refuses a folder that still holds
    // something.
    static void RemoveTree(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Without this the recursion would walk into the folder itself and its parent. In
                // a do-while loop, continue still evaluates the condition, so the search moves on.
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
        // Month and day with two digits each: 5 March gives 0305, which fits with its terminator.
        wchar_t day[8];
        std::swprintf(day, std::size(day), L"%02d%02d", now.wMonth, now.wDay);
        const std::wstring dayFolder = folder + L"\\127.0.0.1\\Cam01\\" + day;
        WIN32_FIND_DATAW found;
        // The search also fails while the dated folder does not exist, which counts as no
        // snapshots.
        HANDLE search = ::FindFirstFileW((dayFolder + L"\\*.jpg").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        int n = 0;
        do {
            // A file that has been created but holds no bytes yet is left out, so a waiting test
            // goes on polling until there is content.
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

    // Returns with the picture playing. The checks are EXPECT because ASSERT can't be used in a
    // function that returns a value. A recorder must be declared before the container it is given
    // to, so that it is destroyed after it.
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }

    // A short wave file for the alert sound, last read two days ago.
    std::wstring WriteSound() const {
        const std::wstring path = folder + L"\\bell.wav";
        constexpr uint32_t kSamples = 800;
        // The sizes follow from 800 samples of one byte: the file has 44 + 800 = 844 bytes, and
        // the size field holds 836, which leaves out the first 8. At 8000 bytes a second the sound
        // lasts a tenth of a second.
        struct {
            char riff[4] = {'R', 'I', 'F', 'F'};
            uint32_t size = 36 + kSamples;
            char wave[8] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
            uint32_t formatSize = 16;
            uint16_t tag = 1, channels = 1;
            uint32_t rate = 8000, byteRate = 8000;
            uint16_t align = 1, bits = 8;
            char data[4] = {'d', 'a', 't', 'a'};
            uint32_t dataSize = kSamples;
        } header;
        // The struct is written as raw bytes, so padding between its fields would spoil the
        // header.
        static_assert(sizeof header == 44);
        uint8_t samples[kSamples];
        // Eight samples low, then eight high, around the silent middle 0x80: a period of 16
        // samples, or a square wave of 500 Hz.
        for (uint32_t i = 0; i < kSamples; ++i)
            samples[i] = (i / 8) % 2 ? 0xA0 : 0x60;
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, &header, sizeof header, &written, nullptr);
        ::WriteFile(file, samples, sizeof samples, &written, nullptr);
        ::CloseHandle(file);
        // Comes after the handle is closed, so that our own writing can't move the time again.
        // Some file systems refresh an access time only when the old one is about a day old, and
        // two days is beyond that.
        BackdateAccess(path);
        return path;
    }
    static void BackdateAccess(const std::wstring& path) {
        // Asks only for the right to write attributes and reads no content, so opening the file
        // does not count as an access of the kind being tested.
        HANDLE file =
            ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME now;
        ::GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        // A FILETIME counts units of 100 nanoseconds, 10000000 to the second, so two days are
        // 1728000000000 units. That exceeds 32 bits, hence the ull and the detour through
        // ULARGE_INTEGER, which also carries the borrow between the halves.
        t.QuadPart -= 2ull * 24 * 3600 * 10000000;
        const FILETIME earlier{t.LowPart, t.HighPart};
        ::SetFileTime(file, nullptr, &earlier, nullptr);
        ::CloseHandle(file);
    }
    // Looks at the attributes without reading the file, so polling does not change the time it
    // watches.
    static uint64_t LastAccess(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
        return (uint64_t{data.ftLastAccessTime.dwHighDateTime} << 32) | data.ftLastAccessTime.dwLowDateTime;
    }
    // Whether reading a file shows in its access time here: a file system mounted without access
    // times can't show that the sound was read.
    bool AccessTimesKept() const {
        // The probe lies in the same folder as the sound, so what holds for its file system holds
        // for the sound too.
        const std::wstring probe = folder + L"\\probe";
        HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, "probe", 5, &written, nullptr);
        ::CloseHandle(file);
        BackdateAccess(probe);
        // Taken after backdating and before the read, the same order in which the sound is
        // written, backdated, noted and played.
        const uint64_t before = LastAccess(probe);
        file = ::CreateFileW(probe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char text[8];
        DWORD read = 0;
        ::ReadFile(file, text, sizeof text, &read, nullptr);
        ::CloseHandle(file);
        return LastAccess(probe) != before;
    }

    // EnumChildWindows visits descendants at every depth, so the label is found inside the
    // control's own window. FALSE ends the enumeration at the first visible match, and the
    // caller's handle stays null when there is none.
    static BOOL CALLBACK MatchLabel(HWND h, LPARAM lp) {
        if (::GetDlgCtrlID(h) != kCaptionLabelId || !::IsWindowVisible(h)) return TRUE;
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
    }
    // Whether the control's caption label shows red text: the status line's alarm notice.
    static bool ShowsAlarmNotice(HWND page) {
        HWND label = nullptr;
        ::EnumChildWindows(page, &MatchLabel, reinterpret_cast<LPARAM>(&label));
        if (!label) return false;
        RECT r{};
        ::GetClientRect(label, &r);
        const int width = r.right, height = r.bottom;
        if (width <= 0 || height <= 0) return false;
        BITMAPINFO info{};
        // The negative height puts the top row first. At 32 bits a pixel the rows have no padding,
        // so one index can run over width * height pixels.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        void* bits = nullptr;
        HDC screen = ::GetDC(label);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap has to be selected out again before DeleteObject, which fails on one that a
        // device context still holds.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        bool red = false;
        const auto* pixels = static_cast<const uint32_t*>(bits);
        // The mask drops the unused high byte. One pixel of pure red is enough; blended edges of
        // letters do not match. If the bitmap could not be made, bits is null and the answer is
        // false.
        for (int i = 0; bits && i < width * height && !red; ++i)
            red = (pixels[i] & 0xFFFFFF) == 0xFF0000;  // the DIB holds blue, green, red
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(label, screen);
        return red;
    }

    static bool Checked(HWND dialog, int id) {
        return ::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

    std::wstring folder;
    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
};

// Everything is switched on through the page's methods here; the dialog test reaches the same
// results through its boxes.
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
    // Gives the detection switches time to reach the server before the first incident.
    Pump(300);

    server->Apply(*devserver::ParseIncident("input 0 1 on"));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnSensorAlarm"); })) << "no OnSensorAlarm";
    EXPECT_TRUE(Pump(3000, [&] { return recorder.Has(L"UpdateHTMLTitle"); }));
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 1; })) << "no alarm snapshot";
    Call(*c, L"GetAlarmCaption", {}, &caption);
    // With a start position of 0, rfind looks only at the beginning, so 0 means that the caption
    // starts with this text.
    EXPECT_EQ(caption.rfind(L"Alarm Notify ", 0), 0u) << caption;
    for (const Heard& h : recorder.heard)
        if (h.name == L"OnSensorAlarm") {
            // The incident counts inputs from 0 and the event's text from 1, so input 1 is
            // reported as Input 2.
            EXPECT_NE(h.text.find(L"Input 2"), std::wstring::npos) << h.text;
        }

    // Motion on the current camera: its status, the notification and a second snapshot.
    ::Sleep(1100);  // the files are named by the second
    server->Apply(*devserver::ParseIncident("motion 0 on"));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnMotion") && recorder.Has(L"OnSvrCamMotion"); }));
    EXPECT_TRUE(recorder.Has(L"CamMotionStatus"));
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 2; })) << "no motion snapshot";
    // When the variable holds a number of milliseconds, the test stays here that long with its
    // messages running; unset, it goes straight on.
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

TEST_F(AlarmTest, ASnapshotOfAServerNamedByItsHostNameIsFiledUnderItsAddress) {
    Recorder recorder;
    auto c = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
    // Has to come before Connect, which is why this test does not use Play.
    Put(*c, L"IpAddress", L"localhost");
    EXPECT_EQ(Call(*c, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
    ASSERT_EQ(Call(*c, L"SetSnapShotFolder", Text(folder)), -1);
    EXPECT_EQ(Call(*c, L"AutoSnapShotToFile", {-1}), -1);
    EXPECT_EQ(Call(*c, L"StartMotionDetect", {-1}), -1);
    Pump(300);
    server->Apply(*devserver::ParseIncident("motion 0 on"));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnMotion"); }));
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 1; })) << "no snapshot under 127.0.0.1";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(AlarmTest, TheSettingsChosenInTheDialogGiveTheNoticeTheSoundAndTheSnapshots) {
    Recorder recorder;
    auto c = Play(recorder);
    const std::wstring sound = WriteSound();
    const bool accessTimes = AccessTimesKept();
    // Noted before an alarm can play the file, so that any later change shows a reading.
    const uint64_t unplayed = LastAccess(sound);
    VARIANT reserved;
    V_VT(&reserved) = VT_I4;
    V_I4(&reserved) = 0;
    // The argument list gets a plain copy of the VARIANT that shares this string, so path must
    // live through the call.
    const win::Variant path = Text(sound);
    EXPECT_EQ(CallWith(*c, L"SetIOAlarmWavFile", {*path.Get(), reserved}), -1);

    // Nothing is notified yet: how to notify is not offered.
    EXPECT_EQ(Call(*c, L"ShowAlarmNotifyDlg"), 0);
    HWND dialog = FindDialog(L"Alarm Notification", true);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
    for (int id : {kSoundBox, kSnapshotBox, kPopupBox, kFolderEdit, kBrowseButton})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Checked(dialog, kPopupBox));

    Press(dialog, kMotionBox);
    Pump(300);
    for (int id : {kSoundBox, kSnapshotBox, kPopupBox})
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    EXPECT_FALSE(Enabled(dialog, kFolderEdit));
    // The pop-up box is left out because it is checked already, and a press would clear it.
    for (int id : {kIOBox, kSoundBox, kSnapshotBox})
        Press(dialog, id);
    Pump(300);
    EXPECT_TRUE(Enabled(dialog, kFolderEdit) && Enabled(dialog, kBrowseButton));
    Type(dialog, kFolderEdit, folder);
    Press(dialog, IDOK);
    // OK hides the dialog without destroying it; the same handle is used again further down.
    ASSERT_TRUE(Pump(2000, [&] { return !::IsWindowVisible(dialog); }));
    Pump(300);  // the monitor flags reach the server

    // An input alarm: the event, the red notice, the chosen sound and a snapshot.
    server->Apply(*devserver::ParseIncident("input 0 1 on"));
    bool notice = false;
    ASSERT_TRUE(Pump(5000, [&] {
        // Once seen, the notice stays noted, even if it shows before the event arrives or is gone
        // by the next look.
        notice = notice || ShowsAlarmNotice(window.Hwnd());
        return recorder.Has(L"OnSensorAlarm");
    })) << "no OnSensorAlarm";
    EXPECT_TRUE(Pump(5000, [&] { return notice = notice || ShowsAlarmNotice(window.Hwnd()); })) << "no notice";
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 1; })) << "no alarm snapshot";
    if (accessTimes)
        EXPECT_TRUE(Pump(5000, [&] { return LastAccess(sound) != unplayed; })) << "the sound was not played";
    else
        std::printf("no access times kept here: the sound's playing is not checked\n");

    // Motion, which only the dialog's OK asked the server for.
    ::Sleep(1100);  // the files are named by the second
    server->Apply(*devserver::ParseIncident("motion 0 on"));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnMotion") && recorder.Has(L"OnSvrCamMotion"); }));
    EXPECT_TRUE(Pump(5000, [&] { return SnapshotsOfToday() >= 2; })) << "no motion snapshot";
    for (const Heard& h : recorder.heard)
        EXPECT_EQ(h.thread, ::GetCurrentThreadId()) << h.name;

    // Shown again, the dialog holds what was chosen; Cancel keeps it.
    EXPECT_EQ(Call(*c, L"ShowAlarmNotifyDlg"), 0);
    ASSERT_TRUE(::IsWindowVisible(dialog));
    for (int id : {kMotionBox, kIOBox, kSoundBox, kSnapshotBox, kPopupBox})
        EXPECT_TRUE(Checked(dialog, id)) << id;
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, kFolderEdit)), folder);
    EXPECT_TRUE(Enabled(dialog, kFolderEdit));
    // This press clears the box and Cancel must discard that, so the box is checked again when the
    // dialog returns.
    Press(dialog, kMotionBox);
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(Pump(2000, [&] { return !::IsWindowVisible(dialog); }));
    EXPECT_EQ(Call(*c, L"ShowAlarmNotifyDlg"), 0);
    EXPECT_TRUE(Checked(dialog, kMotionBox));

    // The pop-up box decides whether the page may bring its window up.
    const std::wstring title = L"Alarm page " + std::to_wstring(::GetCurrentProcessId());
    win::Window page;
    ASSERT_TRUE(page.Create(L"OmbrixAlarmPage", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, title.c_str(), 60, 60, 300, 200,
                            nullptr, nullptr));
    // The window is found by its title, made unique with the process id, and comes up maximized,
    // which IsZoomed shows. It is restored afterwards so that the second call can be told from the
    // first.
    EXPECT_EQ(Call(*c, L"PopupCurrentWindow", Text(title)), -1);
    EXPECT_TRUE(::IsZoomed(page.Hwnd()));
    ::ShowWindow(page.Hwnd(), SW_RESTORE);
    Press(dialog, kPopupBox);
    Press(dialog, IDOK);
    ASSERT_TRUE(Pump(2000, [&] { return !::IsWindowVisible(dialog); }));
    // The call answers -1 even with the box cleared, so only the window's state tells that nothing
    // was brought up.
    EXPECT_EQ(Call(*c, L"PopupCurrentWindow", Text(title)), -1);
    EXPECT_FALSE(::IsZoomed(page.Hwnd()));
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
