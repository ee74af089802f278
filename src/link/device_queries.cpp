#include "link/device_queries.h"

#include "core/connection_settings.h"
#include "link/server_link.h"
#include "platform/device_blocks.h"
#include "platform/info_blocks.h"

namespace link {

using namespace streamclient;

bool DeviceQueries::Send(int32_t index, int32_t camera, InfoCode code, uint32_t param, void* data) {
    WebCamClient* client = s_.client.get();
    return client && client->SendCommand(index, camera, ToCommand(code), param, data) != 0;
}

// ---- Questions ----

int32_t DeviceQueries::IsCamVideoLost(int32_t index, int32_t camera) {
    return Send(index, camera, InfoCode::VideoLostQuery, 0, nullptr) ? 1 : 0;
}

int32_t DeviceQueries::GeInputPinStatus(int32_t index, int32_t module, int32_t pin) {
    return Send(index, pin, InfoCode::InputPinQuery, static_cast<uint32_t>(module), nullptr) ? 1 : 0;
}

int32_t DeviceQueries::GetCamRecordStatus(int32_t index, int32_t camera) {
    return Send(index, camera, InfoCode::CameraRecordQuery, 0, nullptr) ? 1 : 0;
}

int32_t DeviceQueries::GetCountInfo2(int32_t index, int32_t camera, int32_t type, int32_t) {
    return Send(index, camera, InfoCode::CountInfo, static_cast<uint32_t>(type), nullptr) ? 1 : 0;
}

int32_t DeviceQueries::AuxiliaryInfo(int32_t index, int32_t camera, InfoCode code, uint32_t param, int32_t value) {
    AuxiliaryInfoBlock block{};
    block.value = value;
    // A reply that did not come leaves the block as it was, which is no answer at all.
    if (!Send(index, camera, code, param, &block)) return -1;
    return block.status == 0 ? 0 : -1;
}

int32_t DeviceQueries::GetZibeeInfo(int32_t index, int32_t start, int32_t reserved) {
    return AuxiliaryInfo(index, reserved, InfoCode::ZigbeeInfo, static_cast<uint32_t>(start), reserved);
}

int32_t DeviceQueries::GetITBoxInfo(int32_t index, int32_t, int32_t type, int32_t, int32_t) {
    return AuxiliaryInfo(index, s_.link.CurrentCamera(), InfoCode::ITBoxInfo, static_cast<uint32_t>(type), 0);
}

int32_t DeviceQueries::StoredData(int32_t index, InfoCode code, int32_t command, int32_t camera) {
    StoredDataBlock block{};
    block.command = command;
    block.camera = camera;
    if (!Send(index, camera, code, static_cast<uint32_t>(command), &block)) return -1;
    return block.status == 0 ? block.answer : -1;
}

int32_t DeviceQueries::GetPreGPSDataStroeInDevice(int32_t index, int32_t command, int32_t reserved) {
    return StoredData(index, InfoCode::StoredGPSData, command, reserved);
}

int32_t DeviceQueries::GetPreZigbeeDataStroeInDevice(int32_t index, int32_t command, int32_t reserved) {
    return StoredData(index, InfoCode::StoredZigbeeData, command, reserved);
}

void DeviceQueries::QueryServerIndex() {
    StateWord index{0};
    // An index the client library cannot name would send every later command astray: the one
    // held stays.
    if (!Send(0, s_.link.CurrentCamera(), InfoCode::ServerIndex, 0, &index)) return;
    const auto named = static_cast<int32_t>(index.value);
    if (named >= 0 && named < kServerIndexCount) s_.state.serverIndex = named;
}

// ---- The client library's switches ----

bool DeviceQueries::PauseX() {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    client->Pause();
    return true;
}

bool DeviceQueries::ResumeX() {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    client->Resume();
    return true;
}

bool DeviceQueries::CheckEmapClient(bool flag) {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    client->CheckEmapClient(flag ? TRUE : FALSE);
    return true;
}

bool DeviceQueries::EnableVidDecoder(bool flag) {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    client->DisableDecoder(flag ? FALSE : TRUE);
    return true;
}

bool DeviceQueries::SetUseKRIC(bool flag, int32_t) {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    client->SetUseKRIC(flag ? TRUE : FALSE, 0);
    return true;
}

int32_t DeviceQueries::GetUserCount() {
    WebCamClient* client = s_.client.get();
    return client ? client->GetUserCount() : 0;
}

bool DeviceQueries::GetVidCompressData(bool flag) {
    s_.state.compressedData = flag;
    return true;
}

bool DeviceQueries::SetAPID(int32_t id, int32_t, int32_t) {
    s_.state.accessPointId = id;
    return true;
}

// ---- State ----

int32_t DeviceQueries::GetVersion() const noexcept {
    return kControlVersion;
}

std::wstring DeviceQueries::GetDNSName() {
    return s_.ipAddress ? core::StripUrl(s_.ipAddress()) : std::wstring();
}

std::wstring DeviceQueries::GetConnectIP() {
    if (!s_.currentHost || !s_.resolveHost) return {};
    return s_.resolveHost(s_.currentHost());
}

}  // namespace link
