// ombrix-bench-controls: what a frame costs with sixteen controls in one process against one, at
// 720 × 480.
//
// The installed control, created by its ProgID (so it must be registered), is embedded through the
// sample host's container classes, each in a window of its own on the screen, and connected to a
// development server that this program starts as a child process on loopback with a one-off
// account: the server's CPU is its own process's, not this one's. Rounds of one control and of
// sixteen alternate. Each round embeds and connects its controls, waits until every one of them
// receives live video, and then measures this process's CPU over a stretch of time. The frames are
// what the controls themselves counted: each control's GetFrameRate is the average of the frames it
// received since its connection started, so the rate at the stretch's end times the time since then,
// less the same at its start, is the frames it received in the stretch. (The connection's start is
// taken as the moment Connect was called; that guess's error is multiplied only by the change of
// the average over the stretch, which is small.) The ratio of CPU per frame with sixteen to that
// with one is printed.
//
//   ombrix-bench-controls [--rounds N] [--seconds N] [--controls N] [--fps N]
#include <windows.h>
#include <ole2.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "container.h"
#include "targets.h"
#include "win/com.h"
#include "win/handle.h"
#include "win/library.h"
#include "measure.h"

namespace {

using bench::Argument;
using bench::Now;
using bench::ProcessCpu;
using bench::Seconds;

constexpr int kWidth = 720, kHeight = 480;
constexpr wchar_t kProgId[] = L"Ombrix_v8330";
constexpr wchar_t kUser[] = L"bench";
// Room for the control's frame, caption label and status line around a 720 × 480 picture.
constexpr int kControlWidth = kWidth + 40, kControlHeight = kHeight + 100;
constexpr DWORD kConnectTimeoutMs = 60000;

// Runs this thread's messages for `ms`, or until `until` answers true, which is asked every
// `pollMs` at least. Without a condition the thread wakes only for its messages.
template <typename Until>
bool PumpFor(DWORD ms, Until until, DWORD pollMs = 10) {
    const double end = Now() + ms / 1000.0;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (until()) return true;
        const double left = end - Now();
        if (left <= 0) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min(pollMs, static_cast<DWORD>(left * 1000) + 1),
                                    QS_ALLINPUT);
    }
}
void PumpFor(DWORD ms) {
    PumpFor(
        ms, [] { return false; }, INFINITE);
}

// The development server as a child process: its output goes to a file, its standard input is a
// pipe that tells it to quit.
class ServerProcess {
  public:
    bool Start(const std::wstring& program, int basePort, const std::wstring& password, int fps) {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        logPath_ = std::wstring(temp) + L"ombrix-bench-devserver.log";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        win::UniqueHandle log(::CreateFileW(logPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &inherit, CREATE_ALWAYS, 0, nullptr));
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!log || !::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
        win::UniqueHandle input(readEnd);
        input_.Reset(writeEnd);
        ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

        std::wstring command = L"\"" + program + L"\" --listen 127.0.0.1 --command-port " + std::to_wstring(basePort) +
                               L" --data-port " + std::to_wstring(basePort + 1) + L" --audio-port " +
                               std::to_wstring(basePort + 2) + L" --user " + kUser + L" --password " + password +
                               L" --size " + std::to_wstring(kWidth) + L"x" + std::to_wstring(kHeight) + L" --fps " +
                               std::to_wstring(fps) + L" --max-users 64";
        STARTUPINFOW startup{sizeof startup};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.Get();
        startup.hStdOutput = log.Get();
        startup.hStdError = log.Get();
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &info))
            return false;
        process_.Reset(info.hProcess);
        ::CloseHandle(info.hThread);
        // Ready once it says so; gone when it could not listen.
        for (int i = 0; i < 300; ++i) {
            if (Output().find("ready") != std::string::npos) return true;
            if (::WaitForSingleObject(process_.Get(), 100) == WAIT_OBJECT_0) return false;
        }
        return false;
    }
    ~ServerProcess() {
        if (!process_) return;
        DWORD written = 0;
        ::WriteFile(input_.Get(), "quit\n", 5, &written, nullptr);
        if (::WaitForSingleObject(process_.Get(), 5000) != WAIT_OBJECT_0) ::TerminateProcess(process_.Get(), 1);
    }
    std::string Output() const {
        win::UniqueHandle file(::CreateFileW(logPath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
        std::string text(4096, '\0');
        DWORD read = 0;
        if (!file || !::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return {};
        text.resize(read);
        return text;
    }

  private:
    std::wstring logPath_;
    win::UniqueHandle process_;
    win::UniqueHandle input_;
};

// The CPU of this process's threads, the user-interface thread's apart from the others': where a
// frame's cost goes when it grows with the number of controls.
using ThreadCpu = std::map<std::wstring, double>;

ThreadCpu CpuByThread() {
    static const DWORD self = ::GetCurrentThreadId();
    ThreadCpu cpu;
    win::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{sizeof entry};
    if (!snapshot || !::Thread32First(snapshot.Get(), &entry)) return cpu;
    do {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId()) continue;
        win::UniqueHandle thread(::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        FILETIME created, ended, kernel, user;
        if (!thread || !::GetThreadTimes(thread.Get(), &created, &ended, &kernel, &user)) continue;
        cpu[entry.th32ThreadID == self ? L"user-interface thread" : L"other threads"] +=
            Seconds(kernel) + Seconds(user);
    } while (::Thread32Next(snapshot.Get(), &entry));
    return cpu;
}

class Quiet final : public host::ContainerListener {
    void OnControlEvent(const host::EventCall&) override {}
};

HRESULT Put(host::ControlContainer& c, const wchar_t* name, const win::Variant& value) {
    return c.PutProperty(name, *value.Get());
}
win::Variant Text(const std::wstring& text) {
    win::Variant v;
    V_VT(v.Get()) = VT_BSTR;
    V_BSTR(v.Get()) = ::SysAllocString(text.c_str());
    return v;
}
win::Variant Number(int32_t n) {
    win::Variant v;
    V_VT(v.Get()) = VT_I4;
    V_I4(v.Get()) = n;
    return v;
}
win::Variant Flag(bool on) {
    win::Variant v;
    V_VT(v.Get()) = VT_BOOL;
    V_BOOL(v.Get()) = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// A method; its result as a number, or nothing when the call failed.
std::optional<double> Call(host::ControlContainer& c, const wchar_t* name, std::span<const VARIANT> args = {}) {
    win::Variant result, number;
    if (FAILED(c.Invoke(name, DISPATCH_METHOD, args, result.Get())) ||
        FAILED(::VariantChangeType(number.Get(), result.Get(), 0, VT_R8)))
        return std::nullopt;
    return V_R8(number.Get());
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    return ::DefWindowProcW(hwnd, message, wp, lp);
}

// One control in a top-level window of its own.
struct Embedded {
    HWND window = nullptr;
    double connected = 0;  // when Connect was called
    Quiet listener;
    std::unique_ptr<host::ControlContainer> container;

    ~Embedded() {
        if (container) container->Close();
        container.reset();
        if (window) ::DestroyWindow(window);
    }
};

struct Connection {
    int basePort;
    std::wstring password;
};

// Embeds and connects `count` controls, laid out side by side on the screen.
std::vector<std::unique_ptr<Embedded>> EmbedControls(int count, const Connection& server) {
    static const ATOM windowClass = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = PlainWindowProc;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        c.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        c.lpszClassName = L"OmbrixBenchControlWindow";
        return ::RegisterClassW(&c);
    }();
    const int columns = std::max(1, ::GetSystemMetrics(SM_CXSCREEN) / kControlWidth);
    std::vector<std::unique_ptr<Embedded>> controls;
    for (int i = 0; i < count; ++i) {
        auto e = std::make_unique<Embedded>();
        e->window = ::CreateWindowExW(0, MAKEINTATOM(windowClass), L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                      (i % columns) * kControlWidth, (i / columns) * kControlHeight, kControlWidth,
                                      kControlHeight, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (!e->window) return {};
        e->container = std::make_unique<host::ControlContainer>(e->listener);
        if (FAILED(e->container->Create(kProgId, e->window, RECT{0, 0, kControlWidth, kControlHeight}))) {
            std::printf("the control %ls could not be created: is it registered?\n", kProgId);
            return {};
        }
        host::ControlContainer& c = *e->container;
        Put(c, L"IpAddress", Text(L"127.0.0.1"));
        Put(c, L"CommandPort", Number(server.basePort));
        Put(c, L"DataPort", Number(server.basePort + 1));
        Put(c, L"AudioDataPort", Number(server.basePort + 2));
        Put(c, L"UserName", Text(kUser));
        Put(c, L"Password", Text(server.password));
        Put(c, L"DisablePWD", Flag(true));
        // The picture at the stream's own size.
        Call(c, L"EnableAutoScreenSize", std::span<const VARIANT>(Flag(true).Get(), 1));
        e->connected = Now();
        Call(c, L"Connect");
        controls.push_back(std::move(e));
    }
    return controls;
}

// Whether the window lies wholly on the screen: a picture drawn off screen costs less.
bool OnScreen(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.left >= 0 && r.top >= 0 && r.right <= ::GetSystemMetrics(SM_CXSCREEN) &&
           r.bottom <= ::GetSystemMetrics(SM_CYSCREEN);
}

struct RoundResult {
    bool ok = false;
    double cpu = 0;     // seconds of this process's CPU
    double frames = 0;  // frames the controls received in the stretch
    double wall = 0;
    double slowest = 0, fastest = 0;  // frames per second of the slowest and fastest control
    ThreadCpu threads;                // the stretch's CPU by thread
};

RoundResult Round(int count, const Connection& server, int seconds) {
    RoundResult result;
    auto controls = EmbedControls(count, server);
    if (static_cast<int>(controls.size()) != count) return result;
    // Live video on every control: its meter gives a figure once it has counted for three seconds.
    const bool live = PumpFor(kConnectTimeoutMs, [&] {
        return std::ranges::all_of(controls, [](const auto& e) {
            const std::optional<double> rate = Call(*e->container, L"GetFrameRate");
            return rate && *rate > 0;
        });
    });
    if (!live) {
        std::printf("  not every control received video within %lu s\n", kConnectTimeoutMs / 1000);
        return result;
    }
    const HWND video = ::FindWindowExW(controls[0]->container->ControlWindow(), nullptr, L"OmbrixVideoWindow", nullptr);
    RECT picture{};
    ::GetClientRect(video, &picture);
    const int offScreen =
        static_cast<int>(std::ranges::count_if(controls, [](const auto& e) { return !OnScreen(e->window); }));
    if (offScreen) std::printf("  %d of %d controls are not wholly on the screen\n", offScreen, count);
    if (picture.right != kWidth || picture.bottom != kHeight) {
        const RECT control = controls[0]->container->Rect();
        std::printf("  the video window is %ld x %ld, not %d x %d (the control %ld x %ld)\n", picture.right,
                    picture.bottom, kWidth, kHeight, control.right - control.left, control.bottom - control.top);
    }

    // Frames each control received since its connection started, by its own average.
    auto received = [&controls](std::vector<double>& frames) {
        frames.clear();
        for (const auto& e : controls)
            frames.push_back(Call(*e->container, L"GetFrameRate").value_or(0) * (Now() - e->connected));
    };
    std::vector<double> before, after;
    received(before);
    const ThreadCpu threadsBefore = CpuByThread();
    const double cpu = ProcessCpu(), wall = Now();
    PumpFor(static_cast<DWORD>(seconds) * 1000);
    result.cpu = ProcessCpu() - cpu;
    result.wall = Now() - wall;
    received(after);
    result.threads = CpuByThread();
    for (auto& [where, seconds] : result.threads)
        if (const auto was = threadsBefore.find(where); was != threadsBefore.end()) seconds -= was->second;
    result.slowest = 1e9;
    for (size_t i = 0; i < controls.size(); ++i) {
        const double frames = after[i] - before[i];
        result.frames += frames;
        result.slowest = std::min(result.slowest, frames / result.wall);
        result.fastest = std::max(result.fastest, frames / result.wall);
    }
    result.ok = result.frames > 0;
    return result;
}

std::wstring OneOffPassword() {
    std::random_device random;
    const wchar_t letters[] = L"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::wstring password;
    for (int i = 0; i < 16; ++i)
        password.push_back(letters[random() % (std::size(letters) - 1)]);
    return password;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = Argument(argc, argv, L"--rounds", 3);
    const int seconds = Argument(argc, argv, L"--seconds", 20);
    const int many = Argument(argc, argv, L"--controls", 16);
    const int fps = Argument(argc, argv, L"--fps", 10);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (FAILED(::OleInitialize(nullptr))) {
        std::printf("OLE could not be initialised\n");
        return 1;
    }

    const std::wstring devserver = std::wstring(win::FolderOf(win::ModulePath(nullptr))) + L"\\ombrix-devserver.exe";
    Connection connection{0, OneOffPassword()};
    ServerProcess server;
    std::random_device random;
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        connection.basePort = 20000 + static_cast<int>(random() % 20000);
        started = server.Start(devserver, connection.basePort, connection.password, fps);
    }
    if (!started) {
        std::printf("the development server did not start:\n%s\n", server.Output().c_str());
        ::OleUninitialize();
        return 1;
    }

    std::printf("%d controls against 1 in one process, %d x %d at %d frames/s each, %d rounds of %d s\n", many, kWidth,
                kHeight, fps, rounds, seconds);
    double oneCpu = 0, oneFrames = 0, manyCpu = 0, manyFrames = 0;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        for (int count : {1, many}) {
            const RoundResult r = Round(count, connection, seconds);
            if (!r.ok) {
                failed = true;
                break;
            }
            std::printf(
                "round %d, %2d control%s: %.2f ms CPU a frame, %.0f frames in %.1f s (%.2f to %.2f frames/s a "
                "control)\n",
                round + 1, count, count == 1 ? " " : "s", r.cpu * 1e3 / r.frames, r.frames, r.wall, r.slowest,
                r.fastest);
            std::printf("  ms CPU a frame by thread:");
            for (const auto& [where, cpu] : r.threads)
                if (cpu * 1e3 / r.frames >= 0.01) std::printf(" %ls %.2f;", where.c_str(), cpu * 1e3 / r.frames);
            std::printf("\n");
            (count == 1 ? oneCpu : manyCpu) += r.cpu;
            (count == 1 ? oneFrames : manyFrames) += r.frames;
        }
    }
    char what[96];
    std::snprintf(what, sizeof what, "%d controls in one process against 1, CPU per frame", many);
    if (failed || oneFrames <= 0 || manyFrames <= 0) {
        bench::PrintTarget(what, "not measured", "at most 1.2", false);
    } else {
        const double one = oneCpu / oneFrames, all = manyCpu / manyFrames;
        std::printf("CPU per frame: 1 control %.2f ms, %d controls %.2f ms; ratio %.3f (limit 1.2)\n", one * 1e3, many,
                    all * 1e3, all / one);
        bench::PrintRatio(what, all / one, 1.2, "at most 1.2");
    }
    ::OleUninitialize();
    return failed ? 1 : 0;
}
