#include "soak_server.h"

#include <winsock2.h>

#include <string>

namespace soak {

namespace {

constexpr DWORD kReadyTimeoutMs = 15000;

}  // namespace

bool ServerProcess::Start() {
    Stop();
    // Ports the system hands out for 127.0.0.1 now, held together so that the three differ. They are
    // let go again before the server binds them; on this machine nothing competes for them between.
    SOCKET keep[3];
    std::uint16_t ports[3] = {};
    for (int i = 0; i < 3; ++i) {
        keep[i] = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (keep[i] != INVALID_SOCKET && ::bind(keep[i], reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(keep[i], reinterpret_cast<sockaddr*>(&address), &size) == 0)
            ports[i] = ntohs(address.sin_port);
    }
    for (SOCKET s : keep)
        if (s != INVALID_SOCKET) ::closesocket(s);
    for (std::uint16_t port : ports)
        if (!port) return false;
    commandPort_ = ports[0];
    dataPort_ = ports[1];
    audioPort_ = ports[2];

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!::CreatePipe(&childInput, input_.Put(), &inherit, 0)) return false;
    win::UniqueHandle childInputOwned(childInput);
    if (!::CreatePipe(output_.Put(), &childOutput, &inherit, 0)) return false;
    win::UniqueHandle childOutputOwned(childOutput);
    ::SetHandleInformation(input_.Get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output_.Get(), HANDLE_FLAG_INHERIT, 0);

    std::wstring command = L"\"" + program_ + L"\" --command-port " + std::to_wstring(commandPort_) + L" --data-port " +
                           std::to_wstring(dataPort_) + L" --audio-port " + std::to_wstring(audioPort_) +
                           L" --user viewer --password s3cret";
    STARTUPINFOW startup{sizeof startup};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program_.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &started))
        return false;
    process_.Reset(started.hProcess);
    ::CloseHandle(started.hThread);
    // Only the child holds its ends now: its death breaks the pipe and ends the reader.
    childInputOwned.Reset();
    childOutputOwned.Reset();

    ready_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    reader_.Start([this] { ReadOutput(); });
    const HANDLE waits[] = {ready_.Get(), process_.Get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, kReadyTimeoutMs) != WAIT_OBJECT_0) {
        Stop();
        return false;
    }
    return true;
}

void ServerProcess::Stop() {
    if (process_) {
        ::TerminateProcess(process_.Get(), 1);
        ::WaitForSingleObject(process_.Get(), INFINITE);
    }
    input_.Reset();
    reader_.Join();
    output_.Reset();
    process_.Reset();
    ready_.Reset();
}

void ServerProcess::Kill() noexcept {
    if (process_) ::TerminateProcess(process_.Get(), 1);
}

void ServerProcess::Stall(bool on) noexcept {
    const char* line = on ? "stall on\n" : "stall off\n";
    DWORD written = 0;
    if (input_)
        ::WriteFile(input_.Get(), line, static_cast<DWORD>(std::char_traits<char>::length(line)), &written, nullptr);
}

bool ServerProcess::Running() const noexcept {
    return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

void ServerProcess::ReadOutput() noexcept {
    std::string line;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(output_.Get(), buffer, sizeof buffer, &read, nullptr) && read) {
        if (!ready_ || ::WaitForSingleObject(ready_.Get(), 0) == WAIT_OBJECT_0) continue;
        for (DWORD i = 0; i < read; ++i) {
            if (buffer[i] != '\n') {
                if (line.size() < 256) line += buffer[i];
                continue;
            }
            if (line == "ready" || line == "ready\r") ::SetEvent(ready_.Get());
            line.clear();
        }
    }
}

}  // namespace soak
