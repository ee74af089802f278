#include "link/device_settings.h"

#include <oleauto.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "link/info_variant.h"
#include "link/server_events.h"
#include "platform/device_blocks.h"
#include "platform/info_blocks.h"
#include "platform/io_records.h"
#include "platform/ptz_records.h"
#include "win/text.h"

namespace link {

namespace {

using namespace streamclient;

// Whether `value` fits a field of type T.
template <typename T>
constexpr bool Fits(int32_t value) noexcept {
    return value >= static_cast<int32_t>(std::numeric_limits<T>::min()) &&
           static_cast<int64_t>(value) <= static_cast<int64_t>(std::numeric_limits<T>::max());
}

// The two zero words that give the remote-configuration right back.
struct ReleaseBlock {
    uint32_t words[2];
};
static_assert(sizeof(ReleaseBlock) == 8);

}  // namespace

bool PutField(std::span<char> field, std::wstring_view text) {
    std::string ansi = win::ToAnsi(text);
    // The copy may hold a password: it is wiped before its memory goes back.
    const bool fits = ansi.size() < field.size() && ansi.find('\0') == std::string::npos;
    if (fits) {
        std::copy(ansi.begin(), ansi.end(), field.begin());
        field[ansi.size()] = '\0';
    }
    ::SecureZeroMemory(ansi.data(), ansi.size());
    return fits;
}

bool DeviceSettings::Send(int32_t index, int32_t camera, InfoCode code, uint32_t param, void* data) {
    WebCamClient* client = s_.client.get();
    return client && client->SendCommand(index, camera, ToCommand(code), param, data) != 0;
}

// ---- Network and ports ----

int32_t DeviceSettings::SetSVRStaticIP(int32_t index, const std::wstring& ip, const std::wstring& mask,
                                       const std::wstring& gateway, const std::wstring& dns1,
                                       const std::wstring& dns2) {
    NetworkSettingsBlock block{};
    block.kind = static_cast<uint16_t>(NetworkKind::StaticAddress);
    block.version = kNetworkBlockVersion;
    if (!PutField(block.address, ip) || !PutField(block.mask, mask) || !PutField(block.gateway, gateway) ||
        !PutField(block.dns1, dns1) || !PutField(block.dns2, dns2))
        return 0;
    return SendBlock(index, 0, InfoCode::NetworkSettings, block);
}

int32_t DeviceSettings::SetVSUsePPPoE(int32_t index, const std::wstring& user, const std::wstring& password) {
    NetworkSettingsBlock block{};
    block.kind = static_cast<uint16_t>(NetworkKind::PPPoE);
    block.version = kNetworkBlockVersion;
    const bool fits = PutField(block.user, user) && PutField(block.password, password);
    const int32_t result = fits ? SendBlock(index, 0, InfoCode::NetworkSettings, block) : 0;
    ::SecureZeroMemory(block.password, sizeof block.password);
    return result;
}

int32_t DeviceSettings::SetVSUseDHCP(int32_t index, int32_t) {
    NetworkSettingsBlock block{};
    block.kind = static_cast<uint16_t>(NetworkKind::DHCP);
    block.version = kNetworkBlockVersion;
    return SendBlock(index, 0, InfoCode::NetworkSettings, block);
}

int32_t DeviceSettings::SetVSHttpPort(int32_t index, int32_t port) {
    uint32_t word = static_cast<uint32_t>(port);
    return SendBlock(index, 0, InfoCode::HttpPort, word);
}

int32_t DeviceSettings::SetVSSPort(int32_t index, int32_t port) {
    if (!Fits<uint16_t>(port)) return 0;
    StreamPortsBlock block{};
    std::fill(std::begin(block.ports), std::end(block.ports), static_cast<uint16_t>(port));
    return SendBlock(index, 0, InfoCode::StreamPorts, block);
}

// ---- Video ----

int32_t DeviceSettings::SetIPDeviceResolution(int32_t index, int32_t camera, int32_t type, int32_t format,
                                              int32_t width, int32_t height, int32_t) {
    if (!Fits<uint16_t>(camera) || !Fits<uint8_t>(type) || !Fits<uint8_t>(format) || !Fits<uint16_t>(width) ||
        !Fits<uint16_t>(height))
        return 0;
    VideoSettingsBlock block{};
    block.camera = static_cast<uint16_t>(camera);
    block.resolutionType = static_cast<uint8_t>(type);
    block.videoFormat = static_cast<uint8_t>(format);
    block.width = static_cast<uint16_t>(width);
    block.height = static_cast<uint16_t>(height);
    return SendBlock(index, camera, InfoCode::VideoSettings, block);
}

int32_t DeviceSettings::SetIPDeviceVideoFrameRate(int32_t index, int32_t camera, int32_t frameRate, int32_t) {
    if (!Fits<uint16_t>(camera) || !Fits<uint16_t>(frameRate)) return 0;
    VideoSettingsBlock block{};
    block.camera = static_cast<uint16_t>(camera);
    block.frameRate = static_cast<uint16_t>(frameRate);
    return SendBlock(index, camera, InfoCode::VideoSettings, block);
}

int32_t DeviceSettings::SetIPDeviceVBRMode(int32_t index, int32_t camera, int32_t quality, int32_t) {
    if (!Fits<uint16_t>(camera)) return 0;
    VideoSettingsBlock block{};
    block.camera = static_cast<uint16_t>(camera);
    block.rateMode = static_cast<uint16_t>(RateMode::Variable);
    block.quality = quality;
    return SendBlock(index, camera, InfoCode::VideoSettings, block);
}

int32_t DeviceSettings::SetIPDeviceCBRMode(int32_t index, int32_t camera, int32_t bitRate, int32_t) {
    if (!Fits<uint16_t>(camera) || !Fits<uint16_t>(bitRate)) return 0;
    VideoSettingsBlock block{};
    block.camera = static_cast<uint16_t>(camera);
    block.rateMode = static_cast<uint16_t>(RateMode::Constant);
    block.bitRate = static_cast<uint16_t>(bitRate);
    return SendBlock(index, camera, InfoCode::VideoSettings, block);
}

int32_t DeviceSettings::SetIPDeviceShowLight(int32_t index, int32_t camera) {
    return Send(index, camera, InfoCode::ShowLight, 0, nullptr) ? 1 : 0;
}

// ---- Monitoring ----

int32_t DeviceSettings::SetIPDeviceMonitorStart(int32_t index, int32_t camera, int32_t enable, int32_t) {
    return Send(index, camera, enable != 0 ? InfoCode::MonitorStart : InfoCode::MonitorStop, 0, nullptr) ? 1 : 0;
}

int32_t DeviceSettings::SetIPDeviceMonitor(int32_t index, int32_t enable, int32_t reserved) {
    return SetIPDeviceMonitorStart(index, 0, enable, reserved);
}

int32_t DeviceSettings::SetIPDeviceMonitorMode(int32_t index, int32_t camera, int32_t mode, int32_t) {
    MonitorSettingsBlock block{};
    block.mode = mode;
    return SendBlock(index, camera, InfoCode::MonitorSettings, block);
}

int32_t DeviceSettings::SetIPDeviceCamMonitorType(int32_t index, int32_t camera, int32_t type, int32_t) {
    if (camera < 0 || camera >= kMonitorCameras || !Fits<uint8_t>(type)) return 0;
    MonitorSettingsBlock block{};
    block.cameraSelected[camera] = 1;
    block.cameraType[camera] = static_cast<uint8_t>(type);
    return SendBlock(index, camera, InfoCode::MonitorSettings, block);
}

int32_t DeviceSettings::SetIPDeviceIOMonitor(int32_t index, int32_t enable, int32_t) {
    MonitorSettingsBlock block{};
    block.ioSelected = 1;
    block.ioEnable = enable != 0 ? 1 : 0;
    return SendBlock(index, 0, InfoCode::MonitorSettings, block);
}

// ---- The clock ----

int32_t DeviceSettings::SetIPDeviceTimeSync(int32_t index, int32_t camera, win::dispatch::Date date,
                                            int32_t useTimeZone, int32_t timeZone) {
    if (!Fits<uint16_t>(useTimeZone)) return 0;
    TimeSettingsBlock block{};
    if (!::VariantTimeToSystemTime(date.value, &block.time)) return 0;
    block.kind = static_cast<uint16_t>(TimeKind::Sync);
    block.useTimeZone = static_cast<uint16_t>(useTimeZone);
    block.timeZone = timeZone;
    return SendBlock(index, camera, InfoCode::TimeSettings, block);
}

int32_t DeviceSettings::SetIPDeviceNTP(int32_t index, int32_t camera, const std::wstring& address, int32_t) {
    TimeSettingsBlock block{};
    block.kind = static_cast<uint16_t>(TimeKind::NTP);
    if (!PutField(block.ntpServer, address)) return 0;
    return SendBlock(index, camera, InfoCode::TimeSettings, block);
}

// ---- Extra data ----

int32_t DeviceSettings::SetVSExtraData(int32_t index, int32_t command, int32_t camera, int32_t enable, int32_t length,
                                       const win::dispatch::RawVariant& data) {
    // The bytes are read from an address in the caller's memory, which only a caller in this
    // process can mean.
    if (Untrusted() || length < 0 || length > kMaxExtraDataBytes || !s_.client.get()) return 0;
    const auto* bytes = static_cast<const uint8_t*>(AddressOf(*data.value.Get()));
    if (length > 0 && !bytes) return 0;
    ExtraDataHeader header{};
    header.totalLength = static_cast<uint32_t>(kExtraDataHeaderBytes + length);
    header.command = command;
    header.enable = enable;
    header.camera = camera;
    header.dataLength = static_cast<uint32_t>(length);
    std::vector<uint8_t> block(kExtraDataHeaderBytes + length + kExtraDataSpareBytes);
    std::memcpy(block.data(), &header, sizeof header);
    if (length > 0) std::memcpy(block.data() + kExtraDataHeaderBytes, bytes, static_cast<size_t>(length));
    return Send(index, camera, InfoCode::ExtraData, 0, block.data()) ? 1 : 0;
}

// ---- The server's camera popup, stored records and instant recording ----

int32_t DeviceSettings::SVRCameraPopup(int32_t index, int32_t camera, int32_t enable, int32_t) {
    return Send(index, camera, InfoCode::CameraPopup, static_cast<uint32_t>(enable), nullptr) ? 1 : 0;
}

int32_t DeviceSettings::ResetZigbeeHDDData(int32_t index, int32_t camera, int32_t remove, int32_t) {
    return Send(index, camera, InfoCode::ZigbeeReset, static_cast<uint32_t>(remove), nullptr) ? 1 : 0;
}

int32_t DeviceSettings::SetSVRCamInstantRecord(int32_t index, int32_t camera, int32_t enable, int32_t, int32_t) {
    // A camera beyond the mask's 32 bits would wrap onto another camera.
    if (index < 0 || camera < 0 || camera >= kInstantRecordCameras || !s_.client.get()) return 0;
    if (!s_.queries.HasRight(index, enable != 0 ? kRightStartRecording : kRightStopRecording)) return 0;
    InstantRecordBlock block{1u << camera};
    return Send(index, camera, InfoCode::InstantRecord, static_cast<uint32_t>(enable), &block) ? 1 : 0;
}

int32_t DeviceSettings::StartRecvWeigandInfo(int32_t index, int32_t enable, int32_t type, int32_t) {
    // The switch travels in the camera word; the page learns nothing from the answer.
    Send(index, enable, InfoCode::WiegandReception, static_cast<uint32_t>(type), nullptr);
    return 0;
}

// ---- The remote-configuration right ----

bool DeviceSettings::ReleaseRight(int32_t index) {
    if (!s_.client) return false;
    // A device grants no such right: there is nothing to give back.
    if (s_.link.IsDeviceMode()) return true;
    ReleaseBlock block{};
    return s_.multiplexer.SendBlock(InfoCode::ReleaseRemoteConfig, index, 0, &block);
}

int32_t DeviceSettings::IOReleaseRemoteConfigPrev(int32_t index) {
    return index >= 0 && ReleaseRight(index) ? 1 : 0;
}

bool DeviceSettings::ReleaseRemoteControl(int32_t) {
    return s_.link.HasControlLink() && ReleaseRight(s_.link.ServerIndex());
}

// ---- The viewer's settings block ----

bool DeviceSettings::GetSettingsBlock536(void* buffer) {
    if (!buffer || !s_.link.HasControlLink()) return false;
    // Read into a block of our own: what the caller holds changes only for a whole answer.
    ViewerSettingsBlock block{};
    if (!Send(s_.link.ServerIndex(), s_.link.CurrentCamera(), InfoCode::SettingsBlock, 0, &block)) return false;
    std::memcpy(buffer, &block, sizeof block);
    return true;
}

bool DeviceSettings::SetSettingsBlock536(const void* source) {
    if (!source || !s_.link.HasControlLink()) return false;
    ViewerSettingsBlock block;
    std::memcpy(&block, source, sizeof block);
    block.camera = s_.link.CurrentCamera();
    return Send(s_.link.ServerIndex(), block.camera, InfoCode::SetSettingsBlock, 0, &block);
}

bool DeviceSettings::ExchangeSettingsBlock(int32_t set, void* buffer) {
    if (!buffer) return false;
    return set == 0 ? GetSettingsBlock536(buffer) : SetSettingsBlock536(buffer);
}

void DeviceSettings::ReadSettingsBlockAtLogin() {
    ViewerSettingsBlock block{};
    GetSettingsBlock536(&block);
}

// ---- RS-485 ----

int32_t DeviceSettings::SendToRS485(int32_t index, const std::wstring& data, int32_t port, int32_t) {
    const std::optional<std::vector<uint8_t>> bytes = ParseRS485Text(data);
    if (!bytes) return -1;
    RS485DataBlock block{static_cast<int32_t>(bytes->size()), bytes->data()};
    return s_.multiplexer.SendBlock(InfoCode::RS485Data, index, port, &block) ? block.length : -1;
}

}  // namespace link
