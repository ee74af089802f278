// The server-type probe: a connection to the server's command port that sends nothing and reads
// the server's greeting, to tell a recorder from a single device before the login. It never waits
// longer than its time-out, and reads whole 32-bit words however the network splits them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/poster.h"
#include "link/address.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/thread.h"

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

// The name lookup and the probe of one connect, on a thread of their own, so that the thread that
// connects never waits for the network. When both have ended, `done` is posted to the control's
// window, whose handler takes the outcome. Start and Cancel return at once: every wait of the
// thread also waits for its stop event.
class ProbeWorker {
  public:
    ProbeWorker(core::MessagePoster& poster, ombrix::PrivateMessage done) noexcept : poster_(poster), done_(done) {}
    ~ProbeWorker() { Cancel(); }
    ProbeWorker(const ProbeWorker&) = delete;
    ProbeWorker& operator=(const ProbeWorker&) = delete;

    // Cancels a run under way, then reduces `address` to a host, looks it up (ResolveHost) and
    // probes `port` there. False when no thread could be started.
    bool Start(const std::wstring& address, uint16_t port);
    // Ends a run under way, if any; its outcome is dropped, also when it has been posted already.
    void Cancel() noexcept;
    // The result of the run that ended, once; nothing when it was cancelled.
    std::optional<ProbeResult> Take() noexcept { return std::exchange(*result_.Lock(), std::nullopt); }

  private:
    void EndRun() noexcept;  // with `runs_` held

    core::MessagePoster& poster_;
    const ombrix::PrivateMessage done_;
    std::mutex runs_;  // one Start or Cancel at a time
    win::UniqueHandle stop_;
    win::Thread thread_;
    win::Guarded<std::optional<ProbeResult>> result_;
};

}  // namespace link
