// The control against the development server, driven through IDispatch as a page drives it:
// connecting, the events and their order and thread, the camera's own picture on the screen through
// a camera and a resolution switch, refusals, the guest limit, server and device mode with the
// probe, a server that is killed and restarted, and closing at awkward moments.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "libs/avi/avi_file_reader.h"
#include "page_fixture.h"
#include "pictures.h"
#include "support/canvas.h"
#include "support/unix_program.h"

namespace systemtest {

namespace {

// The control's natural size: its default layout fills it.
constexpr RECT kArea{10, 10, 370, 310};

std::string Describe(const Recorder& recorder) {
    std::string out;
    for (const auto& h : recorder.heard)
        out += std::string(h.text.begin(), h.text.end()) + " ";
    return out;
}

// What the video window shows, read back from its device context as the screen has it.
class Screen {
  public:
    explicit Screen(HWND video) {
        RECT client{};
        ::GetClientRect(video, &client);
        width_ = client.right;
        height_ = client.bottom;
        if (width_ <= 0 || height_ <= 0) return;
        canvas_ = std::make_unique<test::Canvas>(width_, height_);
        HDC dc = ::GetDC(video);
        ::BitBlt(canvas_->Dc(), 0, 0, width_, height_, dc, 0, 0, SRCCOPY);
        ::ReleaseDC(video, dc);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Whether the pixel at the fractions (fx, fy) of the window is `expected`, allowing for the
    // JPEG's loss.
    bool Shows(double fx, double fy, devserver::Rgb expected) const {
        if (!canvas_) return false;
        const COLORREF c = canvas_->Pixel(static_cast<int>(fx * width_), static_cast<int>(fy * height_));
        return std::abs(GetRValue(c) - expected.r) < 40 && std::abs(GetGValue(c) - expected.g) < 40 &&
               std::abs(GetBValue(c) - expected.b) < 40;
    }

    // Whether the window shows `camera`'s test picture the right way up over the whole of it: its
    // colour over the upper left, clear of the moving block and the number, and the bars along the
    // bottom, each where it belongs.
    bool ShowsCamera(int camera) const {
        for (double fx : {0.05, 0.3, 0.55, 0.75})
            for (double fy : {0.06, 0.2, 0.3})
                if (!Shows(fx, fy, devserver::CameraColour(camera))) return false;
        for (int bar = 0; bar < devserver::kBarCount; ++bar)
            if (!Shows((bar + 0.5) / devserver::kBarCount, 0.95, devserver::BarColour(bar))) return false;
        return true;
    }

  private:
    int width_ = 0, height_ = 0;
    std::unique_ptr<test::Canvas> canvas_;
};

enum class Info { Set, Get };

// SetInfo (code, 0, camera, "", block) or GetInfo (code, 0, "", block), as a host in the control's
// process calls them with its block's address in the VARIANT; the result as "VT:value".
std::wstring CallInfo(host::ControlContainer& c, Info method, int32_t code, int32_t camera, const void* block) {
    std::vector<win::Variant> held(method == Info::Set ? 5 : 4);
    auto i4 = [](win::Variant& v, int32_t value) {
        V_VT(v.Get()) = VT_I4;
        V_I4(v.Get()) = value;
    };
    size_t at = 0;
    i4(held[at++], code);
    i4(held[at++], 0);
    if (method == Info::Set) i4(held[at++], camera);
    V_VT(held[at].Get()) = VT_BSTR;
    V_BSTR(held[at++].Get()) = ::SysAllocString(L"");
    i4(held[at], static_cast<int32_t>(reinterpret_cast<uintptr_t>(block)));
    std::vector<VARIANT> args;
    for (const win::Variant& v : held)
        args.push_back(*v.Get());
    win::Variant result;
    if (FAILED(c.Invoke(method == Info::Set ? L"SetInfo" : L"GetInfo", DISPATCH_METHOD, args, result.Get())))
        return L"failed";
    switch (V_VT(result.Get())) {
        case VT_EMPTY:
            return L"EMPTY";
        case VT_BOOL:
            return L"BOOL:" + std::to_wstring(V_BOOL(result.Get()));
        default:
            return L"VT" + std::to_wstring(V_VT(result.Get()));
    }
}

class LiveViewTest : public PageTest {
  protected:
    // Embeds a control set up for `server`, without a login dialog. The window to embed it in is
    // made the first time, after the test has started its server: a server started before any
    // window exists serves as well.
    std::unique_ptr<host::ControlContainer> Embed(const devserver::DevServer& server, Recorder& recorder,
                                                  const wchar_t* password = L"s3cret") {
        if (!window) window.emplace();
        return EmbedSignedIn(recorder, window->Hwnd(), kArea, server, password);
    }

    static HWND VideoWindow(host::ControlContainer& c) {
        return ::FindWindowExW(c.ControlWindow(), nullptr, L"OmbrixVideoWindow", nullptr);
    }
    // Waits until the video window shows `camera`'s picture.
    static bool WaitForCamera(host::ControlContainer& c, int camera, DWORD timeoutMs = 10000) {
        return Pump(timeoutMs, [&] { return Screen(VideoWindow(c)).ShowsCamera(camera); });
    }
    static bool HeardImageSize(const Recorder& recorder, int width, int height) {
        const std::wstring size =
            L"v82CurrentImageSize(iWidth=" + std::to_wstring(width) + L", iHeight=" + std::to_wstring(height) + L",";
        for (const Heard& h : recorder.heard)
            if (h.text.starts_with(size)) return true;
        return false;
    }

    std::optional<TestWindow> window;
};

TEST_F(LiveViewTest, ConnectLogsInAndPlaysWithEveryEventOnTheUserInterfaceThread) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    EXPECT_EQ(Call(*container, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";

    // In the order the stream came up, each from the control's own thread.
    std::vector<std::wstring> order;
    for (const std::wstring& name : recorder.Names())
        if (name == L"OnLoginOK" || name == L"OnConnect" || name == L"OnPlay") order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"OnLoginOK", L"OnConnect", L"OnPlay"}));
    for (const Heard& h : recorder.heard)
        EXPECT_EQ(h.thread, ::GetCurrentThreadId()) << h.name;

    EXPECT_EQ(Call(*container, L"IsLogin"), -1);
    EXPECT_EQ(Call(*container, L"IsPlay"), -1);
    EXPECT_EQ(Call(*container, L"GetCamCount"), 0xF);  // four valid cameras, as bits
    std::wstring name;
    Call(*container, L"GetCamName", {0}, &name);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(Call(*container, L"GetSVRType"), -1);  // a recorder: server mode

    Call(*container, L"Disconnect");
    EXPECT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnDisconnect"); }));
    EXPECT_EQ(Call(*container, L"IsPlay"), 0);
    std::wstring after;
    Call(*container, L"GetCamName", {0}, &after);
    EXPECT_TRUE(after.empty());  // the server's record is gone with the stream
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(LiveViewTest, TheCameraAskedForIsOnTheScreenAndASwitchShowsTheOther) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << Describe(recorder);
    EXPECT_TRUE(WaitForCamera(*container, 0)) << "camera 1's picture is not on the screen";
    EXPECT_FALSE(Screen(VideoWindow(*container)).ShowsCamera(2));

    EXPECT_EQ(Call(*container, L"ChangeCamX", {2}), -1);
    EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnChangeCamOK"); })) << Describe(recorder);
    EXPECT_TRUE(WaitForCamera(*container, 2)) << "the switch did not bring camera 3's picture";
    EXPECT_FALSE(Screen(VideoWindow(*container)).ShowsCamera(0));
    EXPECT_EQ(container->Close(), 0u);
}

// The server's own change of size, then one the page asks for: each ends in the event with the
// new size, and with the control laying itself out for it, in a picture of that size.
TEST_F(LiveViewTest, AResolutionSwitchEndsInTheNewImageSizeAndAPictureOfThatSize) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    ::SetWindowPos(window->Hwnd(), nullptr, 0, 0, 900, 720, SWP_NOMOVE | SWP_NOZORDER);  // room for 720 x 480
    EXPECT_EQ(Call(*container, L"EnableAutoScreenSize", {1}), -1);
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return HeardImageSize(recorder, 320, 240); })) << Describe(recorder);
    EXPECT_TRUE(WaitForCamera(*container, 0));

    struct Step {
        const char* how;
        int width, height;
    };
    for (const Step step : {Step{"server", 640, 480}, Step{"page", 720, 480}}) {
        SCOPED_TRACE(step.how);
        if (step.how == std::string("server"))
            server->Apply(devserver::Incident{devserver::ResizeIncident{{step.width, step.height}}});
        else
            EXPECT_EQ(Call(*container, L"SetReceiveResolution", {step.width, step.height, 0, 8330, 0}), -1);
        ASSERT_TRUE(Pump(10000, [&] { return HeardImageSize(recorder, step.width, step.height); }))
            << Describe(recorder);
        EXPECT_EQ(Call(*container, L"GetCurrentImageWidth"), step.width);
        EXPECT_EQ(Call(*container, L"GetCurrentImageHeight"), step.height);
        EXPECT_TRUE(Pump(5000,
                         [&] {
                             const Screen screen(VideoWindow(*container));
                             return screen.Width() == step.width && screen.Height() == step.height &&
                                    screen.ShowsCamera(0);
                         }))
            << "the video window is " << Screen(VideoWindow(*container)).Width() << " x "
            << Screen(VideoWindow(*container)).Height();
    }
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(LiveViewTest, AWrongPasswordEndsInLoginFail) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder, L"wrong");
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnLoginFail"); }));
    std::vector<std::wstring> names = recorder.Names();
    auto extra = std::find(names.begin(), names.end(), L"v82ExtraEvent");
    auto fail = std::find(names.begin(), names.end(), L"OnLoginFail");
    EXPECT_LT(extra, fail);  // the extra event comes first
    EXPECT_FALSE(recorder.Has(L"OnConnect"));
    EXPECT_EQ(Call(*container, L"IsLogin"), 0);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(LiveViewTest, ASecondViewerBeyondTheLimitHearsTooManyUsers) {
    devserver::Options options;
    options.maxUsers = 1;
    auto server = StartServer(options);
    Recorder first, second;
    auto a = Embed(*server, first);
    Call(*a, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return first.Has(L"OnPlay"); }));
    auto b = Embed(*server, second);
    Call(*b, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return second.Has(L"TooManyUsers"); }));
    for (const Heard& h : second.heard) {
        if (h.name == L"TooManyUsers") {
            EXPECT_EQ(h.text, L"TooManyUsers(MaxUser=1)");
        }
    }
    EXPECT_FALSE(second.Has(L"OnConnect"));
    EXPECT_EQ(b->Close(), 0u);
    EXPECT_EQ(a->Close(), 0u);
}

TEST_F(LiveViewTest, AGuestCountsDownAndIsTimedOut) {
    devserver::Options options;
    options.guestLimit = 2;
    auto server = StartServer(options);
    Recorder recorder;
    auto container = Embed(*server, recorder);
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnLoginOK"); }));
    EXPECT_TRUE(Pump(12000, [&] { return recorder.Has(L"OnGuestTimeOut"); })) << Describe(recorder);
    std::vector<std::wstring> counts;
    for (const Heard& h : recorder.heard)
        if (h.name == L"CountDown") counts.push_back(h.text);
    EXPECT_EQ(counts, (std::vector<std::wstring>{L"CountDown(time=2)", L"CountDown(time=1)", L"CountDown(time=0)",
                                                 L"CountDown(time=-1)", L"CountDown(time=-2)", L"CountDown(time=-3)"}));
    EXPECT_TRUE(recorder.Has(L"OnDisconnect"));
    EXPECT_EQ(Call(*container, L"IsPlay"), 0);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(LiveViewTest, TheProbeTellsADeviceFromARecorder) {
    for (bool device : {true, false}) {
        devserver::Options options;
        options.deviceMode = device;
        options.deviceId = 4001;
        auto server = StartServer(options);
        Recorder recorder;
        auto container = Embed(*server, recorder);
        Put(*container, L"SvrType", int32_t{6000});
        Call(*container, L"Connect");
        ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << device;
        // The probe's answer comes before anything of the connection it leads to.
        const std::vector<std::wstring> names = recorder.Names();
        const auto svrType = std::find(names.begin(), names.end(), L"SvrType");
        ASSERT_NE(svrType, names.end());
        EXPECT_LT(svrType, std::find(names.begin(), names.end(), L"OnConnect"));
        EXPECT_EQ(recorder.heard[static_cast<size_t>(svrType - names.begin())].text,
                  device ? L"SvrType(Type=1, Version=8300, DeviceID=4001, Reserve=0)"
                         : L"SvrType(Type=0, Version=8300, DeviceID=0, Reserve=0)");
        EXPECT_EQ(Call(*container, L"GetSVRType"), device ? 0 : -1);
        EXPECT_EQ(container->Close(), 0u);
    }
}

TEST_F(LiveViewTest, DeviceModeIsSetByThePage) {
    devserver::Options options;
    options.deviceMode = true;
    auto server = StartServer(options);
    Recorder recorder;
    auto container = Embed(*server, recorder);
    EXPECT_EQ(Call(*container, L"SetCntDeviceType", {4000}), 0);  // no link yet: no command answered
    EXPECT_EQ(Call(*container, L"GetSVRType"), 1);
    EXPECT_EQ(Call(*container, L"SetCntDeviceType", {2}), 0);
    EXPECT_EQ(Call(*container, L"GetSVRType"), 1);
    Call(*container, L"Connect");
    EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));
    EXPECT_EQ(container->Close(), 0u);
}

// A host's blocks reach the server whole through SetInfo, GetInfo fills the caller's buffer with
// what the server keeps (and never more than the block), and what the server refuses, or the
// library cannot carry, is reported as failure.
TEST_F(LiveViewTest, CommandBlocksReachTheServerAndComeBackIntoTheCallersBuffer) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";

    // A page's own blocks: a count word, then the bytes.
    struct PageBlock {
        uint32_t count;
        uint8_t bytes[16];
    };
    uint32_t volume = 77, volumeRead = 0xEEEEEEEE;
    uint8_t image[6] = {1, 10, 20, 30, 40, 0}, imageRead[7] = {1, 0, 0, 0, 0, 0, 0xEE};
    uint8_t noSuchCamera[6] = {9, 10, 20, 30, 40, 0};
    PageBlock sent{16, {1, 2, 3}}, query{8, {}}, tooLong{0x10000, {}};
    std::fill(std::begin(query.bytes), std::end(query.bytes), uint8_t{0xEE});
    struct Case {
        Info method;
        int32_t code, camera;
        const void* block;
        const wchar_t* result;
    };
    const Case cases[] = {
        {Info::Set, 98, 0, &volume, L"EMPTY"},        // speaker volume ...
        {Info::Get, 99, 0, &volumeRead, L"EMPTY"},    // ... read back
        {Info::Set, 17, 0, image, L"BOOL:1"},         // camera image of camera 1 ...
        {Info::Get, 12, 0, imageRead, L"EMPTY"},      // ... read back
        {Info::Set, 56, 0, &sent, L"BOOL:-1"},        // a page's block, passed through
        {Info::Get, 121, 0, &query, L"BOOL:-1"},      // a page's query: zeros, nothing kept for it
        {Info::Set, 201, 2, nullptr, L"BOOL:1"},      // the camera switch block
        {Info::Set, 201, 9, nullptr, L"BOOL:0"},      // refused: a camera the server has not
        {Info::Set, 17, 0, noSuchCamera, L"BOOL:0"},  // refused likewise
        {Info::Set, 56, 0, &tooLong, L"BOOL:0"},      // beyond any block: not sent
        {Info::Set, 78, 0, &volume, L"BOOL:0"},       // a block of no known size: not sent
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallInfo(*container, c.method, c.code, c.camera, c.block), c.result)
            << (c.method == Info::Set ? "SetInfo " : "GetInfo ") << c.code << " camera " << c.camera;

    EXPECT_EQ(volumeRead, 77u);
    EXPECT_EQ(std::vector<uint8_t>(imageRead, imageRead + 7), (std::vector<uint8_t>{1, 10, 20, 30, 40, 0, 0xEE}));
    EXPECT_EQ(query.count, 8u);
    EXPECT_EQ(query.bytes[7], 0);
    EXPECT_EQ(query.bytes[8], 0xEE) << "written beyond the room the caller gave";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(LiveViewTest, AKilledAndRestartedServerIsPickedUpAgain) {
    auto server = StartServer();
    const uint16_t command = server->CommandPort(), data = server->DataPort(), audio = server->AudioPort();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    Put(*container, L"RetryInterval", int32_t{20});
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));

    server.reset();  // killed
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnServerClose"); }));
    devserver::Options options;
    options.commandPort = command;
    options.dataPort = data;
    options.audioPort = audio;
    server = StartServer(options);

    recorder.heard.clear();
    EXPECT_TRUE(Pump(40000, [&] { return recorder.Has(L"OnPlay"); })) << "not picked up again";
    EXPECT_EQ(Call(*container, L"IsPlay"), -1);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(LiveViewTest, ClosingWhileConnectingToASilentServerIsQuick) {
    auto server = StartServer();
    server->Apply(devserver::Incident{devserver::StallIncident{true}});
    Recorder recorder;
    auto container = Embed(*server, recorder);
    Call(*container, L"Connect");
    Pump(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(container->Close(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(LiveViewTest, ClosingWhileTheServerHasGoneSilentIsQuick) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    Call(*container, L"Connect");
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));
    server->Apply(devserver::Incident{devserver::StallIncident{true}});
    Pump(500);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(container->Close(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(LiveViewTest, AHandlerMayReleaseTheControlFromInsideOnConnect) {
    auto server = StartServer();
    Recorder recorder;
    auto container = Embed(*server, recorder);
    HWND hwnd = container->ControlWindow();
    recorder.onEvent = [&](const host::EventCall& call) {
        if (call.Name() == L"OnConnect" && container) container.reset();
    };
    Call(*container, L"Connect");
    EXPECT_TRUE(Pump(10000, [&] { return !container; })) << "no OnConnect";
    Pump(500);  // what the library and the link still post meets a window that is gone
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_FALSE(recorder.Has(L"OnPlay"));
}

// Listening and talk-back: a development server that records what it prints.
class AudioLiveTest : public LiveViewTest {
  protected:
    void StartAudioServer() {
        devserver::Options options;
        options.commandPort = options.dataPort = options.audioPort = 0;
        options.user = kServerUser;
        options.password = kServerPassword;
        server = std::make_unique<devserver::DevServer>(options, [this](const std::string& line) {
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
        ASSERT_EQ(server->Start(), 0);
    }
    // Embedded, listening on the server's audio port, and playing `camera` (0-based).
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, int camera = 0) {
        auto container = Embed(*server, recorder);
        Put(*container, L"AudioDataPort", int32_t{server->AudioPort()});
        Put(*container, L"DefaultCam", int32_t{camera + 1});
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << Describe(recorder);
        EXPECT_EQ(Call(*container, L"GetCurCam"), camera);
        return container;
    }
    // The rate method's figure once a window has closed (the first call starts it).
    static float Figure(host::ControlContainer& c, const wchar_t* method, DWORD timeoutMs = 8000) {
        float figure = 0.0f;
        Pump(timeoutMs, [&] {
            win::Variant result;
            std::vector<VARIANT> args(1);
            V_VT(&args[0]) = VT_I4;
            V_I4(&args[0]) = 0;
            if (FAILED(c.Invoke(method, DISPATCH_METHOD, args, result.Get())) || V_VT(result.Get()) != VT_R4)
                return false;
            figure = V_R4(result.Get());
            return figure > 0.0f;
        });
        return figure;
    }
    std::vector<uint64_t> TalkBackLines() {
        std::lock_guard lock(linesLock);
        std::vector<uint64_t> counts;
        for (const std::string& line : lines)
            if (line.rfind("talk-back ", 0) == 0) counts.push_back(std::stoull(line.substr(10)));
        return counts;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(AudioLiveTest, ListeningBringsTheTonesBytesAndLevelsAndStopEndsIt) {
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder);
    EXPECT_EQ(Call(*container, L"StartAudio"), -1);
    EXPECT_EQ(Call(*container, L"IsAudioPlay"), -1);
    EXPECT_EQ(Call(*container, L"StartAudio"), 0);  // already listening

    // 8 kHz of 16-bit samples: 16000 bytes a second.
    const float figure = Figure(*container, L"GetAudioDataRateX");
    EXPECT_GT(figure, 12000.0f);
    EXPECT_LT(figure, 20000.0f);
    // The level buffer holds the tone: samples far from silence.
    std::array<int16_t, 140> level{};
    EXPECT_TRUE(Pump(3000, [&] {
        CallInfo(*container, Info::Set, 223, 0, level.data());
        return std::any_of(level.begin(), level.end(), [](int16_t s) { return s > 1000 || s < -1000; });
    }));

    EXPECT_EQ(Call(*container, L"StopAudio"), -1);
    EXPECT_EQ(Call(*container, L"IsAudioPlay"), 0);
    EXPECT_EQ(Call(*container, L"GetAudioDataRateX", {0}), 0);
    EXPECT_EQ(Call(*container, L"StopAudio"), 0);
    EXPECT_FALSE(recorder.Has(L"OnAudioError")) << Describe(recorder);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(AudioLiveTest, TalkBackIsCountedByTheServerAndEndsWithTheDisconnect) {
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_EQ(Call(*container, L"StartMicrophone"), -1);
    EXPECT_EQ(Call(*container, L"IsMicPlay"), -1);
    EXPECT_GT(Figure(*container, L"GetMicDataRateX"), 0.0f);
    // Listening too, for the disconnect to end both.
    EXPECT_EQ(Call(*container, L"StartAudio"), -1);

    Call(*container, L"Disconnect");
    EXPECT_EQ(Call(*container, L"IsMicPlay"), 0);
    EXPECT_EQ(Call(*container, L"IsAudioPlay"), 0);
    ASSERT_TRUE(Pump(5000, [&] { return !TalkBackLines().empty(); })) << "the server counted no talk-back";
    EXPECT_GT(TalkBackLines().front(), 0u);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(AudioLiveTest, ACameraWithoutAudioStartsNeitherDirection) {
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder, devserver::kSilentCamera);
    EXPECT_EQ(Call(*container, L"StartAudio"), 0);
    EXPECT_EQ(Call(*container, L"StartMicrophone"), 0);
    EXPECT_EQ(Call(*container, L"StopAudio"), 0);
    EXPECT_EQ(Call(*container, L"StopMicrophone"), -1);
    EXPECT_EQ(Call(*container, L"IsAudioPlay"), 0);
    EXPECT_EQ(Call(*container, L"IsMicPlay"), 0);
    Pump(500);
    EXPECT_FALSE(recorder.Has(L"OnAudioError"));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(AudioLiveTest, AnAudioPortThatDoesNotAnswerEndsListeningWithOnAudioError) {
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder);
    // A port of this machine that nothing listens on.
    Put(*container, L"AudioDataPort", int32_t{1});
    EXPECT_EQ(Call(*container, L"StartAudio"), -1);
    ASSERT_TRUE(Pump(10000, [&] {
        for (const Heard& h : recorder.heard)
            if (h.text.starts_with(L"OnAudioError(Type=0")) return true;
        return false;
    })) << Describe(recorder);
    EXPECT_EQ(Call(*container, L"IsAudioPlay"), 0);
    EXPECT_EQ(container->Close(), 0u);
}

// Local recording: SaveFileX, a few seconds of the stream, StopFileSaveX, and players we did not
// write decode every frame, with the tone's track while listening; a disconnect while recording
// ends only the recording.
struct Probe {
    bool decoded = false;
    int frames = 0;
    std::string audio;  // the audio track's codec, empty without one
    double seconds = 0.0;
    std::string errors;
};
Probe ProbeRecording(const std::wstring& path) {
    Probe probe;
    const std::string file = test::UnixPath(path).value_or("");
    if (auto r = test::RunUnixProgram("/usr/bin/ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-f", "null", "-"})) {
        probe.decoded = r->status == 0 && r->output.empty();
        probe.errors = r->output;
    }
    if (auto r = test::RunUnixProgram("/usr/bin/ffprobe",
                                      {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                       "stream=nb_read_frames", "-of", "csv=p=0", file}))
        probe.frames = std::atoi(r->output.c_str());
    if (auto r = test::RunUnixProgram("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries",
                                                           "stream=codec_name", "-of", "csv=p=0", file}))
        probe.audio = r->output.substr(0, r->output.find_first_of("\r\n"));
    if (auto r = test::RunUnixProgram("/usr/bin/ffprobe",
                                      {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}))
        probe.seconds = std::atof(r->output.c_str());
    return probe;
}

TEST_F(AudioLiveTest, RecordingsAreDecodedByOtherPlayersWithTheToneWhileListening) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is a Unix program";
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring stem = std::wstring(temp) + L"ombrix-recording-" + std::to_wstring(::GetCurrentProcessId());

    for (const bool listening : {true, false}) {
        if (listening) {
            ASSERT_EQ(Call(*container, L"StartAudio"), -1);
        }
        const std::wstring path = stem + (listening ? L"-tone.avi" : L"-quiet.avi");
        ::DeleteFileW(path.c_str());
        std::optional<DWORD> opened;
        recorder.onEvent = [&](const host::EventCall& call) {
            if (call.Name() == L"DataCallback" && call.Text().find(L"=3,") != std::wstring::npos && !opened)
                opened = ::GetTickCount();
        };
        win::Variant name;
        V_VT(name.Get()) = VT_BSTR;
        V_BSTR(name.Get()) = ::SysAllocString(path.c_str());
        win::Variant result;
        std::vector<VARIANT> args{*name.Get()};
        ASSERT_HRESULT_SUCCEEDED(container->Invoke(L"SaveFileX", DISPATCH_METHOD, args, result.Get()));
        ASSERT_EQ(V_BOOL(result.Get()), VARIANT_TRUE);
        EXPECT_EQ(Call(*container, L"IsFileSave"), -1);
        ASSERT_TRUE(Pump(5000, [&] { return opened.has_value(); })) << Describe(recorder);
        Pump(3000);
        // The second recording ends with a disconnect, which ends only the recording.
        EXPECT_EQ(Call(*container, listening ? L"StopFileSaveX" : L"Disconnect"), -1);
        const double recorded = (::GetTickCount() - *opened) / 1000.0;
        recorder.onEvent = nullptr;
        EXPECT_EQ(Call(*container, L"IsFileSave"), 0);
        EXPECT_EQ(Call(*container, L"StopFileSaveX"), 0);
        Pump(300);
        EXPECT_EQ(Call(*container, L"IsPlay"), -1) << "still connected";
        EXPECT_NE(Describe(recorder).find("DataCallback(DataType=4"), std::string::npos) << Describe(recorder);

        // Every frame the file holds is decoded, and it lasts as long as it was recorded.
        const Probe probe = ProbeRecording(path);
        EXPECT_TRUE(probe.decoded) << probe.errors;
        const auto file = avitest::ReadAvi(path);
        ASSERT_TRUE(file);
        EXPECT_GT(file->videoFrames, 10u);
        EXPECT_EQ(probe.frames, static_cast<int>(file->videoFrames));
        EXPECT_EQ(probe.audio, listening ? "pcm_s16le" : "");
        EXPECT_NEAR(probe.seconds, recorded, recorded * 0.05);
        if (listening) {
            EXPECT_EQ(Call(*container, L"StopAudio"), -1);
        }
        ::DeleteFileW(path.c_str());
    }
    EXPECT_EQ(container->Close(), 0u);
}

// The server changes the picture's size in mid-recording: the recording goes on in a numbered
// sibling, and both files play, the first at the old size and the second at the new one, with the
// tone's track, together as long as the recording.
TEST_F(AudioLiveTest, ASizeChangeInMidRecordingLeavesTwoPlayableFiles) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is a Unix program";
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_EQ(Call(*container, L"StartAudio"), -1);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring stem =
        std::wstring(temp) + L"ombrix-recording-resized-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring paths[] = {stem + L".avi", stem + L"_2.avi"};
    for (const std::wstring& path : paths)
        ::DeleteFileW(path.c_str());
    std::optional<DWORD> opened;
    recorder.onEvent = [&](const host::EventCall& call) {
        if (call.Name() == L"DataCallback" && call.Text().find(L"=3,") != std::wstring::npos && !opened)
            opened = ::GetTickCount();
    };
    win::Variant name;
    V_VT(name.Get()) = VT_BSTR;
    V_BSTR(name.Get()) = ::SysAllocString(paths[0].c_str());
    EXPECT_EQ(CallWith(*container, L"SaveFileX", {*name.Get()}), -1);
    ASSERT_TRUE(Pump(5000, [&] { return opened.has_value(); })) << Describe(recorder);
    Pump(2000);
    server->Apply(devserver::Incident{devserver::ResizeIncident{{640, 480}}});
    ASSERT_TRUE(Pump(10000, [&] { return HeardImageSize(recorder, 640, 480); })) << Describe(recorder);
    Pump(2000);
    EXPECT_EQ(Call(*container, L"StopFileSaveX"), -1);
    const double recorded = (::GetTickCount() - *opened) / 1000.0;
    recorder.onEvent = nullptr;

    const std::uint32_t widths[] = {320, 640};
    double seconds = 0.0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto file = avitest::ReadAvi(paths[i]);
        ASSERT_TRUE(file) << "no second file";
        EXPECT_EQ(file->width, widths[i]);
        const Probe probe = ProbeRecording(paths[i]);
        EXPECT_TRUE(probe.decoded) << probe.errors;
        EXPECT_GT(file->videoFrames, 5u);
        EXPECT_EQ(probe.frames, static_cast<int>(file->videoFrames));
        EXPECT_EQ(probe.audio, "pcm_s16le");
        seconds += probe.seconds;
    }
    EXPECT_NEAR(seconds, recorded, recorded * 0.05);
    for (const std::wstring& path : paths)
        ::DeleteFileW(path.c_str());
    EXPECT_EQ(Call(*container, L"StopAudio"), -1);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(AudioLiveTest, ClosingTheControlFinishesAnOpenRecording) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is a Unix program";
    StartAudioServer();
    Recorder recorder;
    auto container = Play(recorder);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring path =
        std::wstring(temp) + L"ombrix-recording-closed-" + std::to_wstring(::GetCurrentProcessId()) + L".avi";
    ::DeleteFileW(path.c_str());
    win::Variant name;
    V_VT(name.Get()) = VT_BSTR;
    V_BSTR(name.Get()) = ::SysAllocString(path.c_str());
    std::vector<VARIANT> args{*name.Get()};
    win::Variant result;
    ASSERT_HRESULT_SUCCEEDED(container->Invoke(L"SaveFileX", DISPATCH_METHOD, args, result.Get()));
    ASSERT_EQ(V_BOOL(result.Get()), VARIANT_TRUE);
    Pump(2000);
    EXPECT_EQ(container->Close(), 0u);
    container.reset();

    const Probe probe = ProbeRecording(path);
    EXPECT_TRUE(probe.decoded) << probe.errors;
    EXPECT_GT(probe.frames, 5);
    ::DeleteFileW(path.c_str());
}

}  // namespace

}  // namespace systemtest
