// ombrix-bench: the picture path measured, at 720 × 480.
//
// 1. CPU per frame from the frame callback to the screen: a producer thread queues each frame as
//    the callback does and wakes a presenting thread, which draws it as the status-notice thread
//    does (video window, border, status line and caption label included). The same frames are also
//    drawn bare: one copy and one DrawDibDraw; and handed to the viewer library in display mode 1
//    (ViewPane.dll from the install folder: the frame stored, the window with its toolbar and
//    status line painted). Rounds of the three alternate, and the ratios of their CPU times to the
//    own display's are printed.
// 2. Fed twice what it can draw: the producer queues frames at twice the rate the path reached,
//    for a while; every second the age of the frame on screen and the process's memory are
//    printed, with their spread at the end.
//
// 3. A JPEG snapshot of a frame, conversion and file included, against bare libjpeg compressing the
//    same YCbCr rows into a file; rounds of the two alternate, and the ratio of their times is printed.
//
// 4. With --look N: no measuring; the video window shows a test picture with its status line and
//    camera tip for N seconds, then full screen for N seconds, for a look at both.
//
//   ombrix-bench [--frames N] [--rounds N] [--seconds N] [--snapshots N] [--only picture|snapshot] [--look N]
#include <windows.h>
#include <psapi.h>
#include <vfw.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/color_static.h"
#include "core/status_line.h"
#include "media/frame_queue.h"
#include "media/full_screen.h"
#include "media/presenter.h"
#include "media/site.h"
#include "media/video_window.h"
#include "media/viewer_library.h"
#include "media/viewers.h"
#include "snapshot.h"
#include "targets.h"
#include "win/library.h"
#include "measure.h"

namespace {

using bench::Argument;
using bench::Now;
using bench::ProcessCpu;
using bench::Seconds;

constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kDistinctFrames = 16;

double PrivateMegabytes() {
    PROCESS_MEMORY_COUNTERS m{sizeof m};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &m, sizeof m);
    return static_cast<double>(m.PagefileUsage) / (1 << 20);
}

// Moving colourful pictures, as the decoder delivers them (tight BGR rows, bottom-up).
std::vector<std::vector<std::uint8_t>> MakeFrames() {
    std::vector<std::vector<std::uint8_t>> frames(kDistinctFrames);
    for (int f = 0; f < kDistinctFrames; ++f) {
        auto& p = frames[f];
        p.resize(static_cast<size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* px = &p[(static_cast<size_t>(y) * kWidth + x) * 3];
                px[0] = static_cast<std::uint8_t>(x + f * 8);
                px[1] = static_cast<std::uint8_t>(y + f * 4);
                px[2] = static_cast<std::uint8_t>((x ^ y) + f * 16);
            }
    }
    return frames;
}

// The site as the control gives it: the status line follows every frame.
class BenchSite final : public media::MediaSite {
  public:
    BenchSite(HWND window, core::StatusStore& status) : window_(window), status_(status) {
        texts_ = core::CacheStatusTexts([](std::wstring_view) { return std::wstring(L"LIVE"); });
    }
    std::atomic<double> lastFrameAge{0};

    HWND ControlWindow() noexcept override { return window_; }
    core::DeviceMode DeviceMode() noexcept override { return core::DeviceMode::Server; }
    std::optional<core::DeviceMode> TryDeviceMode() noexcept override { return core::DeviceMode::Server; }
    bool IsPlaying() noexcept override { return true; }
    bool IsLoggedIn() noexcept override { return true; }
    bool FixSize() noexcept override { return false; }
    SIZE FixedSize() noexcept override { return {kWidth, kHeight}; }
    void SetFixedSize(SIZE) override {}
    SIZE InitialControlSize() noexcept override { return {kWidth + 40, kHeight + 80}; }
    streamclient::WebCamClient* Client() noexcept override { return nullptr; }
    std::optional<media::CameraCaps> Camera(core::CameraList, int) override { return std::nullopt; }
    std::wstring Text(std::wstring_view) override { return {}; }
    void SetDefaultCam(int16_t) override {}
    bool TryCurrentCamera(std::optional<media::NamedCamera>& camera) noexcept override {
        camera = media::NamedCamera{0, L"Bench"};
        return true;
    }
    // No remote configuration runs in the bench.
    void FeedCameraCfgPreview(const BITMAPINFOHEADER&, const void*) noexcept override {}
    void RefreshStatusLine(const SYSTEMTIME& frameTime) noexcept override {
        core::StatusInputs in;
        in.frameTime = {frameTime.wHour, frameTime.wMinute, frameTime.wSecond};
        core::RefreshStatusLine(status_, texts_, in, notice_);
        FILETIME made{}, now{};
        ::SystemTimeToFileTime(&frameTime, &made);
        ::GetSystemTimeAsFileTime(&now);
        lastFrameAge = Seconds(now) - Seconds(made);
    }
    void RequestControlSize(int, int) override {}
    void MarkCamera(core::CameraList, int) noexcept override {}  // the bench has no menus
    void MarkCameraName(bool) noexcept override {}
    void MarkDirectDraw(bool) noexcept override {}
    void MarkMegaPixelView(bool) noexcept override {}
    bool IsMegaPixelViewMarked() noexcept override { return false; }
    void StopListening() override {}
    void StopRecording() override {}

  private:
    HWND window_;
    core::StatusStore& status_;
    core::StatusTexts texts_;
    core::AlarmNotice notice_;
};

class NoMouse final : public media::VideoMouseSink {
    void OnVideoMouse(core::EventId, WPARAM, int, int) override {}
    IUnknown* KeepOwnerAlive() noexcept override { return nullptr; }
};

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
}

// The control's window with its caption label and video window, laid out for 720 × 480.
struct Stage {
    std::atomic<bool> closing{false};
    media::ViewState view{closing};
    core::StatusStore status;
    core::ColorStatic caption;
    NoMouse mouse;
    media::CCurWnd video{view, mouse, false};
    media::CBufferControl queue;
    HWND window = nullptr;
    std::unique_ptr<BenchSite> site;
    std::unique_ptr<media::FullScreen> fullScreen;
    std::unique_ptr<media::FramePresenter> presenter;

    bool Create() {
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | SS_BLACKRECT, 0, 0,
                                   kWidth + 40, kHeight + 80, nullptr, nullptr, nullptr, nullptr);
        if (!window || !video.Create(window)) return false;
        caption.Create(window, 5001, RECT{19, 14, kWidth + 20, 36});
        ::MoveWindow(video.Hwnd(), 20, 42, kWidth, kHeight, TRUE);
        ::PostMessageW(video.Hwnd(), media::WM_VIDEO_SHOW, TRUE, 0);
        Pump();
        site = std::make_unique<BenchSite>(window, status);
        fullScreen = std::make_unique<media::FullScreen>(queue, view, *site);
        presenter = std::make_unique<media::FramePresenter>(queue, view, video, *fullScreen, status, caption, *site);
        return true;
    }
};

// The viewer library's viewer over the stage's window, as display mode 1 shows it, with the
// picture at its own size. Empty when the library or one of its entry points is missing.
class ViewerStage {
  public:
    explicit ViewerStage(HWND parent)
        : library_(std::wstring(win::FolderOf(win::ModulePath(nullptr))) + L"\\..\\install") {
        const media::ViewerEntries& api = library_.Api().viewer;
        if (!api.Complete()) return;
        viewer_ = api.create();
        if (!viewer_) return;
        api.init(viewer_, 2);
        window_ = api.showDlg(viewer_, parent, TRUE);
        api.setInfo(viewer_, viewpane::VI_FRAME_STYLE, viewpane::kStyleFull, nullptr);
        api.setInfo(viewer_, viewpane::VI_TOOLBAR, media::kModeToolbarCount, media::kModeToolbar1);
        const RECT picture{0, 0, kWidth, kHeight};
        api.setInfo(viewer_, viewpane::VI_WINDOW_RECT, 0, &picture);
        const float rates[2] = {450000, 15};
        api.setInfo(viewer_, viewpane::VI_RATES, 0, rates);
        Pump();
    }
    ~ViewerStage() {
        if (!viewer_) return;
        library_.Api().viewer.close(viewer_);
        library_.Api().viewer.destroy(viewer_);
    }
    ViewerStage(const ViewerStage&) = delete;
    ViewerStage& operator=(const ViewerStage&) = delete;

    explicit operator bool() const { return window_ != nullptr; }
    // One frame handed over as the callback sink hands it, and the window painted.
    void Show(const std::vector<std::uint8_t>& pixels) {
        SYSTEMTIME now;
        ::GetSystemTime(&now);
        const BITMAPINFOHEADER header{sizeof header, kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        library_.Api().viewer.sendVideoData(viewer_, 0, &header, pixels.data(), &now, 0);
        ::UpdateWindow(window_);
    }
    void Hide() { ::ShowWindow(window_, SW_HIDE); }
    void Unhide() { ::ShowWindow(window_, SW_SHOW); }

  private:
    media::ViewerLibrary library_;
    viewpane::ViewerObject* viewer_ = nullptr;
    HWND window_ = nullptr;
};

// The status-notice thread's part: wake, present, tell the producer.
class PresentingThread {
  public:
    explicit PresentingThread(media::FramePresenter& presenter) : presenter_(presenter) {
        thread_ = std::thread([this] {
            while (::WaitForSingleObject(wake_, INFINITE) == WAIT_OBJECT_0 && !stop_) {
                presenter_.OnFrameReady();
                ++presented_;
                ::SetEvent(done_);
            }
        });
    }
    ~PresentingThread() {
        stop_ = true;
        ::SetEvent(wake_);
        thread_.join();
        ::CloseHandle(wake_);
        ::CloseHandle(done_);
    }
    void Wake() { ::SetEvent(wake_); }
    void WaitDone() { ::WaitForSingleObject(done_, INFINITE); }
    int Presented() const { return presented_; }

  private:
    media::FramePresenter& presenter_;
    HANDLE wake_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop_{false};
    std::atomic<int> presented_{0};
    std::thread thread_;
};

void Queue(Stage& stage, const std::vector<std::uint8_t>& pixels) {
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    stage.queue.Lock().AddBuffer(kWidth, kHeight, pixels.data(), now);
}

std::wstring TextArgument(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], name) == 0) return argv[i + 1];
    return {};
}

// Shows the picture as the control shows it, then full screen, each for `seconds`.
int Look(Stage& stage, const std::vector<std::vector<std::uint8_t>>& frames, int seconds) {
    stage.video.SetTipText(L"01 Camera 1 ", 0xFF0000, 0x80FFFF);
    ::PostMessageW(stage.video.Hwnd(), media::WM_VIDEO_SHOW_TIP, TRUE, 0);
    std::atomic<bool> stop{false};
    // Moving pictures, presented as the status-notice thread presents them.
    std::thread producer([&] {
        for (int i = 0; !stop; ++i) {
            Queue(stage, frames[i % kDistinctFrames]);
            stage.presenter->OnFrameReady();
            ::Sleep(66);
        }
    });
    const double start = Now();
    while (Now() < start + seconds) {
        Pump();
        ::Sleep(10);
    }
    std::printf("video window shown; full screen follows\n");
    // Full screen ends at a key press, as the user ends it.
    std::thread ender([&] {
        ::Sleep(seconds * 1000);
        if (HWND window = stage.fullScreen->Hwnd()) ::PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    });
    const bool shown = stage.fullScreen->FullScreenX();
    ender.join();
    stop = true;
    producer.join();
    std::printf("full screen %s\n", shown ? "shown and ended by a key" : "refused");
    return shown ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int framesPerRound = Argument(argc, argv, L"--frames", 400);
    const int rounds = Argument(argc, argv, L"--rounds", 5);
    const int floodSeconds = Argument(argc, argv, L"--seconds", 30);
    const int snapshots = Argument(argc, argv, L"--snapshots", 40);
    const std::wstring only = TextArgument(argc, argv, L"--only");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (only == L"snapshot") {
        bench::MeasureSnapshots(rounds, snapshots);
        return 0;
    }

    Stage stage;
    if (!stage.Create()) {
        std::printf("no window could be made\n");
        return 1;
    }
    const auto frames = MakeFrames();
    if (const int look = Argument(argc, argv, L"--look", 0)) return Look(stage, frames, look);
    std::vector<std::uint8_t> copy(static_cast<size_t>(media::DibStride(kWidth)) * kHeight);
    HDRAWDIB bareDib = ::DrawDibOpen();
    BITMAPINFOHEADER header{sizeof header, kWidth, kHeight, 1, 24, BI_RGB, static_cast<DWORD>(copy.size()), 0, 0, 0, 0};

    std::printf("picture path at %d x %d, %d rounds of %d frames each way\n", kWidth, kHeight, rounds, framesPerRound);
    double pathCpu = 0, bareCpu = 0, pathWall = 0, bareWall = 0, viewerCpu = 0;
    ViewerStage viewer(stage.window);
    if (viewer)
        viewer.Hide();
    else
        std::printf("no viewer library: the viewer mode is not measured\n");
    {
        PresentingThread presenting(*stage.presenter);
        for (int round = 0; round < rounds; ++round) {
            // The viewer mode first: its window covers the stage's only while it draws.
            double roundViewerCpu = 0;
            if (viewer) {
                viewer.Unhide();
                const double start = ProcessCpu();
                for (int i = 0; i < framesPerRound; ++i) {
                    viewer.Show(frames[i % kDistinctFrames]);
                    Pump();
                }
                roundViewerCpu = ProcessCpu() - start;
                viewer.Hide();
                Pump();
                viewerCpu += roundViewerCpu;
            }

            double cpu = ProcessCpu(), wall = Now();
            for (int i = 0; i < framesPerRound; ++i) {
                Queue(stage, frames[i % kDistinctFrames]);
                presenting.Wake();
                presenting.WaitDone();
                Pump();
            }
            const double roundPathCpu = ProcessCpu() - cpu, roundPathWall = Now() - wall;

            cpu = ProcessCpu();
            wall = Now();
            for (int i = 0; i < framesPerRound; ++i) {
                std::memcpy(copy.data(), frames[i % kDistinctFrames].data(), copy.size());
                HDC dc = ::GetDC(stage.video.Hwnd());
                ::DrawDibDraw(bareDib, dc, 1, 1, kWidth - 2, kHeight - 2, &header, copy.data(), 1, 1, kWidth - 2,
                              kHeight - 2, DDF_HALFTONE | DDF_BACKGROUNDPAL);
                ::ReleaseDC(stage.video.Hwnd(), dc);
                Pump();
            }
            const double roundBareCpu = ProcessCpu() - cpu, roundBareWall = Now() - wall;
            std::printf(
                "round %d: path %.2f ms CPU (%.2f ms wall) a frame, bare %.2f ms CPU (%.2f ms wall): %.3f; "
                "viewer mode %.2f ms CPU: %.3f of the path\n",
                round + 1, roundPathCpu * 1e3 / framesPerRound, roundPathWall * 1e3 / framesPerRound,
                roundBareCpu * 1e3 / framesPerRound, roundBareWall * 1e3 / framesPerRound, roundPathCpu / roundBareCpu,
                roundViewerCpu * 1e3 / framesPerRound, roundViewerCpu / roundPathCpu);
            pathCpu += roundPathCpu;
            bareCpu += roundBareCpu;
            pathWall += roundPathWall;
            bareWall += roundBareWall;
        }
    }
    ::DrawDibClose(bareDib);
    const double ratio = pathCpu / bareCpu;
    std::printf("CPU per frame: path %.2f ms, bare copy and draw %.2f ms; ratio %.3f (limit 1.25, aim 1.1)\n",
                pathCpu * 1e3 / (rounds * framesPerRound), bareCpu * 1e3 / (rounds * framesPerRound), ratio);
    bench::PrintRatio("picture path against a bare copy and draw, CPU per frame", ratio, 1.25,
                      "at most 1.25 (aim 1.1)");
    if (viewer) {
        std::printf("CPU per frame in viewer mode 1: %.2f ms; ratio to the own display %.3f (limit 1.25)\n",
                    viewerCpu * 1e3 / (rounds * framesPerRound), viewerCpu / pathCpu);
        bench::PrintRatio("viewer mode 1 against the own display, CPU per frame", viewerCpu / pathCpu, 1.25,
                          "at most 1.25");
    } else {
        bench::PrintTarget("viewer mode 1 against the own display, CPU per frame", "not measured", "at most 1.25",
                           false);
    }
    std::printf("wall per frame: path %.2f ms, bare %.2f ms; ratio %.3f\n", pathWall * 1e3 / (rounds * framesPerRound),
                bareWall * 1e3 / (rounds * framesPerRound), pathWall / bareWall);

    // Fed twice what the path drew in the rounds above.
    const double drawRate = (rounds * framesPerRound) / pathWall;
    const double feedInterval = 1.0 / (2 * drawRate);
    std::printf("fed %.1f frames/s (twice %.1f) for %d s:\n", 2 * drawRate, drawRate, floodSeconds);
    std::atomic<bool> stop{false};
    std::atomic<int> produced{0};
    std::vector<double> ages, memories;
    {
        PresentingThread presenting(*stage.presenter);
        std::thread producer([&] {
            const double start = Now();
            for (int i = 0; !stop; ++i) {
                Queue(stage, frames[i % kDistinctFrames]);
                ++produced;
                presenting.Wake();
                // The schedule, not the previous frame, decides when the next one comes.
                while (!stop && Now() < start + (i + 1) * feedInterval)
                    ::Sleep(Now() < start + (i + 1) * feedInterval - 0.002 ? 1 : 0);
            }
        });
        const double start = Now();
        for (int second = 1; second <= floodSeconds; ++second) {
            while (Now() < start + second) {
                Pump();
                ::Sleep(5);
            }
            const double age = stage.site->lastFrameAge * 1e3;
            const double memory = PrivateMegabytes();
            const int queued = stage.queue.Lock().GetCount();
            std::printf("  %2d s: %5d produced, %5d presented, %d queued, frame on screen %6.1f ms old, %7.1f MB\n",
                        second, produced.load(), presenting.Presented(), queued, age, memory);
            if (second > 1) {  // the first second warms up
                ages.push_back(age);
                memories.push_back(memory);
            }
        }
        stop = true;
        producer.join();
    }
    // Flat: along the line through the samples, the age rises less than a frame period of the feed
    // (or 20 ms) and the memory less than 1 MB over the whole flood.
    const auto [minAge, maxAge] = ages.empty()
                                      ? std::pair(0.0, 0.0)
                                      : std::pair(*std::ranges::min_element(ages), *std::ranges::max_element(ages));
    const auto [minMemory, maxMemory] =
        memories.empty() ? std::pair(0.0, 0.0)
                         : std::pair(*std::ranges::min_element(memories), *std::ranges::max_element(memories));
    const double ageRise = bench::Rise(ages), memoryRise = bench::Rise(memories);
    const double ageLimit = std::max(20.0, feedInterval * 1e3);
    std::printf("age of the frame on screen %.1f to %.1f ms; memory %.1f to %.1f MB\n", minAge, maxAge, minMemory,
                maxMemory);
    char figure[96];
    std::snprintf(figure, sizeof figure, "%.1f to %.1f ms, rises %+.1f ms", minAge, maxAge, ageRise);
    char target[64];
    std::snprintf(target, sizeof target, "flat (rise under %.0f ms)", ageLimit);
    bench::PrintTarget("fed twice what it draws: age of the frame on screen", figure, target,
                       ages.size() >= 2 && ageRise < ageLimit);
    std::snprintf(figure, sizeof figure, "%.1f to %.1f MB, rises %+.2f MB", minMemory, maxMemory, memoryRise);
    bench::PrintTarget("fed twice what it draws: memory", figure, "flat (rise under 1 MB)",
                       memories.size() >= 2 && memoryRise < 1.0);
    stage.video.Destroy();
    ::DestroyWindow(stage.window);
    if (only != L"picture") bench::MeasureSnapshots(rounds, snapshots);
    return 0;
}
