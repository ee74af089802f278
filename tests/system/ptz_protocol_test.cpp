// PTZ on the protocol route, end to end: a device's control speaks the dome's own protocol through
// the PTZ protocol library, and the bytes reach the development server's RS-485 port as its
// `serial` lines. The frames are checked against frames written out by hand.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "platform/ptz_records.h"

namespace systemtest {
namespace {

// The command layer's default speed on this route is step 3 of 5: 38 of the dome's 63.
// Pelco-D at address 1: FF, address, command 1, command 2, pan speed, tilt speed, sum of bytes 2-6.
constexpr char kPelcoDLeft[] = "serial FF 01 00 04 26 00 2B";
constexpr char kPelcoDRight[] = "serial FF 01 00 02 26 00 29";
constexpr char kPelcoDStop[] = "serial FF 01 00 00 00 00 01";
// Pelco-P at address 0 (the first of its list): A0, address, four data bytes, AF, XOR of bytes 1-7.
constexpr char kPelcoPLeft[] = "serial A0 00 00 04 26 00 AF 2D";
constexpr char kPelcoPStop[] = "serial A0 00 00 00 00 00 AF 0F";

// SetInfo (code, 0, camera, "", block), as a host in the control's process calls it.
bool SetBlock(host::ControlContainer& c, int32_t code, int32_t camera, const void* block) {
    std::vector<win::Variant> held(5);
    auto i4 = [](win::Variant& v, int32_t value) {
        V_VT(v.Get()) = VT_I4;
        V_I4(v.Get()) = value;
    };
    i4(held[0], code);
    i4(held[1], 0);
    i4(held[2], camera);
    V_VT(held[3].Get()) = VT_BSTR;
    V_BSTR(held[3].Get()) = ::SysAllocString(L"");
    i4(held[4], static_cast<int32_t>(reinterpret_cast<uintptr_t>(block)));
    std::vector<VARIANT> args;
    for (const win::Variant& v : held)
        args.push_back(*v.Get());
    win::Variant result;
    return SUCCEEDED(c.Invoke(L"SetInfo", DISPATCH_METHOD, args, result.Get())) && V_VT(result.Get()) == VT_BOOL &&
           V_BOOL(result.Get()) != VARIANT_FALSE;
}

class PTZProtocolTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        devserver::Options options;
        options.deviceMode = true;
        server = StartServer(options, [this](const std::string& line) {
            if (line.rfind("serial ", 0) != 0 && line.rfind("command 45 ", 0) != 0) return;
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
    }

    // A device's control playing `camera` (0-based).
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, const RECT& area, int camera = 0) {
        if (!window) window.emplace();
        auto container = EmbedSignedIn(recorder, window->Hwnd(), area, *server);
        Call(*container, L"SetCntDeviceType", {4000});
        Put(*container, L"DefaultCam", int32_t{camera + 1});
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        EXPECT_EQ(Call(*container, L"GetCurCam"), camera);
        return container;
    }

    // The lines seen since the last call, once `count` have come (or the time is up).
    std::vector<std::string> Take(size_t count, DWORD timeoutMs = 5000) {
        Pump(timeoutMs, [&] {
            std::lock_guard lock(linesLock);
            return lines.size() >= count;
        });
        Pump(200);  // nothing more follows
        std::lock_guard lock(linesLock);
        return std::exchange(lines, {});
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(PTZProtocolTest, MovesAndStopsReachTheDomeAsPelcoDFrames) {
    Recorder recorder;
    auto container = Play(recorder, {10, 10, 370, 310});
    EXPECT_EQ(Call(*container, L"ActivePTZ"), -1);

    EXPECT_EQ(Call(*container, L"PTZLeft"), -1);
    EXPECT_EQ(Take(1), std::vector<std::string>{kPelcoDLeft});
    EXPECT_EQ(Call(*container, L"PTZStop"), -1);
    // Pan, tilt, both, zoom and focus each stop.
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoDStop));
    EXPECT_EQ(Call(*container, L"PTZRight"), -1);
    EXPECT_EQ(Call(*container, L"PTZStop"), -1);
    std::vector<std::string> expected{kPelcoDRight};
    expected.insert(expected.end(), 5, kPelcoDStop);
    // The port's settings are the setup's already: they are never sent.
    EXPECT_EQ(Take(6), expected);

    // After a disconnect the library lets go of the dome: nothing reaches the port.
    EXPECT_EQ(Call(*container, L"Disconnect"), -1);
    Take(5, 1000);
    Call(*container, L"PTZLeft");
    EXPECT_TRUE(Take(1, 1000).empty());
    EXPECT_EQ(container->Close(), 0u);
}

// A move still going when the link goes or the camera changes: the dome of the camera left stops
// before the link goes (or before the change), and nothing stale follows at the next login.
TEST_F(PTZProtocolTest, ADisconnectOrACameraChangeStopsAMovingDome) {
    Recorder recorder;
    auto container = Play(recorder, {10, 10, 370, 310});
    EXPECT_EQ(Call(*container, L"ActivePTZ"), -1);
    EXPECT_EQ(Call(*container, L"PTZLeft"), -1);
    EXPECT_EQ(Take(1), std::vector<std::string>{kPelcoDLeft});
    EXPECT_EQ(Call(*container, L"Disconnect"), -1);
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoDStop));

    recorder.heard.clear();
    EXPECT_EQ(Call(*container, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
    EXPECT_EQ(Call(*container, L"ActivePTZ"), -1);
    EXPECT_EQ(Call(*container, L"PTZRight"), -1);
    EXPECT_EQ(Take(1), std::vector<std::string>{kPelcoDRight});

    EXPECT_EQ(Call(*container, L"ChangeCamX", {2}), -1);
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoDStop));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZProtocolTest, TwoControlsInOneProcessDriveTheirOwnDomes) {
    Recorder firstEvents, secondEvents;
    auto first = Play(firstEvents, {10, 10, 330, 250});
    // Camera 1 gets a Pelco-P dome at 9600 baud on the server, through the first control.
    streamclient::PTZCameraSetup setup{};
    setup.enabled = 1;
    setup.camera = 1;
    std::strcpy(setup.domeName, "Pelco-P");
    setup.serial.baudRate = 9600;
    setup.serial.dataBits = 8;
    setup.serial.stopBits = 1;
    ASSERT_TRUE(SetBlock(*first, 48, 1, &setup));
    ASSERT_TRUE(SetBlock(*first, 45, 1, &setup.serial));
    Take(1, 500);

    auto second = Play(secondEvents, {340, 10, 660, 250}, 1);
    EXPECT_EQ(Call(*first, L"ActivePTZ"), -1);
    EXPECT_EQ(Call(*second, L"ActivePTZ"), -1);

    // The second control's library is the process's current one; each control's bytes are still
    // its own dome's.
    EXPECT_EQ(Call(*first, L"PTZLeft"), -1);
    EXPECT_EQ(Take(1), std::vector<std::string>{kPelcoDLeft});
    EXPECT_EQ(Call(*second, L"PTZLeft"), -1);
    EXPECT_EQ(Take(1), std::vector<std::string>{kPelcoPLeft});
    EXPECT_EQ(Call(*second, L"PTZStop"), -1);
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoPStop));

    // One control goes, and its dome stops; the other drives its dome on.
    EXPECT_EQ(second->Close(), 0u);
    second.reset();
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoPStop));
    EXPECT_EQ(Call(*first, L"PTZStop"), -1);
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoDStop));
    EXPECT_EQ(first->Close(), 0u);
}

TEST_F(PTZProtocolTest, ACameraWithoutADomeSaysSoAndSendsNothing) {
    Recorder recorder;
    auto container = Play(recorder, {10, 10, 370, 310}, 2);
    std::wstring told;
    Script answer([&] {
        HWND box = FindDialog([](HWND h) { return ::FindWindowExW(h, nullptr, L"Edit", nullptr) == nullptr; });
        if (!box) return false;
        told = Acknowledge(box);
        return true;
    });
    EXPECT_EQ(Call(*container, L"ActivePTZ"), 0);
    EXPECT_EQ(told, L"PTZ is not available or not set up for this camera.");
    Call(*container, L"PTZLeft");
    EXPECT_TRUE(Take(1, 1000).empty());
    EXPECT_EQ(container->Close(), 0u);
}

struct ButtonSearch {
    const wchar_t* text;
    HWND found = nullptr;
};

BOOL CALLBACK MatchButton(HWND h, LPARAM lp) {
    auto& search = *reinterpret_cast<ButtonSearch*>(lp);
    wchar_t name[16] = {};
    ::GetClassNameW(h, name, 16);
    if (std::wstring_view(name) == L"Button" && TextOf(h) == search.text && ::IsWindowVisible(h)) {
        search.found = h;
        return FALSE;
    }
    return TRUE;
}

// The visible button titled `text` among the descendants of `parent`.
HWND FindButton(HWND parent, const wchar_t* text) {
    ButtonSearch search{text};
    ::EnumChildWindows(parent, &MatchButton, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// In the OSD editor's display mode the library's OSD keys come up inside the control once the
// camera plays, after each login; a key's press goes through the library's relays and reaches the
// dome.
TEST_F(PTZProtocolTest, TheOSDModeShowsTheDomesMenuKeysInsideTheControl) {
    Recorder recorder;
    if (!window) window.emplace();
    auto container = EmbedSignedIn(recorder, window->Hwnd(), {10, 10, 650, 490}, *server);
    Call(*container, L"SetCntDeviceType", {4000});
    ASSERT_EQ(Call(*container, L"SetGUIMode", {13, 0, 0}), -1);
    EXPECT_EQ(Call(*container, L"Connect"), -1);
    HWND menu = nullptr;
    ASSERT_TRUE(Pump(10000, [&] { return (menu = FindButton(window->Hwnd(), L"Menu")) != nullptr; })) << "no OSD keys";
    // Pelco-D opens a dome's menu by calling preset 95.
    ::PostMessageW(menu, BM_CLICK, 0, 0);
    EXPECT_EQ(Take(1), std::vector<std::string>{"serial FF 01 00 07 00 5F 67"});

    // A disconnect stops the dome and closes the keys; the next login shows them again.
    EXPECT_EQ(Call(*container, L"Disconnect"), -1);
    EXPECT_EQ(Take(5), std::vector<std::string>(5, kPelcoDStop));
    EXPECT_TRUE(Pump(5000, [&] { return !FindButton(window->Hwnd(), L"Menu"); })) << "the keys stayed";
    EXPECT_EQ(Call(*container, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return (menu = FindButton(window->Hwnd(), L"Menu")) != nullptr; }))
        << "no OSD keys after the new login";
    ::PostMessageW(menu, BM_CLICK, 0, 0);
    EXPECT_EQ(Take(1), std::vector<std::string>{"serial FF 01 00 07 00 5F 67"});
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
