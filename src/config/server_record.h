// The page's switches for the server's own recording, I/O monitoring and schedule: StartSVRRecord,
// IOStartSVRRecord, StartSVRSchedule and StartSVRIOMonitor. Each checks the server's version and
// the user's right before it sends, and answers FALSE when it sent nothing or the client library
// refused the command. Everything runs on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/info_code.h"

namespace config {

// Servers that take a recording switch per camera, and those that take the monitoring and schedule
// switches.
inline constexpr int32_t kRecordSwitchVersion = 7100;
inline constexpr int32_t kServerSwitchVersion = 7020;
// The recording block carries cameras 0 to 31.
inline constexpr int kRecordBlockCameras = 32;

// The bytes of SetInfo 23 and 24. The page stops with kSwitchStop; StartSVRIOMonitor stops with
// kMonitorStopByMethod, which the server reads as a stop as well.
inline constexpr uint8_t kSwitchStart = 1;
inline constexpr uint8_t kSwitchStop = 2;
inline constexpr uint8_t kMonitorStopByMethod = 0;

class ServerRecording {
  public:
    struct Parts {
        std::function<int32_t()> serverIndex;    // the control link's; -1 before a connection
        std::function<int32_t()> serverVersion;  // the control link's server
        // The user's rights on link `index`, masked (0: not granted or not known).
        std::function<uint32_t(int32_t index, uint32_t mask)> hasRight;
        // GetInfo `code` of link `index` into `block` as prefilled; false when it was not answered.
        std::function<bool(int32_t index, streamclient::InfoCode code, void* block)> query;
        // SetInfo `code` to link `index` for the current camera; false when the library refused it.
        std::function<bool(int32_t index, streamclient::InfoCode code, void* block)> send;
        // A message box over the control with the language text of `key`.
        std::function<void(std::wstring_view key)> showMessage;
    };

    explicit ServerRecording(Parts parts) : p_(std::move(parts)) {}
    ServerRecording(const ServerRecording&) = delete;
    ServerRecording& operator=(const ServerRecording&) = delete;

    // Starts or stops one camera's recording on the control link's server, keeping the others as
    // the server reports them.
    bool StartSVRRecord(int16_t camera, bool enable);
    // The same on I/O link `index`, whatever its server's version.
    bool IOStartSVRRecord(int32_t index, int16_t camera, bool enable, int32_t reserved);
    bool StartSVRSchedule(bool enable);
    bool StartSVRIOMonitor(bool enable);

  private:
    bool SwitchCamera(int32_t index, int16_t camera, bool enable);

    Parts p_;
};

}  // namespace config
