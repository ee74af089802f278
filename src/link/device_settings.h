// The settings of an IP device that the page changes: its network, HTTP and stream ports, each
// camera's video, what it monitors, its clock, and the server's camera popup, instant recording
// and stored Zigbee records; the release of the remote-configuration right; bytes for a camera's
// RS-485 port; extra data for the server. Each method builds one zero-filled block and sends it
// with the client library's generic command, on the caller's thread.
//
// A text that does not fit its field whole is refused, as is a number its field cannot hold: half
// an address, or a port cut to 16 bits, would lock the device out. A refused call sends nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/client_library.h"
#include "link/command_multiplexer.h"
#include "link/link_view.h"
#include "link/server_queries.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "win/dispatch.h"

namespace link {

// Copies `text` into a block's text field with its terminating zero: false, and the field left
// as it was, when the text does not fit whole (or holds a zero of its own).
bool PutField(std::span<char> field, std::wstring_view text);

// The most data SetVSExtraData carries after its header: what a server takes.
inline constexpr int32_t kMaxExtraDataBytes = static_cast<int32_t>(streamclient::kMaxSceneChangeBytes);
// The bytes the extra-data buffer keeps after the data.
inline constexpr size_t kExtraDataSpareBytes = 1024;

class DeviceSettings {
  public:
    struct Setup {
        const core::ClientObject& client;
        const LinkView& link;
        ServerQueries& queries;                 // the rights of instant recording
        CommandMultiplexer& multiplexer;        // SetInfo's release and RS-485 rows
        std::function<bool()> untrustedCaller;  // the container asked for a control safe for untrusted callers
    };

    explicit DeviceSettings(Setup setup) : s_(std::move(setup)) {}
    DeviceSettings(const DeviceSettings&) = delete;
    DeviceSettings& operator=(const DeviceSettings&) = delete;

    // Network and ports: 1 when the device took the block, else 0.
    int32_t SetSVRStaticIP(int32_t index, const std::wstring& ip, const std::wstring& mask, const std::wstring& gateway,
                           const std::wstring& dns1, const std::wstring& dns2);
    int32_t SetVSUsePPPoE(int32_t index, const std::wstring& user, const std::wstring& password);
    int32_t SetVSUseDHCP(int32_t index, int32_t reserved);
    int32_t SetVSHttpPort(int32_t index, int32_t port);
    int32_t SetVSSPort(int32_t index, int32_t port);

    // A camera's video.
    int32_t SetIPDeviceResolution(int32_t index, int32_t camera, int32_t type, int32_t format, int32_t width,
                                  int32_t height, int32_t reserved);
    int32_t SetIPDeviceVideoFrameRate(int32_t index, int32_t camera, int32_t frameRate, int32_t reserved);
    int32_t SetIPDeviceVBRMode(int32_t index, int32_t camera, int32_t quality, int32_t reserved);
    int32_t SetIPDeviceCBRMode(int32_t index, int32_t camera, int32_t bitRate, int32_t reserved);
    int32_t SetIPDeviceShowLight(int32_t index, int32_t camera);

    // Monitoring.
    int32_t SetIPDeviceMonitorStart(int32_t index, int32_t camera, int32_t enable, int32_t reserved);
    int32_t SetIPDeviceMonitor(int32_t index, int32_t enable, int32_t reserved);
    int32_t SetIPDeviceMonitorMode(int32_t index, int32_t camera, int32_t mode, int32_t reserved);
    // Cameras 0 to 7.
    int32_t SetIPDeviceCamMonitorType(int32_t index, int32_t camera, int32_t type, int32_t reserved);
    int32_t SetIPDeviceIOMonitor(int32_t index, int32_t enable, int32_t reserved);

    // The clock: set once from an automation date, or kept by an NTP server.
    int32_t SetIPDeviceTimeSync(int32_t index, int32_t camera, win::dispatch::Date date, int32_t useTimeZone,
                                int32_t timeZone);
    int32_t SetIPDeviceNTP(int32_t index, int32_t camera, const std::wstring& address, int32_t reserved);

    // `data`'s data word is the address of `length` bytes in the caller's memory: refused for a
    // caller the container marked untrusted, and for a length below 0 or above kMaxExtraDataBytes.
    int32_t SetVSExtraData(int32_t index, int32_t command, int32_t camera, int32_t enable, int32_t length,
                           const win::dispatch::RawVariant& data);

    // The server's camera popup and stored Zigbee records.
    int32_t SVRCameraPopup(int32_t index, int32_t camera, int32_t enable, int32_t reserved);
    int32_t ResetZigbeeHDDData(int32_t index, int32_t camera, int32_t remove, int32_t reserved);
    // Recording on request: the start right to start, the stop right to stop; cameras 0 to 31.
    int32_t SetSVRCamInstantRecord(int32_t index, int32_t camera, int32_t enable, int32_t type, int32_t reserved);
    // Wiegand reception on (enable) or off; reports 0 whatever the server answers.
    int32_t StartRecvWeigandInfo(int32_t index, int32_t enable, int32_t type, int32_t reserved);

    // The remote-configuration right given back: on an I/O link (1, or 0 when the server did not
    // take it, or for a link index below 0), or on the control link.
    int32_t IOReleaseRemoteConfigPrev(int32_t index);
    bool ReleaseRemoteControl(int32_t reserved);

    // The viewer's settings block of the current camera on the control link: read into the caller's
    // 536 bytes (left as they were when it could not be read), or uploaded with the camera set.
    bool GetSettingsBlock536(void* buffer);
    bool SetSettingsBlock536(const void* block);
    // The viewer's exchange: `set` 0 reads the block into `buffer`, otherwise uploads it.
    bool ExchangeSettingsBlock(int32_t set, void* buffer);
    // At each login, on the library's thread: the block of the camera the login starts on is read,
    // as every login has asked the server for it. The viewer reads its own copy when it needs one.
    void ReadSettingsBlockAtLogin();

    // Hex pairs for RS-485 port `port` (a last odd digit dropped): the byte count, or -1 for an
    // empty or too long text, another character, or a send that failed.
    int32_t SendToRS485(int32_t index, const std::wstring& data, int32_t port, int32_t time);

  private:
    bool Send(int32_t index, int32_t camera, streamclient::InfoCode code, uint32_t param, void* data);
    template <typename Block>
    int32_t SendBlock(int32_t index, int32_t camera, streamclient::InfoCode code, Block& block) {
        return Send(index, camera, code, 0, &block) ? 1 : 0;
    }
    bool ReleaseRight(int32_t index);
    bool Untrusted() const { return s_.untrustedCaller && s_.untrustedCaller(); }

    Setup s_;
};

}  // namespace link
