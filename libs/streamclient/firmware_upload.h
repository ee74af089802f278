// A firmware upgrade (generic command 64): a thread of its own reads the image named by the
// request, logs in on a control link of its own to the request's host and command port with the
// request's account, sends the image in pieces and posts its progress and status to the request's
// window. An image that is not one (short, records beyond its end, too large) sends nothing. Stop
// (command 65, the client's end) ends the link and joins the thread; the server keeps an image only
// when it arrived whole and checked.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "delivery.h"
#include "link.h"
#include "platform/firmware_upgrade.h"
#include "wire/bytes.h"

namespace streamclient {

// The page's message numbers, as the firmware page knows them.
inline constexpr UINT kFirmwareProgressMessage = 4690;  // lParam: step * 1000 + percent
inline constexpr UINT kFirmwareStatusMessage = 2258;    // wParam: FirmwareStatus; lParam: its value

// The step the progress message names once the server has the image.
inline constexpr int kFirmwareLastStep = 5;

class FirmwareUpload {
  public:
    // Takes what it needs from the request; the caller may clear it as soon as this returns.
    // `helloFlags` are those of the client's other links.
    FirmwareUpload(const FirmwareUpgradeRequest& request, std::uint32_t helloFlags);
    ~FirmwareUpload();
    FirmwareUpload(const FirmwareUpload&) = delete;
    FirmwareUpload& operator=(const FirmwareUpload&) = delete;

    // False when the request names no host, port, file or window, or the thread cannot start.
    bool Start() noexcept;
    // Ends the upload where it is and waits for its thread; nothing is posted after it returns.
    void Stop() noexcept;
    // The thread has posted its last message.
    bool Done() const noexcept { return done_; }

  private:
    void Run() noexcept;
    // The status that ends the upload.
    FirmwareStatus Upload();
    std::optional<FirmwareStatus> ReadImage(wire::Bytes& image) const;
    // The link, started unless Stop came first.
    bool StartLink();
    void Post(FirmwareStatus status, LPARAM value = 0) const noexcept;
    bool Stopping() const noexcept { return stopping_; }

    std::wstring path_;
    HWND window_ = nullptr;
    LinkTarget target_;
    Delivery quiet_;  // a delivery that reports nowhere: the link's notices are not the control's
    std::unique_ptr<Link> link_;

    std::mutex mutex_;  // orders the link's start against Stop
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace streamclient
