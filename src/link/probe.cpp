#include "link/probe.h"

#include <array>

#include "link/address.h"
#include "win/socket.h"

namespace link {

ProbeResult ReadProbe(const std::function<bool(uint32_t& word)>& next) {
    uint32_t greeting = 0;
    if (!next(greeting)) return {};
    if (greeting != kGreetingKoRb && greeting != kGreetingKSvR)
        return {ProbeKind::Other, static_cast<int32_t>(greeting), 0};
    uint32_t words[3];
    for (uint32_t& w : words)
        if (!next(w)) return {};
    // The first word is of no use to the probe; the device id and the version follow it.
    return {greeting == kGreetingKoRb ? ProbeKind::KoRb : ProbeKind::KSvR, static_cast<int32_t>(words[2]),
            static_cast<int32_t>(words[1])};
}

ProbeResult ProbeServerType(const std::wstring& host, uint16_t port, DWORD timeoutMs, HANDLE stop) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    auto left = [&]() -> DWORD {
        const ULONGLONG now = ::GetTickCount64();
        return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    };
    win::Connection connection;
    if (win::Connection::Open(host, port, timeoutMs, stop, connection) != win::Io::Done) return {};
    ProbeResult result = ReadProbe([&](uint32_t& word) {
        std::array<uint8_t, 4> bytes{};
        const DWORD wait = left();
        if (wait == 0 || connection.ReceiveAll(bytes, wait, stop) != win::Io::Done) return false;
        word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
        return true;
    });
    connection.Shutdown();
    return result;
}

bool ProbeWorker::Start(const std::wstring& address, uint16_t port) {
    std::lock_guard runs(runs_);
    EndRun();
    try {
        stop_ = win::MakeEvent();
        if (!stop_) return false;
        return thread_.Start([this, address, port, stop = stop_.Get()] {
            const std::wstring host = ResolveHost(address, kLookupTimeoutMs, stop);
            const ProbeResult result = ProbeServerType(host, port, kProbeTimeoutMs, stop);
            if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return;  // cancelled: nobody waits for it
            *result_.Lock() = result;
            poster_.Post(done_);
        });
    } catch (...) {
        return false;  // out of memory
    }
}

void ProbeWorker::Cancel() noexcept {
    std::lock_guard runs(runs_);
    EndRun();
}

void ProbeWorker::EndRun() noexcept {
    if (stop_) ::SetEvent(stop_.Get());
    thread_.Join();
    *result_.Lock() = std::nullopt;
}

}  // namespace link
