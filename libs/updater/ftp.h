// Files of the update server, read over FTP through the system's internet client. One session per
// check or download; Abort, from any thread, closes it, which ends a transfer under way.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/updater.h"

namespace updater {

class FtpSession {
  public:
    FtpSession() = default;
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;
    ~FtpSession();

    // Logs in; false when the server can't be reached or refuses the login, or after Abort.
    bool Open(const UpdateServerDescriptor& server) noexcept;
    // The whole file (binary), or nothing when it is missing, longer than `maxBytes`, or the
    // transfer failed or was aborted. `progress` is told the bytes read so far.
    std::optional<std::vector<std::uint8_t>> Get(const std::string& path, std::size_t maxBytes,
                                                 const std::function<void(std::size_t)>& progress = {});
    // Ends the session; every later call fails.
    void Abort() noexcept;

  private:
    HINTERNET Connection() noexcept;

    std::mutex mutex_;
    HINTERNET internet_ = nullptr;
    HINTERNET connection_ = nullptr;
    std::atomic<bool> aborted_{false};
};

}  // namespace updater
