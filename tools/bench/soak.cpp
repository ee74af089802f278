// ombrix-soak: rounds that the control must survive for weeks in a host's process.
//
// Each round embeds a real control (the installed one, created through its registration) in a
// window of its own, in the sample host's container: in-place activation, a connect to the
// development server, a recording into the soak's folder, a camera switch (which ends that
// recording), a second recording, and the destruction of the control (close, release, window gone).
// At a moment that a seeded generator picks, the server is killed (TerminateProcess; it is started
// again for the rounds after) or stalled (and let go again after the round); some of those moments
// fall inside the close.
//
// After the warm-up and at the end the process's threads, handles, GDI and USER objects and private
// memory are measured (soak_figures.h says what each counts under Wine) and printed with their
// changes and limits, with the longest close and the longest method call; every recording is read
// back by the strict AVI reader. The exit status is 0 when every limit is met.
//
//   ombrix-soak [--rounds N] [--seed N] [--warm-up N] [--folder PATH]
//               [--leak handle|thread|gdi|window|memory] [--verbose]
// --leak leaks one of its kind in every round after the warm-up, to show that its figure catches it;
// --verbose prints each round's incident and figures.
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "container.h"
#include "libs/avi/avi_file_reader.h"
#include "soak_figures.h"
#include "soak_server.h"
#include "win/com.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/window.h"

namespace {

constexpr wchar_t kProgId[] = L"Ombrix_v8330";
constexpr RECT kArea{0, 0, 360, 300};
constexpr DWORD kCloseLimitMs = 3000;
constexpr double kMemoryLimitMiB = 2.0;
constexpr int kCameras = 4;  // the development server's

struct Options {
    int rounds = 200;
    int warmUp = 20;
    unsigned seed = 0;
    std::wstring folder;
    std::wstring leak;
    bool verbose = false;
    int steps = 4;  // how much of a round runs: 0 embed, 1 connect, 2 record, 3 switch, 4 all
};

const wchar_t* Value(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

std::wstring ProgramFolder() {
    wchar_t exe[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

Options ParseOptions(int argc, wchar_t** argv) {
    Options o;
    if (const wchar_t* v = Value(argc, argv, L"--rounds")) o.rounds = std::max(1, _wtoi(v));
    if (const wchar_t* v = Value(argc, argv, L"--warm-up")) o.warmUp = std::max(0, _wtoi(v));
    o.warmUp = std::min(o.warmUp, o.rounds - 1);
    if (const wchar_t* v = Value(argc, argv, L"--seed"))
        o.seed = static_cast<unsigned>(std::wcstoul(v, nullptr, 10));
    else
        o.seed = static_cast<unsigned>(::GetTickCount() ^ ::GetCurrentProcessId());
    if (const wchar_t* v = Value(argc, argv, L"--folder")) o.folder = v;
    if (o.folder.empty()) {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        o.folder = std::wstring(temp) + L"ombrix-soak";
    }
    if (const wchar_t* v = Value(argc, argv, L"--leak")) o.leak = v;
    if (const wchar_t* v = Value(argc, argv, L"--steps")) o.steps = std::clamp(_wtoi(v), 0, 4);
    for (int i = 1; i < argc; ++i)
        o.verbose |= std::wcscmp(argv[i], L"--verbose") == 0;
    return o;
}

void PumpFor(DWORD ms, const std::function<bool()>& until = {}) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (until && until()) return;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                    QS_ALLINPUT);
    }
}

DWORD MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

class HostWindow final : public win::Window {};

// The incident of a round: the server killed or stalled from another thread, at a set time after
// it is armed, whatever the soak's own thread is doing then (a close included).
enum class Incident { None, Kill, Stall };

class IncidentTimer {
  public:
    explicit IncidentTimer(soak::ServerProcess& server) : server_(server) {
        cancel_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }
    ~IncidentTimer() { Disarm(); }

    void Arm(Incident incident, DWORD delayMs) {
        Disarm();
        if (incident == Incident::None) return;
        ::ResetEvent(cancel_.Get());
        fired_ = false;
        thread_.Start([this, incident, delayMs] {
            if (::WaitForSingleObject(cancel_.Get(), delayMs) != WAIT_TIMEOUT) return;
            if (incident == Incident::Kill)
                server_.Kill();
            else
                server_.Stall(true);
            fired_ = true;
        });
    }
    // Cancels an incident that has not come yet; true when it came.
    bool Disarm() {
        ::SetEvent(cancel_.Get());
        thread_.Join();
        return fired_;
    }
    bool Fired() const noexcept { return fired_; }

  private:
    soak::ServerProcess& server_;
    win::UniqueHandle cancel_;
    win::Thread thread_;
    std::atomic<bool> fired_ = false;
};

struct Listener final : host::ContainerListener {
    bool playing = false, ended = false, cameraAnswered = false;
    int filesOpened = 0;
    void OnControlEvent(const host::EventCall& call) override {
        const std::wstring_view name = call.Name();
        if (name == L"OnPlay") playing = true;
        if (name == L"OnLoginFail" || name == L"OnServerClose" || name == L"OnDisconnect") ended = true;
        if (name == L"OnChangeCamOK" || name == L"OnChangeCamErr") cameraAnswered = true;
        // DataCallback with DataType 3: a recording's file is open.
        if (name == L"DataCallback" && call.ArgCount() > 0) {
            win::Variant type;
            if (SUCCEEDED(::VariantChangeType(type.Get(), const_cast<VARIANT*>(&call.Arg(0)), 0, VT_I4)) &&
                V_I4(type.Get()) == 3)
                ++filesOpened;
        }
    }
};

struct Longest {
    DWORD ms = 0;
    int round = 0;
    std::wstring what;
    void Take(DWORD t, int r, std::wstring_view w) {
        if (t < ms) return;
        ms = t;
        round = r;
        what = w;
    }
};

struct Totals {
    int kills = 0, stalls = 0, restarts = 0, connected = 0, switched = 0;
    int recordingsStarted = 0;
    Longest close, call;
    std::vector<int> slowCloses;
};

win::Variant Text(const wchar_t* text) {
    win::Variant v;
    V_VT(v.Get()) = VT_BSTR;
    V_BSTR(v.Get()) = ::SysAllocString(text);
    return v;
}
win::Variant Number(int value) {
    win::Variant v;
    V_VT(v.Get()) = VT_I4;
    V_I4(v.Get()) = value;
    return v;
}

// One control in a window of its own.
class Round {
  public:
    Round(int number, HWND parent, soak::ServerProcess& server, Totals& totals)
        : number_(number), server_(server), totals_(totals) {
        window_.Create(L"OmbrixSoakControlWindow", 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, L"", 0, 0, 380, 320,
                       parent, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    }

    bool Embed() {
        container_ = std::make_unique<host::ControlContainer>(listener_);
        if (FAILED(container_->Create(kProgId, window_.Hwnd(), kArea))) return false;
        Put(L"IpAddress", Text(L"127.0.0.1"));
        Put(L"CommandPort", Number(server_.CommandPort()));
        Put(L"DataPort", Number(server_.DataPort()));
        Put(L"UserName", Text(L"viewer"));
        Put(L"Password", Text(L"s3cret"));
        win::Variant yes;
        V_VT(yes.Get()) = VT_BOOL;
        V_BOOL(yes.Get()) = VARIANT_TRUE;
        Put(L"DisablePWD", std::move(yes));
        return true;
    }

    // Calls a method, timed; its result as a number (booleans as -1 and 0).
    int Call(const wchar_t* name, std::vector<win::Variant> args = {}) {
        std::vector<VARIANT> raw;
        for (const win::Variant& a : args)
            raw.push_back(*a.Get());
        win::Variant result;
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = container_->Invoke(name, DISPATCH_METHOD, raw, result.Get());
        totals_.call.Take(MillisecondsSince(start), number_, name);
        win::Variant number;
        if (FAILED(hr) || FAILED(::VariantChangeType(number.Get(), result.Get(), 0, VT_I4))) return 0;
        return V_I4(number.Get());
    }

    Listener& Events() { return listener_; }

    // Closes the control, releases it and destroys its window; the close's time.
    DWORD Destroy() {
        const auto start = std::chrono::steady_clock::now();
        if (container_) container_->Close();
        const DWORD ms = MillisecondsSince(start);
        container_.reset();
        window_.Destroy();
        return ms;
    }

  private:
    void Put(const wchar_t* name, win::Variant value) {
        if (FAILED(container_->PutProperty(name, *value.Get())))
            std::wprintf(L"round %d: could not set %ls\n", number_, name);
    }

    int number_;
    soak::ServerProcess& server_;
    Totals& totals_;
    HostWindow window_;
    Listener listener_;
    std::unique_ptr<host::ControlContainer> container_;
};

DWORD WINAPI SleepForever(void*) {
    ::Sleep(INFINITE);
    return 0;
}

// One leak of a kind per round, on purpose.
void LeakOne(const std::wstring& kind, HWND parent) {
    if (kind == L"handle") {
        ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } else if (kind == L"thread") {
        ::CloseHandle(::CreateThread(nullptr, 0, &SleepForever, nullptr, 0, nullptr));
    } else if (kind == L"gdi") {
        ::CreateSolidBrush(RGB(1, 2, 3));
    } else if (kind == L"window") {
        ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
    } else if (kind == L"memory") {
        if (void* block = ::VirtualAlloc(nullptr, 64 << 10, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
            std::memset(block, 1, 64 << 10);
    }
}

struct RecordingCheck {
    int files = 0, whole = 0, unindexed = 0;
    std::vector<std::wstring> broken;
};

// A recording plays when the strict reader takes its lists, it holds frames, and its index, when it
// has one, names every chunk where it is.
RecordingCheck CheckRecordings(const std::wstring& folder) {
    RecordingCheck check;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != L".avi") continue;
        ++check.files;
        const auto file = avitest::ReadAvi(entry.path().wstring());
        if (file && file->videoFrames > 0 && (!file->indexed || file->indexMatches)) {
            ++check.whole;
            check.unindexed += !file->indexed;
        } else {
            check.broken.push_back(
                entry.path().filename().wstring() +
                (file ? L" (" + std::to_wstring(file->videoFrames) + L" frames)" : L" (unreadable)"));
        }
    }
    return check;
}

// Where in a round its incident falls.
enum Phase : int {
    BeforeConnect,
    Connecting,
    FirstRecording,
    CameraSwitch,
    SecondRecording,
    BeforeClose,
    InClose,
    kPhases
};

void RunRound(int number, HWND parent, soak::ServerProcess& server, IncidentTimer& incidents, std::mt19937& random,
              const Options& options, Totals& totals) {
    const std::wstring& folder = options.folder;
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const Incident incident = roll < 15 ? Incident::Kill : roll < 30 ? Incident::Stall : Incident::None;
    const int phase = std::uniform_int_distribution<int>(0, kPhases - 1)(random);
    const DWORD delay = std::uniform_int_distribution<DWORD>(0, phase == InClose ? 40 : 800)(random);
    const int camera = std::uniform_int_distribution<int>(1, kCameras - 1)(random);
    auto arm = [&](int now) {
        if (now == phase) incidents.Arm(incident, delay);
    };

    Round round(number, parent, server, totals);
    if (!round.Embed()) {
        std::printf("round %d: the control could not be created and embedded\n", number);
        std::exit(2);
    }
    Listener& events = round.Events();
    // A wait ends early once the incident has come and had a moment to show.
    auto waitFor = [&](DWORD ms, const std::function<bool()>& done) {
        ULONGLONG firedAt = 0;
        PumpFor(ms, [&] {
            if (done()) return true;
            if (!incidents.Fired()) return false;
            if (!firedAt) firedAt = ::GetTickCount64();
            return ::GetTickCount64() - firedAt > 1500;
        });
    };
    auto record = [&](const wchar_t* suffix) {
        const std::wstring path = folder + L"\\round" + std::to_wstring(number) + suffix + L".avi";
        const int opened = events.filesOpened;
        std::vector<win::Variant> args;
        args.push_back(Text(path.c_str()));
        if (round.Call(L"SaveFileX", std::move(args))) ++totals.recordingsStarted;
        waitFor(2000, [&] { return events.filesOpened > opened || events.ended; });
        PumpFor(400);
    };

    arm(BeforeConnect);
    if (phase == BeforeConnect) PumpFor(delay);
    arm(Connecting);
    if (options.steps >= 1) {
        round.Call(L"Connect");
        waitFor(8000, [&] { return events.playing || events.ended; });
        totals.connected += events.playing;
    }

    arm(FirstRecording);
    if (options.steps >= 2) record(L"a");

    arm(CameraSwitch);
    win::Variant cam;
    V_VT(cam.Get()) = VT_I2;
    V_I2(cam.Get()) = static_cast<SHORT>(camera);
    std::vector<win::Variant> args;
    args.push_back(std::move(cam));
    if (options.steps >= 3 && round.Call(L"ChangeCamX", std::move(args))) {
        waitFor(3000, [&] { return events.cameraAnswered || events.ended; });
        totals.switched += events.cameraAnswered;
    }

    arm(SecondRecording);
    if (options.steps >= 4) record(L"b");

    arm(BeforeClose);
    if (phase == BeforeClose) PumpFor(delay);
    arm(InClose);
    const DWORD closeMs = round.Destroy();
    totals.close.Take(closeMs, number, L"close");
    if (closeMs > kCloseLimitMs) totals.slowCloses.push_back(number);
    PumpFor(50);

    const bool fired = incidents.Disarm();
    if (fired) {
        if (incident == Incident::Kill) ++totals.kills;
        if (incident == Incident::Stall) ++totals.stalls;
    }
    if (!server.Running()) {
        ++totals.restarts;
        if (!server.Start()) {
            std::printf("round %d: the development server did not start again\n", number);
            std::exit(2);
        }
    } else if (incident == Incident::Stall) {
        server.Stall(false);
    }
    if (options.verbose) {
        static const char* const kIncidents[] = {"none", "kill", "stall"};
        const soak::Figures f = soak::MeasureFigures();
        std::printf(
            "round %d: %s in phase %d after %lu ms%s, %s, close %lu ms; threads %ld handles %ld gdi %ld "
            "user %ld private %.2f MiB\n",
            number, kIncidents[static_cast<int>(incident)], phase, static_cast<unsigned long>(delay),
            fired ? "" : " (not reached)", events.playing ? "played" : "did not play",
            static_cast<unsigned long>(closeMs), f.threads, f.handles, f.gdiObjects, f.userObjects, f.privateMiB);
    }
}

// Lets what the last round left behind settle (threads that end as they are joined, posted
// messages), then measures.
soak::Figures Settle(DWORD ms) {
    PumpFor(ms);
    return soak::MeasureFigures();
}

bool AtMost(const soak::Figures& end, const soak::Figures& start) {
    return end.threads <= start.threads && end.handles <= start.handles && end.gdiObjects <= start.gdiObjects &&
           end.userObjects <= start.userObjects && end.privateMiB - start.privateMiB < kMemoryLimitMiB;
}

bool PrintFigures(const soak::Figures& start, const soak::Figures& end, const Totals& totals) {
    const soak::FigureSources sources = soak::DescribeFigureSources();
    bool met = true;
    std::printf("%-50s %9s %9s %8s  %-10s %s\n", "figure", "warm-up", "end", "change", "limit", "met");
    auto count = [&](const std::string& name, long a, long b) {
        const bool ok = b <= a;
        met &= ok;
        std::printf("%-50s %9ld %9ld %+8ld  %-10s %s\n", name.c_str(), a, b, b - a, "no growth", ok ? "yes" : "NO");
    };
    count("threads (Toolhelp32)", start.threads, end.threads);
    count("handles (" + sources.handles + ")", start.handles, end.handles);
    count("GDI objects (" + sources.gdiObjects + ")", start.gdiObjects, end.gdiObjects);
    count("USER objects (" + sources.userObjects + ")", start.userObjects, end.userObjects);
    const double grown = end.privateMiB - start.privateMiB;
    const bool memoryOk = grown < kMemoryLimitMiB;
    met &= memoryOk;
    std::printf("%-50s %9.2f %9.2f %+8.2f  %-10s %s\n", "private memory MiB (committed private)", start.privateMiB,
                end.privateMiB, grown, "< 2 MiB", memoryOk ? "yes" : "NO");
    const bool closeOk = totals.close.ms <= kCloseLimitMs;
    met &= closeOk;
    std::printf("%-50s %9s %9lu %8s  %-10s %s   (round %d)\n", "longest close ms (all rounds)", "",
                static_cast<unsigned long>(totals.close.ms), "", "<= 3000", closeOk ? "yes" : "NO", totals.close.round);
    // No limit: a server that stops answering holds up the first call that waits for a reply for
    // the client library's reply time-out (5 s), and refuses the later ones at once.
    std::printf("%-50s %9s %9lu %8s  %-10s %s   (round %d, %ls)\n", "longest method call ms (all rounds)", "",
                static_cast<unsigned long>(totals.call.ms), "", "", "", totals.call.round, totals.call.what.c_str());
    return met;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const Options options = ParseOptions(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("soak: %d rounds, warm-up %d, seed %u, recordings in %ls\n", options.rounds, options.warmUp,
                options.seed, options.folder.c_str());
    if (!options.leak.empty()) std::printf("soak: leaking one %ls in every round, on purpose\n", options.leak.c_str());

    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0 || FAILED(::OleInitialize(nullptr))) return 2;
    std::error_code error;
    std::filesystem::remove_all(options.folder, error);
    std::filesystem::create_directories(options.folder, error);

    int status = 2;
    {
        soak::ServerProcess server(ProgramFolder() + L"ombrix-devserver.exe");
        if (!server.Start()) {
            std::printf("soak: the development server did not start\n");
            return 2;
        }
        HostWindow host;
        host.Create(L"OmbrixSoakHost", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, L"Ombrix soak", 20, 20,
                    420, 380, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
        IncidentTimer incidents(server);
        std::mt19937 random(options.seed);
        Totals totals;
        soak::Figures warm{};
        const auto started = std::chrono::steady_clock::now();
        for (int number = 1; number <= options.rounds; ++number) {
            RunRound(number, host.Hwnd(), server, incidents, random, options, totals);
            if (number > options.warmUp && !options.leak.empty()) LeakOne(options.leak, host.Hwnd());
            if (number == std::max(options.warmUp, 1)) {
                warm = Settle(1000);
                std::printf("warm-up done after round %d\n", number);
                if (options.verbose) {
                    std::printf("handles by kind after the warm-up:");
                    for (const auto& [kind, count] : soak::HandleKinds())
                        std::printf(" %ls %ld", kind.c_str(), count);
                    std::printf("\n");
                }
            }
            if (number % 20 == 0 || number == options.rounds)
                std::printf(
                    "round %d: %d connected, %d camera switches, %d kills, %d stalls, longest close %lu ms, "
                    "%lu s\n",
                    number, totals.connected, totals.switched, totals.kills, totals.stalls,
                    static_cast<unsigned long>(totals.close.ms),
                    static_cast<unsigned long>(MillisecondsSince(started) / 1000));
        }
        // Threads of the last round may still be on their way out: they get a few seconds.
        soak::Figures end = Settle(1000);
        for (int i = 0; i < 4 && !AtMost(end, warm); ++i)
            end = Settle(1000);

        if (options.verbose) {
            std::printf("handles by kind at the end:");
            for (const auto& [kind, count] : soak::HandleKinds())
                std::printf(" %ls %ld", kind.c_str(), count);
            std::printf("\n");
        }
        std::printf("\n");
        bool met = PrintFigures(warm, end, totals);
        for (int number : totals.slowCloses)
            std::printf("slow close in round %d\n", number);
        const RecordingCheck check = CheckRecordings(options.folder);
        met &= check.broken.empty();
        std::printf("recordings: %d started, %d files, %d read back whole by the AVI reader (%d without index)   %s\n",
                    totals.recordingsStarted, check.files, check.whole, check.unindexed,
                    check.broken.empty() ? "yes" : "NO");
        for (const std::wstring& name : check.broken)
            std::printf("  not playable: %ls\n", name.c_str());
        std::printf("server: %d kills, %d stalls, %d restarts\n", totals.kills, totals.stalls, totals.restarts);
        std::printf("soak: %s\n", met ? "every limit met" : "LIMITS MISSED");
        status = met ? 0 : 1;
    }
    ::OleUninitialize();
    ::WSACleanup();
    return status;
}
