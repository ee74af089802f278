// The server's small questions (video lost, an input pin, a camera's recording, people counts, the
// Zigbee, ITBox and stored-record queries), the client library's single switches (pause, resume,
// decoder, map client, KRIC) and the control's state getters of the link. All on the caller's
// thread; without a client object each reports its failure value and sends nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/client_library.h"
#include "link/link_state.h"
#include "link/link_view.h"
#include "platform/info_code.h"

namespace link {

class DeviceQueries {
  public:
    struct Setup {
        const core::ClientObject& client;
        LinkState& state;
        const LinkView& link;
        std::function<std::wstring()> ipAddress;    // the IpAddress property
        std::function<std::wstring()> currentHost;  // the host the connection settings name
        std::function<std::wstring(std::wstring_view)> resolveHost;
    };

    explicit DeviceQueries(Setup setup) : s_(std::move(setup)) {}
    DeviceQueries(const DeviceQueries&) = delete;
    DeviceQueries& operator=(const DeviceQueries&) = delete;

    // 1 when the server answers yes, 0 for no or no answer.
    int32_t IsCamVideoLost(int32_t index, int32_t camera);
    int32_t GeInputPinStatus(int32_t index, int32_t module, int32_t pin);
    int32_t GetCamRecordStatus(int32_t index, int32_t camera);
    // The counts of camera `camera`; 1 when the server took the request.
    int32_t GetCountInfo2(int32_t index, int32_t camera, int32_t type, int32_t reserved);
    // 0 when the device took the request, -1 when it refused it (its status word) or did not answer.
    int32_t GetZibeeInfo(int32_t index, int32_t start, int32_t reserved);
    int32_t GetITBoxInfo(int32_t index, int32_t camera, int32_t type, int32_t reserved1, int32_t reserved2);
    // The device's answer about its stored records, or -1 as above.
    int32_t GetPreGPSDataStroeInDevice(int32_t index, int32_t command, int32_t reserved);
    int32_t GetPreZigbeeDataStroeInDevice(int32_t index, int32_t command, int32_t reserved);

    // Device mode, at each login: the device names the index its commands go to. Nothing changes
    // when it does not answer.
    void QueryServerIndex();

    // The client library's switches: TRUE, or FALSE without a client object.
    bool PauseX();
    bool ResumeX();
    bool CheckEmapClient(bool flag);
    bool EnableVidDecoder(bool flag);
    bool SetUseKRIC(bool flag, int32_t reserved);
    int32_t GetUserCount();
    // CompressDataCallback for each frame.
    bool GetVidCompressData(bool flag);
    bool SetAPID(int32_t id, int32_t reserved1, int32_t reserved2);

    // State getters.
    int32_t GetVersion() const noexcept;
    int32_t GetSVRVersion() const noexcept { return s_.state.serverVersion; }
    int32_t GetSVRImageID() const noexcept { return 0; }
    int32_t GetCurrentCodecID() const noexcept { return s_.state.videoCodec; }
    std::wstring GetOutModuleName(int32_t) const { return {}; }
    std::wstring GetDNSName();
    std::wstring GetConnectIP();

  private:
    bool Send(int32_t index, int32_t camera, streamclient::InfoCode code, uint32_t param, void* data);
    int32_t AuxiliaryInfo(int32_t index, int32_t camera, streamclient::InfoCode code, uint32_t param, int32_t value);
    int32_t StoredData(int32_t index, streamclient::InfoCode code, int32_t command, int32_t camera);

    Setup s_;
};

}  // namespace link
