// How SetInfo and GetInfo codes become generic commands of the client library: for each code that
// is forwarded, which server and camera it goes to, what its parameter and data are, whether the
// busy notice runs around it, and how its outcome is reported. The codes the control answers
// itself are handled by the multiplexer and the queries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/info_variant.h"
#include "platform/info_code.h"

namespace link {

using streamclient::InfoCode;

// The server index the command goes to.
enum class ServerArg : uint8_t { Index, Zero };
// The camera it is for.
enum class CameraArg : uint8_t { Argument, Zero, Current };
// Its 32-bit parameter.
enum class ParamArg : uint8_t { Zero, One, Two, Value, Index, Camera };
// Its data: none, the caller's block (the VARIANT's address), the text argument as bytes, the text
// in a 260-byte buffer, or a 52-byte reply buffer of the control's own.
enum class DataArg : uint8_t { None, Block, Text, Text260, Reply52 };

struct Forward {
    InfoCode code;
    ParamArg param;
    DataArg data;
    ResultForm result;
    bool busy = false;
    ServerArg server = ServerArg::Index;
    CameraArg camera = CameraArg::Argument;

    // The code reads the caller's memory through the VARIANT.
    constexpr bool TakesAddress() const noexcept { return data == DataArg::Block; }
};

namespace detail {

constexpr Forward Busy(InfoCode code, ResultForm result) {
    return {code, ParamArg::Zero, DataArg::Block, result, true};
}
constexpr Forward BlockOf(InfoCode code, ResultForm result) {
    return {code, ParamArg::Zero, DataArg::Block, result};
}

}  // namespace detail

// SetInfo (code, index, camera, text, v): the command goes to server `index` for `camera` unless
// the row says otherwise.
inline constexpr Forward kSetInfoForwards[] = {
    // Blocks of the remote configuration, sent while the busy notice runs.
    detail::Busy(InfoCode::SetCameraImage, ResultForm::Bool1),
    detail::Busy(InfoCode::SetRecordMask, ResultForm::Bool1),
    detail::Busy(InfoCode::SetMonitor, ResultForm::Bool1),
    detail::Busy(InfoCode::SetSchedule, ResultForm::Bool1),
    detail::Busy(InfoCode::ReleaseRemoteConfig, ResultForm::Empty),
    detail::Busy(InfoCode::PageCommand26, ResultForm::Empty),
    detail::Busy(InfoCode::PageCommand27, ResultForm::Empty),
    detail::Busy(InfoCode::PageCommand28, ResultForm::Empty),
    detail::Busy(InfoCode::PageCommand29, ResultForm::Empty),
    detail::Busy(InfoCode::PageCommand31, ResultForm::Empty),
    detail::Busy(InfoCode::SetMotionRegions, ResultForm::Empty),
    detail::Busy(InfoCode::SaveCameraSettings, ResultForm::Empty),
    detail::Busy(InfoCode::SetSpeakerVolume, ResultForm::Empty),
    detail::Busy(InfoCode::SetMicrophoneVolume, ResultForm::Empty),

    // Blocks whose outcome is reported.
    detail::BlockOf(InfoCode::SelectDeviceMode, ResultForm::Bool),
    detail::BlockOf(InfoCode::SelectServerMode, ResultForm::Bool),
    detail::BlockOf(InfoCode::ReconnectDelay, ResultForm::Bool),
    detail::BlockOf(InfoCode::SetPTZSerialSettings, ResultForm::Bool),
    detail::BlockOf(InfoCode::RS485Data, ResultForm::Bool),
    detail::BlockOf(InfoCode::SetPTZSetup, ResultForm::Bool),
    detail::BlockOf(InfoCode::SetIOActiveMask, ResultForm::Bool),
    detail::BlockOf(InfoCode::OutputDown, ResultForm::Bool),
    detail::BlockOf(InfoCode::OutputUp, ResultForm::Bool),
    detail::BlockOf(InfoCode::OutputReset, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand56, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand57, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand58, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand59, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand60, ResultForm::Bool),
    detail::BlockOf(InfoCode::OutputTrigger, ResultForm::Bool),
    detail::BlockOf(InfoCode::FirmwareUpgradeStart, ResultForm::Bool),
    // The stop needs no block: the firmware page sends none, and a stop must never fail for want of one.
    {InfoCode::FirmwareUpgradeStop, ParamArg::Zero, DataArg::None, ResultForm::Bool},
    detail::BlockOf(InfoCode::PageCommand67, ResultForm::Bool),
    detail::BlockOf(InfoCode::SetPanelBlock, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand96, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand109, ResultForm::Bool),
    detail::BlockOf(InfoCode::SetPTZConfig, ResultForm::Bool),
    detail::BlockOf(InfoCode::CameraSwitch, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand195, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand197, ResultForm::Bool),
    detail::BlockOf(InfoCode::CounterRequest, ResultForm::Bool),
    detail::BlockOf(InfoCode::PageCommand199, ResultForm::Bool),
    detail::BlockOf(InfoCode::ServerIndex, ResultForm::Empty),
    {InfoCode::PageCommand71, ParamArg::Index, DataArg::Block, ResultForm::Empty},

    // The VARIANT's value as the parameter.
    {InfoCode::PageCommand18, ParamArg::Value, DataArg::None, ResultForm::Empty},
    {InfoCode::PageCommand19, ParamArg::Value, DataArg::None, ResultForm::Empty},
    {InfoCode::PageCommand20, ParamArg::Value, DataArg::None, ResultForm::Empty},
    {InfoCode::PageCommand21, ParamArg::Value, DataArg::None, ResultForm::Empty},
    {InfoCode::StreamOptions, ParamArg::Value, DataArg::None, ResultForm::Empty},
    {InfoCode::PageCommand112, ParamArg::Value, DataArg::None, ResultForm::Bool1},
    {InfoCode::PageText118, ParamArg::Value, DataArg::Text260, ResultForm::Bool1},

    // Switches with a fixed parameter.
    {InfoCode::ListenOn, ParamArg::One, DataArg::None, ResultForm::Empty},
    {InfoCode::ListenOff, ParamArg::Zero, DataArg::None, ResultForm::Empty},
    {InfoCode::MicrophoneOn, ParamArg::One, DataArg::None, ResultForm::Empty},
    {InfoCode::MicrophoneOff, ParamArg::Zero, DataArg::None, ResultForm::Empty},
    {InfoCode::MicrophoneStop, ParamArg::Two, DataArg::None, ResultForm::Empty},

    // Text and camera forms.
    {InfoCode::PageText68, ParamArg::Index, DataArg::Text, ResultForm::Empty, false, ServerArg::Zero, CameraArg::Zero},
    {InfoCode::PageCommand191, ParamArg::Camera, DataArg::None, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageCommand208, ParamArg::Camera, DataArg::None, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageCommand212, ParamArg::Camera, DataArg::None, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageCommand225, ParamArg::Camera, DataArg::None, ResultForm::Empty},
    {InfoCode::PageReply231, ParamArg::Camera, DataArg::Reply52, ResultForm::Text},
};

// GetInfo (code, index, text, v): the caller's block is filled by the server; the parameter is 0.
inline constexpr Forward kGetInfoForwards[] = {
    {InfoCode::UserRights, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index, CameraArg::Zero},
    {InfoCode::RightsGuard, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::CameraImage, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::RecordMask, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index, CameraArg::Zero},
    {InfoCode::Monitor, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index, CameraArg::Zero},
    {InfoCode::Schedule, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index, CameraArg::Zero},
    {InfoCode::PageQuery16, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::IOActiveMask, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::SpeakerVolume, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::MicrophoneVolume, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageQuery167, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageQuery178, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageQuery30, ParamArg::Zero, DataArg::Block, ResultForm::Empty, true, ServerArg::Index, CameraArg::Zero},
    {InfoCode::PageQuery121, ParamArg::Zero, DataArg::Block, ResultForm::Bool, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageQuery124, ParamArg::Zero, DataArg::Block, ResultForm::Bool, false, ServerArg::Index,
     CameraArg::Zero},
    {InfoCode::PageQuery131, ParamArg::Zero, DataArg::Block, ResultForm::Bool, false, ServerArg::Index,
     CameraArg::Zero},

    // For the camera being streamed.
    {InfoCode::MotionRegions, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::PTZSerialSettings, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::PTZSetup, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::PageQuery51, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::RecordPage, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::PageQuery63, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::ExtraRights, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::MotionStatus, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
    {InfoCode::PTZCapability, ParamArg::Zero, DataArg::Block, ResultForm::Empty, false, ServerArg::Index,
     CameraArg::Current},
};

// SetInfo's local codes and requests whose result is not empty, by code.
constexpr ResultForm SetInfoLocalResult(InfoCode code) noexcept {
    switch (code) {
        case InfoCode::VisualPTZOn:
        case InfoCode::VisualPTZOff:
        case InfoCode::VisualIOOn:
        case InfoCode::VisualIOOff:
        case InfoCode::PTZPanel:
        case InfoCode::PTZKeepAlive:
        case InfoCode::PTZRelease:
        case InfoCode::HasVisualIO:
        case InfoCode::HidePTZPanel:
            return ResultForm::Bool;
        case InfoCode::RemoteLogViewer:
        case InfoCode::CameraSwitch200:
        case InfoCode::CameraSwitch201:
        case InfoCode::CameraSwitch202:
        case InfoCode::CameraSwitch203:
        case InfoCode::CameraSwitch204:
        case InfoCode::CameraSwitch205:
        case InfoCode::CameraSwitch206:
        case InfoCode::CameraSwitch207:
            return ResultForm::Bool1;
        case InfoCode::Query196:
        case InfoCode::Query226:
        case InfoCode::ServerWord:
            return ResultForm::Int;
        default:
            return ResultForm::Empty;
    }
}

// The (a, b) pair of the camera switch block that codes 200 to 207 send.
struct SwitchPair {
    int32_t a, b;
};
inline constexpr SwitchPair kCameraSwitchPairs[] = {{0, 2}, {0, 0}, {0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}};

// Codes the control answers itself that read or write the caller's memory through the VARIANT's
// address: for a caller the container marked untrusted they do nothing.
inline constexpr InfoCode kSetInfoLocalAddressCodes[] = {
    InfoCode::ChangePassword,  InfoCode::AccountQuery, InfoCode::HostCallback, InfoCode::HardwareAddress,
    InfoCode::MicrophoneLevel, InfoCode::ListenLevel,  InfoCode::ListenLevel2,
};
inline constexpr InfoCode kGetInfoLocalAddressCodes[] = {InfoCode::AccountQuery};

// The row of `code` in `table`, if it has one.
constexpr const Forward* FindForward(std::span<const Forward> table, int32_t code) noexcept {
    for (const Forward& row : table)
        if (streamclient::ToCommand(row.code) == code) return &row;
    return nullptr;
}

constexpr bool Contains(std::span<const InfoCode> codes, int32_t code) noexcept {
    for (InfoCode c : codes)
        if (streamclient::ToCommand(c) == code) return true;
    return false;
}

}  // namespace link
