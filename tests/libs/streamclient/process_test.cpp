// The client library against ombrix-devserver.exe run as a process, as outside checks run it:
// its options, its output lines, its incidents, and a kill and restart on the same ports.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "win/handle.h"
#include "win/library.h"
#include "win/socket.h"
#include "win/window.h"

namespace {

using namespace harness;

// Taking the folder twice leads from this program's file to its folder and then to the one above,
// so the server is looked for in a tools folder beside the folder of the tests.
std::wstring ServerPath() {
    const std::wstring self = win::ModulePath(nullptr);
    return std::wstring(win::FolderOf(win::FolderOf(self))) + L"\\tools\\ombrix-devserver.exe";
}

// Three ports that are free now.
std::vector<int> FreePorts() {
    win::Winsock winsock;
    std::vector<int> ports;
    // All three stay open until the function returns. Opened and closed one by one, they could be
    // given the same port more than once. They close on return, which leaves the ports to the
    // server.
    win::Listener probes[3];
    for (win::Listener& p : probes) {
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, p), 0);
        ports.push_back(p.Port());
    }
    return ports;
}

// Runs the server with its input and output on pipes. A thread of its own gathers the output into
// lines_, where the test thread looks for the lines it expects.
class ServerProcess {
  public:
    explicit ServerProcess(const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // Both pipes are made inheritable, and then the two ends kept here are taken out of it.
        // The child gets only its own ends and no spare copy of this side's.
        HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
        ::CreatePipe(&outRead, &outWrite, &inherit, 0);
        ::CreatePipe(&inRead, &inWrite, &inherit, 0);
        ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        output_.Reset(outRead);
        input_.Reset(inWrite);
        // Closed when the constructor ends, whether or not the process started. If this side kept
        // the write end of the output pipe, Read would never see the pipe end and the destructor
        // would wait for its thread forever.
        win::UniqueHandle childOut(outWrite), childIn(inRead);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn.Get();
        startup.hStdOutput = childOut.Get();
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // The path is quoted because it may contain spaces. The string is not const, since
        // CreateProcessW may write to the command line it is given.
        std::wstring command = L"\"" + ServerPath() + L"\" " + arguments;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
            return;
        process_.Reset(info.hProcess);
        ::CloseHandle(info.hThread);
        // Started last, once the handles are in place. If the process could not be started there
        // is no thread, and the destructor has nothing to join.
        reader_ = std::thread([this] { Read(); });
    }
    // The process must end first: that closes its end of the pipe, which ends Read and lets the
    // join return.
    ~ServerProcess() {
        Kill();
        if (reader_.joinable()) reader_.join();
    }

    explicit operator bool() const { return static_cast<bool>(process_); }

    // Searches every line so far, so one printed before the call counts too. With a timeout of
    // zero it looks once.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout = kWait) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void Type(const std::string& line) {
        const std::string text = line + "\n";
        DWORD written = 0;
        ::WriteFile(input_.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    // Does nothing when the process has already ended, so the destructor can call it after a test
    // has. Termination only begins with the call, hence the wait for the process to be gone.
    void Kill() {
        if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.Get(), 9);
            ::WaitForSingleObject(process_.Get(), 10000);
        }
    }
    // The exit code once it has ended, or nothing.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs) {
        if (::WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.Get(), &code);
        return code;
    }

  private:
    // A read can end anywhere, so the unfinished part stays in pending. "rea" followed by
    // "dy\r\nou" gives the line "ready" and keeps "ou". Text without a line end is never recorded.
    void Read() {
        std::string pending;
        char buffer[512];
        DWORD n = 0;
        // Fails once the process is gone and the last write end of the pipe is closed, which is
        // how the thread ends.
        while (::ReadFile(output_.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
            pending.append(buffer, n);
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                pending.erase(0, end + 1);
                {
                    std::lock_guard lock(mutex_);
                    lines_.push_back(line);
                }
                changed_.notify_all();
            }
        }
    }

    win::UniqueHandle process_, output_, input_;
    std::thread reader_;
    // Guards lines_, which the reader thread fills and the tests copy or search.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

TEST(DevServerProcess, ServesPrintsTakesIncidentsAndRestartsOnTheSamePorts) {
    Library library;
    ASSERT_TRUE(library);
    const std::vector<int> ports = FreePorts();
    const std::wstring arguments = L"--command-port " + std::to_wstring(ports[0]) + L" --data-port " +
                                   std::to_wstring(ports[1]) + L" --audio-port " + std::to_wstring(ports[2]) +
                                   L" --user admin --password s3cret --fps 30 --size 352x288";

    RecordingSink sink;
    Library::Client client = library.Create();
    // Set before the sink is registered. Play is called each time the camera is ready, so the
    // second connection after the restart starts playing as well.
    sink.onStatus = [&](int code) {
        if (code == Code(ClientStatus::CameraReady)) client->Play();
    };
    client->RegisterCallBack(&sink);
    {
        ServerProcess server(arguments);
        ASSERT_TRUE(server);
        ASSERT_TRUE(server.WaitForLine("ready"));
        client->Connect(kHost, ports[0], ports[1], 1, L"admin", L"s3cret", nullptr);
        ASSERT_TRUE(sink.WaitForFrames(1, 2));
        EXPECT_EQ(sink.LastFrame().width, 352);

        EXPECT_EQ(client->SendCommand(-1, 1, 50, 7, nullptr), 1);
        EXPECT_TRUE(server.WaitForLine("command 50 camera 1 param 7"));

        server.Type("video-lost 1 on");
        EXPECT_TRUE(sink.WaitForStatus(ClientStatus::VideoLost));
        server.Type("video-lost 1 off");
        EXPECT_TRUE(sink.WaitForFrames(1, 2));

        // The I/O lines, to a link that subscribed; an output change is printed.
        ASSERT_EQ(client->SetMonitor(-1, 0, 0x21, TRUE, 0, 0), 1);
        server.Type("input 0 1 on");
        server.Type("gps 2 $GPRMC,1");
        // Both typed lines have to show up: the input as a remote event for pin 1, the GPS line as
        // an extended event with -1, the stream link's index.
        EXPECT_TRUE(sink.WaitFor([&] {
            const auto remotes = sink.Remotes();
            const auto extended = sink.ExtendedEvents();
            return std::any_of(remotes.begin(), remotes.end(),
                               [](const RecordingSink::Remote& r) { return r.code == 59 && r.pin == 1; }) &&
                   std::find(extended.begin(), extended.end(), std::make_pair(114, -1)) != extended.end();
        }));
        std::int32_t pinCommand[4] = {0, 1, 1, 0};  // module 0, pin 1, pressed
        EXPECT_EQ(client->SendCommand(-1, 0, 53, 0, pinCommand), 1);
        EXPECT_TRUE(server.WaitForLine("output 0 1 on"));

        server.Kill();  // while it streams
        ASSERT_TRUE(sink.WaitForStatus(ClientStatus::StreamStopped));
        // Counted only after StreamStopped has come, so a second report of the same loss before it
        // would be noticed.
        EXPECT_EQ(sink.StatusCount(ClientStatus::ServerClosed), 1);
        // The password was on the server's command line and used to log in, so this checks that no
        // output line repeats it.
        for (const std::string& line : server.Lines())
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
    // At once on the same ports, and it is found again.
    ServerProcess again(arguments);
    ASSERT_TRUE(again.WaitForLine("ready"));
    client->Connect(kHost, ports[0], ports[1], 2, L"admin", L"s3cret", nullptr);
    // The new connection asks for camera 2, so the frames awaited here cannot be left over from
    // the first one, which showed camera 1.
    ASSERT_TRUE(sink.WaitForFrames(2, 2));
    EXPECT_TRUE(Near(sink.LastFrame().topBand, devserver::CameraColour(2)));
    again.Type("quit");
    // An exit code of 0 shows that the server ended by itself, as Kill would have left 9.
    EXPECT_EQ(again.WaitForExit(10000), std::optional<DWORD>(0));
}

TEST(DevServerProcess, RefusesOptionsItDoesNotKnow) {
    ServerProcess server(L"--port 4550");
    // The process does start; it is the server that turns the option down, with exit code 2.
    ASSERT_TRUE(server);
    EXPECT_EQ(server.WaitForExit(10000), std::optional<DWORD>(2));
    EXPECT_FALSE(server.WaitForLine("ready", std::chrono::milliseconds(0)));
}

}  // namespace
