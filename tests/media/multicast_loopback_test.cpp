// The relay and the reception with the real multicast and viewer libraries, on this host only
// (loopback interface, TTL 0): one relay sends the camera's frames and its announcements, the other
// shows them in the multi-viewer of display mode 10, read back from the screen; closing while the
// frames flow is safe.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "media/multicast.h"
#include "media/viewers.h"
#include "pictures.h"
#include "win/library.h"
#include "win/window.h"
#include "support/pump.h"

namespace {

using namespace castrelay;

// A four-character code holds its first letter in the lowest byte, giving 0x47504A4D here.
constexpr DWORD kMotionJpeg = 'M' | ('J' << 8) | ('P' << 16) | (static_cast<DWORD>('G') << 24);
constexpr int kWidth = 320, kHeight = 240;

std::wstring ProgramFolder() {
    return std::wstring(win::FolderOf(win::ModulePath(nullptr)));
}

// Waits while handling window messages. A plain sleep would keep the windows of this thread from
// painting.
void Pump(int milliseconds) {
    test::PumpFor(milliseconds, 10);
}

// Copies at most N - 1 characters and writes no terminator, so the field must be zeroed
// beforehand. Longer text is cut off and the last byte stays zero.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
    std::memcpy(field, text, ::strnlen(text, N - 1));
}

// A port for each of the two groups that nobody else in this run uses.
int Port(int offset) {
    // Each process gets an even number and the one after it: process 8123 gives 40000 + 123 * 2,
    // so 40246 and 40247. The highest port is 55999, and two processes share a pair only if their
    // ids differ by a multiple of 8000.
    return 40000 + static_cast<int>(::GetCurrentProcessId() % 8000) * 2 + offset;
}

MulticastEndpoint Endpoint(const char* group, int port) {
    MulticastEndpoint e{};
    Put(e.group, group);
    e.port = port;
    e.ttl = 0;  // this host only
    // Sender and receiver run on the same host, so the sent packets have to be looped back to it.
    e.loop = 1;
    e.reserved1 = 1;
    Put(e.interfaceAddress, "127.0.0.1");
    return e;
}

struct NullCallback final : viewpane::CViewPaneCallBack {
    BOOL OnQuery(int) noexcept override { return TRUE; }
    BOOL OnNotify(int, int, void*) noexcept override { return TRUE; }
    BOOL OnPtzButton(int, int, void*) noexcept override { return TRUE; }
    BOOL OnMulticastRequest(int, int, int, void*, int, int, int) noexcept override { return TRUE; }
    BOOL OnKeyAction(int, int, void*) noexcept override { return FALSE; }
    BOOL OnSizeNotify(int, int, void*) noexcept override { return TRUE; }
};

// Counts the disconnect notices and reports every post as delivered. The count is atomic so that
// posts may come from any thread.
struct Poster final : core::MessagePoster {
    std::atomic<int> disconnects{0};
    bool Post(ombrix::PrivateMessage m, WPARAM, LPARAM) noexcept override {
        if (m == ombrix::WM_OCX_DISCONNECT_NOTICE) ++disconnects;
        return true;
    }
    void Repaint() noexcept override {}
};

// The test reads pixels from the screen, so this window is topmost and the cursor is moved away
// from it. WS_CLIPCHILDREN keeps its black background from being painted over the viewer's
// windows.
class Parent final : public win::Window {
  public:
    Parent() {
        ::SetCursorPos(1270, 1010);  // away from the window
        Create(L"MulticastTestParent", WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, L"", 0, 0, 400, 300,
               nullptr, nullptr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::SetForegroundWindow(Hwnd());
    }
};

// JPEG coding and scaling shift the colours a little, so each channel may be up to 39 off.
bool Near(COLORREF c, devserver::Rgb e) {
    return std::abs(GetRValue(c) - e.r) < 40 && std::abs(GetGValue(c) - e.g) < 40 && std::abs(GetBValue(c) - e.b) < 40;
}

// Whether the screen shows the camera's colour over the upper part of `window` and its bars along
// the bottom.
bool ShowsCamera(HWND window, int camera) {
    RECT r{};
    ::GetClientRect(window, &r);
    // The device context of the whole screen: the pixels are what is really displayed, including
    // anything that covers the window.
    HDC dc = ::GetDC(nullptr);
    // Takes a point as fractions of the client area, so the check works at whatever size the
    // window has.
    auto at = [&](double fx, double fy) {
        POINT p{static_cast<LONG>(fx * r.right), static_cast<LONG>(fy * r.bottom)};
        ::ClientToScreen(window, &p);
        return ::GetPixel(dc, p.x, p.y);
    };
    bool shows = true;
    for (double fx : {0.1, 0.3, 0.55})
        shows = shows && Near(at(fx, 0.3), devserver::CameraColour(camera));
    // Samples the middle of each bar: with four bars the points would lie at 0.125, 0.375, 0.625
    // and 0.875 of the width. After a first mismatch no more pixels are read, but the device
    // context is still released.
    for (int bar = 0; bar < devserver::kBarCount; ++bar)
        shows = shows && Near(at((bar + 0.5) / devserver::kBarCount, 0.93), devserver::BarColour(bar));
    ::ReleaseDC(nullptr, dc);
    return shows;
}

// One end of the relay with a clock that the test moves by hand. The relay's clock function
// captures this, so a Side must stay where it was built. The image size and the clock come before
// the relay so that they exist before it and outlast it.
struct Side {
    media::ImageSize imageSize;
    DWORD now = 0;
    media::MulticastRelay relay;
    Side(media::MulticastViewer& viewer, core::MessagePoster& poster)
        : relay({.load = [] { return std::make_unique<media::MulticastLoader>(ProgramFolder()); },
                 .viewer = viewer,
                 .poster = poster,
                 .imageSize = imageSize,
                 .ticks = [this] { return now; }}) {}
};

// The multi-viewer of display mode 10 over the real viewer library; no viewer mode object but it.
struct Receiver {
    // The members are built in this order and destroyed in reverse: the library comes first
    // because the viewers use its interface, and the side comes last because its relay refers to
    // the viewers and the poster.
    media::ViewerLibrary library{ProgramFolder()};
    NullCallback callback;
    Poster poster;
    win::Guarded<core::ConnectionSettings> connection;
    std::atomic<bool> closing{false};
    media::ViewState view{closing};
    media::ViewerObjects viewers{{.api = library.Api(),
                                  .callback = callback,
                                  .poster = poster,
                                  .connection = connection,
                                  .view = view,
                                  .camera = [](core::CameraList, int) { return std::optional<media::CameraCaps>(); },
                                  .showCaption = [](bool) {},
                                  .directDrawEnabled = [] { return true; },
                                  .relayToStreamSettings = {}}};
    Side side{viewers, poster};
};

TEST(MulticastLoopback, ASecondRelayShowsTheFirstsCameraInTheMultiViewerAndClosesWhileFramesFlow) {
    MulticastDescriptor descriptor{};
    descriptor.version = kRecordVersion;
    Put(descriptor.text, "lobby");
    descriptor.announce = Endpoint("239.255.42.1", Port(0));
    descriptor.media = Endpoint("239.255.42.2", Port(1));
    MulticastChannelEntry entry{};
    Put(entry.name, "door");
    descriptor.channelCount = 1;
    // Only a pointer is stored, so entry has to live as long as the descriptor is in use.
    descriptor.channels = &entry;

    Parent parent;
    // Held by pointer so that the test can destroy it at a chosen moment, while frames are still
    // being sent.
    auto receiver = std::make_unique<Receiver>();
    receiver->viewers.CreateViewer(parent.Hwnd(), L"");
    // The multi-viewer has to exist before the relay receives anything, since the relay hands its
    // frames to it.
    ASSERT_TRUE(receiver->viewers.SetGUIMode(static_cast<int32_t>(media::DisplayMode::MultiViewer), 0, 0));
    ASSERT_TRUE(receiver->viewers.HasMultiViewer());
    media::MulticastRelay& heard = receiver->side.relay;
    // No descriptor is given here; the two joins below bring it, one for the announcements and one
    // for the video.
    ASSERT_TRUE(heard.EnableMulticastReceive(true, nullptr));
    ASSERT_TRUE(heard.JoinMulticastGroup(&descriptor, static_cast<int>(JoinKind::Announcements), 0));
    ASSERT_TRUE(heard.JoinMulticastGroup(&descriptor, static_cast<int>(JoinKind::Video), 0));

    Poster senderPoster;
    // The sending side shows nothing, so each question and each frame is answered with false.
    struct NoViewer final : media::MulticastViewer {
        bool ViewerModeOn() noexcept override { return false; }
        bool HasMultiViewer() noexcept override { return false; }
        bool MultiViewerInfo(int, int, int, const void*, const char*) noexcept override { return false; }
        bool MultiViewerFrame(int, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*, int, const char*, int,
                              int) noexcept override {
            return false;
        }
    } noViewer;
    auto sender = std::make_unique<Side>(noViewer, senderPoster);
    ASSERT_TRUE(sender->relay.EnableMulticastSend(true, &descriptor));
    // The picture size and the codec are set before the client thread starts sending.
    sender->imageSize.Update({kWidth, kHeight});
    sender->relay.SetCompressedCodec(kMotionJpeg);

    const std::vector<std::uint8_t> rgb = devserver::TestPicture(0, 0, kWidth, kHeight);
    const wire::Bytes jpeg = devserver::EncodeJpeg(rgb.data(), kWidth, kHeight, 80);
    BITMAPINFO format{};
    // For compressed frames the header carries the codec and the length of this JPEG, not the size
    // of the decoded picture.
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, kMotionJpeg, static_cast<DWORD>(jpeg.size())};
    SYSTEMTIME time{};
    ::GetLocalTime(&time);

    std::atomic<bool> flowing{true};
    std::atomic<int> sent{0};
    // The thread uses the test's locals by reference, so they must all live until the join.
    std::thread client([&] {  // the client library's thread
        while (flowing) {
            sender->relay.MulticastSendVideo(0, static_cast<int>(jpeg.size()), TRUE, &format, jpeg.data(), time);
            ++sent;
            ::Sleep(20);
        }
    });
    HWND grid = ::GetWindow(parent.Hwnd(), GW_CHILD);
    bool shown = false;
    // Tries for about five seconds at most and stops as soon as the picture is seen.
    for (int i = 0; i < 50 && !shown; ++i) {
        // Moves the clock on by just over a second, so each keep-alive call finds more than 1000
        // ticks gone without any real waiting.
        sender->now += 1001;
        sender->relay.MulticastKeepAlive();
        Pump(100);
        // The grid is the visible child of the parent: the hidden viewer's window lies below it.
        for (HWND w = ::GetWindow(parent.Hwnd(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
            if (::IsWindowVisible(w)) grid = w;
        shown = grid && ShowsCamera(grid, 0);
    }
    EXPECT_TRUE(shown) << "the multi-viewer did not show the relayed camera after " << sent << " frames";
    // The variable holds a pause in milliseconds that keeps the picture on the screen; text that
    // is not a number counts as 0.
    if (const char* shot = std::getenv("OMBRIX_SCREENSHOT_PAUSE")) Pump(std::atoi(shot));

    // The receiving side closes as the control's teardown does, while frames keep coming; then the
    // sender, with its client thread still sending.
    receiver->viewers.ResetMode();
    receiver->viewers.Destroy();
    receiver->side.relay.ShutdownMulticast();
    // Gives messages still in the queue a chance to be handled before the receiver's objects go.
    Pump(100);
    receiver.reset();
    // The relay is shut down while the client thread still calls it, which is the case under test.
    // The Side itself may go only after the join, because the thread reaches the relay through
    // sender.
    sender->relay.ShutdownMulticast();
    flowing = false;
    client.join();
    sender.reset();
    // Shutting down on purpose must not be reported as a lost connection.
    EXPECT_EQ(senderPoster.disconnects, 0);
}

}  // namespace
