#include "link/server_queries.h"

#include <array>

#include "platform/info_blocks.h"

namespace link {

namespace {

using namespace streamclient;

constexpr wchar_t kBusyText[] = L"IDS_LIVE_DATA_SENDING";
constexpr int kBusyCloseCount = 2;

// Servers from which the state queries are answered.
constexpr int32_t kCameraStateVersion = 7100;  // camera attributes, recording state
constexpr int32_t kServerStateVersion = 7020;  // schedule and I/O monitoring state

constexpr int32_t kUnsupported = -1;
// What the recording state's camera word is preset to.
constexpr uint32_t kRecordMaskPreset = 0xFFFF;

// GetRemotControlPrev: the right each iCmd asks about; 5 to 7 have rules of their own.
constexpr std::array<uint32_t, 10> kControlRights = {kRightCameraSettings,
                                                     kRightStartRecording,
                                                     kRightStopRecording,
                                                     kRightStartSchedule,
                                                     kRightStopSchedule,
                                                     0,
                                                     0,
                                                     0,
                                                     kRightPTZ,
                                                     kRightMicrophone};
// IOGetRemoteConfigPrev: the right each iCmd asks about.
constexpr std::array<uint32_t, 10> kLinkRights = {
    kRightCameraSettings, kRightStartRecording, kRightStopRecording,  kRightStartSchedule, kRightStopSchedule,
    kRightImageAndIO,     kRightLocalRecording, kRightLocalRecording, kRightPTZ,           kRightMicrophone};

}  // namespace

win::Variant ServerQueries::GetInfo(int32_t code, int32_t index, const std::wstring&,
                                    const win::dispatch::RawVariant& arg) {
    const VARIANT& v = *arg.value.Get();
    if (const Forward* row = FindForward(kGetInfoForwards, code)) {
        if (Untrusted()) return Failure(row->result);
        void* reply = AddressOf(v);
        if (!reply) return Failure(row->result);
        int32_t camera = row->camera == CameraArg::Current ? s_.link.CurrentCamera() : 0;
        return BoolResult(row->result, Send(index, camera, row->code, reply, row->busy));
    }
    if (Contains(kGetInfoLocalAddressCodes, code) && Untrusted()) return {};
    switch (static_cast<InfoCode>(code)) {
        case InfoCode::RsaFailure:
            return BoolResult(ResultForm::Bool, s_.link.RsaFailed());
        case InfoCode::RefusalCode:
            return I4Result(s_.link.RefusalCode());
        case InfoCode::AccountQuery:
            // Nothing is written before the first account request.
            if (s_.accounts) s_.accounts->CopyHint(AddressOf(v));
            return {};
        default:
            // Codes without a meaning: nothing.
            return {};
    }
}

bool ServerQueries::Query(InfoCode code, int32_t index, void* reply) {
    const Forward* row = FindForward(kGetInfoForwards, ToCommand(code));
    if (!row || !reply) return false;
    int32_t camera = row->camera == CameraArg::Current ? s_.link.CurrentCamera() : 0;
    return Send(index, camera, code, reply, row->busy);
}

bool ServerQueries::Send(int32_t index, int32_t camera, InfoCode code, void* reply, bool busy) {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    if (busy) s_.busy.ShowDataSending(kBusyText);
    bool ok = client->SendCommand(index, camera, ToCommand(code), 0, reply) != 0;
    if (busy) s_.busy.SetProgressValue(kBusyCloseCount);
    return ok;
}

uint32_t ServerQueries::RightsWord(int32_t index, bool* read) {
    UserRightsBlock rights{};
    *read = Send(index, 0, InfoCode::UserRights, &rights, false);
    return *read ? rights.rights : 0;
}

uint32_t ServerQueries::HasRight(int32_t index, uint32_t mask) {
    bool read = false;
    uint32_t rights = RightsWord(index, &read);
    if (!read) return 0;
    // A server that does not check rights leaves the guard words alone, or does not answer at all.
    RightsGuardBlock guard{kRightsGuardUntouched, kRightsGuardUntouched};
    Send(index, 0, InfoCode::RightsGuard, &guard, false);
    if (guard.first != kRightsGuardUntouched || guard.second != kRightsGuardUntouched) return 0;
    return rights & mask;
}

bool ServerQueries::HasRightBit12() {
    bool read = false;
    return HasControlLink() && (RightsWord(s_.link.ServerIndex(), &read) & kRightImageAndIO) != 0;
}

bool ServerQueries::HasRightBit14() {
    bool read = false;
    return HasControlLink() && (RightsWord(s_.link.ServerIndex(), &read) & kRightMonitorNotices) != 0;
}

bool ServerQueries::HasRecordRight() {
    if (s_.link.IsDeviceMode()) return true;
    if (!HasControlLink()) return false;
    ExtraRightsBlock extra{};
    if (!Send(s_.link.ServerIndex(), s_.link.CurrentCamera(), InfoCode::ExtraRights, &extra, false)) return false;
    return (extra.rights & kRightLocalRecording) != 0;
}

int32_t ServerQueries::GetCamAttribute(int32_t iCmd, int32_t) {
    if (!HasControlLink() || s_.link.ServerVersion() < kCameraStateVersion) return kUnsupported;
    if (iCmd < 0 || iCmd >= static_cast<int32_t>(std::size(CameraImageBlock{}.attributes))) return kUnsupported;
    int32_t camera = s_.link.CurrentCamera();
    if (camera < 0) return kUnsupported;
    CameraImageBlock block{};
    block.camera = static_cast<uint8_t>(camera);
    // A server that does not answer leaves the attributes at 0.
    Send(s_.link.ServerIndex(), 0, InfoCode::CameraImage, &block, false);
    return block.attributes[iCmd];
}

int32_t ServerQueries::GetSVRRecordStatus(int32_t camera) {
    if (!HasControlLink() || s_.link.ServerVersion() < kCameraStateVersion) return kUnsupported;
    RecordMaskBlock block{};
    block.cameras = kRecordMaskPreset;
    // Unanswered, the preset would say that cameras 0 to 15 record: the query failed instead.
    if (!Send(s_.link.ServerIndex(), 0, InfoCode::RecordMask, &block, false)) return kUnsupported;
    // Cameras are counted modulo 32, negative ones as well.
    return (block.cameras >> (static_cast<uint32_t>(camera) % 32)) & 1;
}

int32_t ServerQueries::StateQuery(InfoCode code) {
    if (!HasControlLink() || s_.link.ServerVersion() < kServerStateVersion) return kUnsupported;
    // Unanswered, the zeroed word would say "not running": the query failed instead.
    StateWord state{0};
    if (!Send(s_.link.ServerIndex(), 0, code, &state, false)) return kUnsupported;
    return state.value == 1 ? 1 : 0;
}

int32_t ServerQueries::GetSVRScheduleStatus() {
    return StateQuery(InfoCode::Schedule);
}

int32_t ServerQueries::GetSVRIOMonitorStatus() {
    return StateQuery(InfoCode::Monitor);
}

int32_t ServerQueries::GetRemotControlPrev(int32_t iCmd, int32_t) {
    int32_t index = s_.link.ServerIndex();
    if (!HasControlLink() || iCmd < 0 || iCmd >= static_cast<int32_t>(kControlRights.size())) return 0;
    switch (iCmd) {
        case 5:
            return HasRightBit12() ? 1 : 0;
        case 6:
        case 7:
            return HasRecordRight() ? 1 : 0;
        default:
            return static_cast<int32_t>(HasRight(index, kControlRights[iCmd]));
    }
}

int32_t ServerQueries::IOGetRemoteConfigPrev(int32_t index, int32_t iCmd, int32_t) {
    if (index < 0 || iCmd < 0 || iCmd >= static_cast<int32_t>(kLinkRights.size())) return 0;
    return HasRight(index, kLinkRights[iCmd]) != 0 ? 1 : 0;
}

bool ServerQueries::SkipVideoFrame(int32_t n) {
    WebCamClient* client = s_.client.get();
    if (!client) return false;
    client->SkipVideoFrame(static_cast<uint16_t>(n));
    return true;
}

int32_t ServerQueries::SetSVRImageProcess(int32_t index, int32_t camera, int32_t enable, int32_t type, int32_t) {
    WebCamClient* client = s_.client.get();
    if (!client || !s_.serverInfo || !HasRightBit12()) return 0;
    // The version is read under the description's lock; the command waits for its reply without it.
    const bool supported = s_.serverInfo->With(
        [](core::ServerInformation::Record record) { return record && record->version >= kImageProcessVersion; });
    if (!supported) return 0;
    uint32_t kind = static_cast<uint32_t>(type);
    return client->SendCommand(index, camera, ToCommand(InfoCode::ImageProcess), enable, &kind) ? 1 : 0;
}

}  // namespace link
