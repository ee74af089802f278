// The server-type probe: a connection to the server's command port that sends nothing and reads
// the server's greeting, to tell a recorder from a single device before the login. It never waits
// longer than its time-out, and reads whole 32-bit words however the network splits them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace link {

enum class ProbeKind : int32_t {
    Failed = -1,
    Other = 0,   // any other greeting
    KoRb = 1,    // a single device
    KSvR = 5000  // a stream hub: left as it is
};

// The greetings as little-endian words of their four letters.
inline constexpr uint32_t kGreetingKoRb = 0x62526F4B;  // "KoRb"
inline constexpr uint32_t kGreetingKSvR = 0x5276534B;  // "KSvR"

struct ProbeResult {
    ProbeKind kind = ProbeKind::Failed;
    int32_t version = 0;
    int32_t deviceId = 0;
    friend bool operator==(const ProbeResult&, const ProbeResult&) = default;
};

// The exchange over a source of little-endian words; `next` gives false when the connection
// closed, failed or timed out before a whole word came.
ProbeResult ReadProbe(const std::function<bool(uint32_t& word)>& next);

inline constexpr DWORD kProbeTimeoutMs = 2000;

// Connects to `host` (as ResolveHost gives it) on `port`, reads the greeting and shuts the
// connection down. The whole exchange, name lookup aside, ends within `timeoutMs`, or as soon
// as `stop` (when given) is set.
ProbeResult ProbeServerType(const std::wstring& host, uint16_t port, DWORD timeoutMs = kProbeTimeoutMs,
                            HANDLE stop = nullptr);

}  // namespace link
