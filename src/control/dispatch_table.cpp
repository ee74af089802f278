// The dispatch interface _DOmbrix: every member that is built, by its name in the type library,
// bound to the member function of the feature that owns it. A member that the type library
// declares and this table lacks answers E_NOTIMPL.
#include "control/control.h"

namespace ombrix {

namespace {

using win::dispatch::Entry;
using Props = core::ControlProperties;
using Values = core::PropertyValues;

// A property whose put only marks the control modified.
template <auto Owner, auto Field>
constexpr Entry Plain(std::wstring_view name) {
    return win::dispatch::Property<COmbrixCtrl, Owner, &Props::Get<Field>, &Props::Put<Field>>(name);
}

// A property whose put does more.
template <auto Owner, auto Field, auto Put>
constexpr Entry Notified(std::wstring_view name) {
    return win::dispatch::Property<COmbrixCtrl, Owner, &Props::Get<Field>, Put>(name);
}

template <auto Owner, auto Fn>
constexpr Entry Method(std::wstring_view name) {
    return win::dispatch::Method<COmbrixCtrl, Owner, Fn>(name);
}

}  // namespace

win::dispatch::Table& COmbrixCtrl::DispatchMembers() {
    constexpr auto properties = &COmbrixCtrl::properties_;
    constexpr auto alarms = &COmbrixCtrl::alarms_;
    constexpr auto inert = &COmbrixCtrl::inert_;
    constexpr auto installation = &COmbrixCtrl::installation_;
    constexpr auto link = &COmbrixCtrl::link_;
    using L = link::ServerLink;
    constexpr auto rates = &COmbrixCtrl::rates_;
    constexpr auto video = &COmbrixCtrl::videoOptions_;
    constexpr auto fullScreen = &COmbrixCtrl::fullScreen_;
    constexpr auto layout = &COmbrixCtrl::layout_;
    constexpr auto streams = &COmbrixCtrl::streams_;
    constexpr auto snapshots = &COmbrixCtrl::snapshots_;
    using media::Snapshots;
    using media::StreamSwitch;
    constexpr auto menus = &COmbrixCtrl::menus_;
    using Menus = link::ControlMenus;
    constexpr auto multiplexer = &COmbrixCtrl::multiplexer_;
    constexpr auto queries = &COmbrixCtrl::queries_;
    constexpr auto serverList = &COmbrixCtrl::serverList_;
    using ServerList = login::ReConnect;
    using Q = link::ServerQueries;
    constexpr auto serverRecording = &COmbrixCtrl::serverRecording_;
    constexpr auto audio = &COmbrixCtrl::audio_;
    using Audio = media::AudioChannel;
    constexpr auto settings = &COmbrixCtrl::streamSettings_;
    constexpr auto remoteConfig = &COmbrixCtrl::remoteConfig_;
    using RemoteConfig = config::CRemoteCfgDlg;
    constexpr auto recorder = &COmbrixCtrl::recorder_;
    using Recorder = media::AviRecorder;
    constexpr auto viewers = &COmbrixCtrl::viewers_;
    constexpr auto ptz = &COmbrixCtrl::ptz_;
    using P = ptz::PTZDriver;
    constexpr auto ptzFront = &COmbrixCtrl::ptzFront_;
    using PF = ptz::PTZFrontEnds;
    constexpr auto io = &COmbrixCtrl::io_;
    constexpr auto notifier = &COmbrixCtrl::alarmNotifier_;
    using IO = io::IOControl;
    constexpr auto devices = &COmbrixCtrl::deviceSettings_;
    using DS = link::DeviceSettings;
    constexpr auto deviceQueries = &COmbrixCtrl::deviceQueries_;
    using DQ = link::DeviceQueries;

    static constexpr Entry kEntries[] = {
        // Properties
        Plain<properties, &Values::autoLogin>(L"AutoLogin"),
        Plain<properties, &Values::bandWidth>(L"BandWidth"),
        Notified<properties, &Values::commandPort, &Props::PutCommandPort>(L"CommandPort"),
        Notified<properties, &Values::dataPort, &Props::PutDataPort>(L"DataPort"),
        Notified<properties, &Values::disablePwd, &Props::PutDisablePwd>(L"DisablePWD"),
        Notified<properties, &Values::fixHeight, &Props::PutFixHeight>(L"FixHeight"),
        Notified<properties, &Values::fixSize, &Props::PutFixSize>(L"FixSize"),
        Notified<properties, &Values::fixWidth, &Props::PutFixWidth>(L"FixWidth"),
        Notified<properties, &Values::ipAddress, &Props::PutIpAddress>(L"IpAddress"),
        Notified<properties, &Values::password, &Props::PutPassword>(L"Password"),
        Notified<properties, &Values::userName, &Props::PutUserName>(L"UserName"),
        Notified<properties, &Values::defaultCam, &Props::PutDefaultCam>(L"DefaultCam"),
        Notified<properties, &Values::audioDataPort, &Props::PutAudioDataPort>(L"AudioDataPort"),
        Plain<properties, &Values::autoSetCamera>(L"AutoSetCamera"),
        Plain<properties, &Values::autoReConnect>(L"AutoReConnect"),
        Plain<properties, &Values::retryInterval>(L"RetryInterval"),
        Plain<properties, &Values::maxRetries>(L"MaxRetries"),
        Plain<properties, &Values::svrType>(L"SvrType"),
        Plain<properties, &Values::welcomeBmp>(L"WelcomeBMP"),

        // The control object
        Method<installation, &core::Installation::GetOCXPath>(L"GetOCXPath"),

        // Menus of the control
        Method<menus, &Menus::OptionX>(L"OptionX"),
        Method<menus, &Menus::ShowCamMenuX>(L"ShowCamMenuX"),
        Method<menus, &Menus::ShowSYSMenu>(L"ShowSYSMenu"),
        Method<serverList, &ServerList::ReConnectX>(L"ReConnectX"),
        Method<serverList, &ServerList::ShowChangeSVRDlg>(L"ShowChangeSVRDlg"),
        Method<menus, &Menus::ShowZoomMenu>(L"ShowZoomMenu"),

        // Server information
        Method<link, &L::GetCamName>(L"GetCamName"),
        Method<link, &L::GetCamCount>(L"GetCamCount"),
        Method<link, &L::GetValidAudio>(L"GetValidAudio"),
        Method<link, &L::GetCameraDeviceType>(L"GetCameraDeviceType"),

        // Connecting
        Method<link, &L::Connect>(L"Connect"),
        Method<link, &L::PlayX>(L"PlayX"),
        Method<link, &L::SetMagicNum>(L"SetMagicNum"),
        Method<link, &L::LoginByGuid>(L"LoginByGuid"),

        // Connection state
        Method<link, &L::IsLogin>(L"IsLogin"),
        Method<link, &L::IsPlay>(L"IsPlay"),
        Method<link, &L::GetCurCam>(L"GetCurCam"),
        Method<audio, &Audio::IsAudioPlay>(L"IsAudioPlay"),
        Method<audio, &Audio::IsMicPlay>(L"IsMicPlay"),

        // Command multiplexer
        Method<multiplexer, &link::CommandMultiplexer::SetInfo>(L"SetInfo"),

        // Queries and rights
        Method<queries, &Q::GetInfo>(L"GetInfo"),
        Method<queries, &Q::GetCamAttribute>(L"GetCamAttribute"),
        Method<queries, &Q::GetSVRRecordStatus>(L"GetSVRRecordStatus"),
        Method<queries, &Q::GetSVRScheduleStatus>(L"GetSVRScheduleStatus"),
        Method<queries, &Q::GetSVRIOMonitorStatus>(L"GetSVRIOMonitorStatus"),
        Method<queries, &Q::GetRemotControlPrev>(L"GetRemotControlPrev"),
        Method<queries, &Q::IOGetRemoteConfigPrev>(L"IOGetRemoteConfigPrev"),

        // The server's own recording, I/O monitoring and schedule
        Method<serverRecording, &config::ServerRecording::StartSVRRecord>(L"StartSVRRecord"),
        Method<serverRecording, &config::ServerRecording::IOStartSVRRecord>(L"IOStartSVRRecord"),
        Method<serverRecording, &config::ServerRecording::StartSVRSchedule>(L"StartSVRSchedule"),
        Method<serverRecording, &config::ServerRecording::StartSVRIOMonitor>(L"StartSVRIOMonitor"),

        // Guest count-down and delay
        Method<link, &L::GetCountDownTime>(L"GetCountDownTime"),
        Method<link, &L::SetDelayTick>(L"SetDelayTick"),

        // Stopping
        Method<link, &L::Disconnect>(L"Disconnect"),
        Method<link, &L::StopX>(L"StopX"),
        Method<link, &L::SendVSRebootCMD>(L"SendVSRebootCMD"),

        // Device mode and device type
        Method<link, &L::SetCntDeviceType>(L"SetCntDeviceType"),
        Method<link, &L::GetSVRType>(L"GetSVRType"),

        // Alarm notification
        Method<alarms, &io::AlarmSettings::EnableAlertSound>(L"EnableAlertSound"),
        Method<alarms, &io::AlarmSettings::AutoSnapShotToFile>(L"AutoSnapShotToFile"),
        Method<notifier, &io::AlarmNotifier::SetMotionPostTime>(L"SetMotionPostTime"),
        Method<notifier, &io::AlarmNotifier::SetMotionSensitive>(L"SetMotionSensitive"),
        Method<notifier, &io::AlarmNotifier::GetAlarmCaption>(L"GetAlarmCaption"),
        Method<notifier, &io::AlarmNotifier::SetCamMotionWavFile>(L"SetCamMotionWavFile"),
        Method<notifier, &io::AlarmNotifier::SetIOAlarmWavFile>(L"SetIOAlarmWavFile"),

        // The live picture
        Method<rates, &media::CCalculateRate::GetDataRate>(L"GetDataRate"),
        Method<rates, &media::CCalculateRate::GetFrameRate>(L"GetFrameRate"),
        Method<video, &media::VideoOptions::RePaint>(L"RePaint"),
        Method<video, &media::VideoOptions::SetBackColor>(L"SetBackColor"),
        Method<video, &media::VideoOptions::DrawRectX>(L"DrawRectX"),
        Method<video, &media::VideoOptions::SetTipFormat>(L"SetTipFormat"),
        Method<video, &media::VideoOptions::ShowTipMessage>(L"ShowTipMessage"),
        Method<video, &media::VideoOptions::ShowCameraName>(L"ShowCameraName"),
        Method<video, &media::VideoOptions::EnableDirectDraw>(L"EnableDirectDraw"),
        Method<video, &media::VideoOptions::ShowImgEnhaceDlg>(L"ShowImgEnhaceDlg"),
        Method<fullScreen, &media::FullScreen::FullScreenX>(L"FullScreenX"),
        Method<viewers, &media::ViewerObjects::SetGUIMode>(L"SetGUIMode"),
        // Online update
        Method<&COmbrixCtrl::onlineUpdate_, &media::OnlineUpdate::SetUpdateInfo>(L"SetUpdateInfo"),
        Method<layout, &media::Layout::ChangeSizeX>(L"ChangeSizeX"),
        Method<layout, &media::Layout::EnableAutoScreenSize>(L"EnableAutoScreenSize"),
        Method<layout, &media::Layout::AutoChangeReceiveImgSize>(L"AutoChangeReceiveImgSize"),
        Method<layout, &media::Layout::GetCurrentImageWidth>(L"GetCurrentImageWidth"),
        Method<layout, &media::Layout::GetCurrentImageHeight>(L"GetCurrentImageHeight"),
        Method<streams, &StreamSwitch::ChangeCamX>(L"ChangeCamX"),
        Method<streams, &StreamSwitch::ChangeQualityX>(L"ChangeQualityX"),
        Method<streams, &StreamSwitch::ShowQulMenuX>(L"ShowQulMenuX"),
        Method<streams, &StreamSwitch::SetReceiveImageSize>(L"SetReceiveImageSize"),
        Method<streams, &StreamSwitch::SetReceiveResolution>(L"SetReceiveResolution"),
        Method<streams, &StreamSwitch::SetVideoCodecType>(L"SetVideoCodecType"),
        Method<streams, &StreamSwitch::SetVideoCodecType2>(L"SetVideoCodecType2"),
        Method<streams, &StreamSwitch::SetVidCodec>(L"SetVidCodec"),
        Method<streams, &StreamSwitch::GetVideoCodecCounts>(L"GetVideoCodecCounts"),
        Method<streams, &StreamSwitch::GetVideoCodecID>(L"GetVideoCodecID"),
        Method<streams, &StreamSwitch::GetVideoResolutionCounts>(L"GetVideoResolutionCounts"),
        Method<streams, &StreamSwitch::GetVideoResolutionID>(L"GetVideoResolutionID"),
        Method<streams, &StreamSwitch::GetVideoResolutionWidth>(L"GetVideoResolutionWidth"),
        Method<streams, &StreamSwitch::GetVideoResolutionHeight>(L"GetVideoResolutionHeight"),
        Method<streams, &StreamSwitch::GetAudioCodecCounts>(L"GetAudioCodecCounts"),
        Method<streams, &StreamSwitch::GetAudioCodecID>(L"GetAudioCodecID"),
        Method<streams, &StreamSwitch::GetAudioCodecFormatCounts>(L"GetAudioCodecFormatCounts"),
        Method<streams, &StreamSwitch::GetAudioCodecFormatID>(L"GetAudioCodecFormatID"),
        Method<streams, &StreamSwitch::GetMicCodecCounts>(L"GetMicCodecCounts"),
        Method<streams, &StreamSwitch::GetMicCodecID>(L"GetMicCodecID"),
        Method<streams, &StreamSwitch::GetMicCodecFormatCounts>(L"GetMicCodecFormatCounts"),
        Method<streams, &StreamSwitch::GetMicCodecFormatID>(L"GetMicCodecFormatID"),

        // Snapshots and picture grabbing
        Method<snapshots, &Snapshots::SnapShotX>(L"SnapShotX"),
        Method<snapshots, &Snapshots::SnapShotToFile>(L"SnapShotToFile"),
        Method<snapshots, &Snapshots::SetSnapShotFolder>(L"SetSnapShotFolder"),
        Method<link, &L::StartGrapImage>(L"StartGrapImage"),

        // Local recording
        Method<recorder, &Recorder::SaveFileX>(L"SaveFileX"),
        Method<recorder, &Recorder::SaveX>(L"SaveX"),
        Method<recorder, &Recorder::StopFileSaveX>(L"StopFileSaveX"),
        Method<recorder, &Recorder::IsFileSave>(L"IsFileSave"),

        // Listening and talk-back
        Method<audio, &Audio::StartAudio>(L"StartAudio"),
        Method<audio, &Audio::StopAudio>(L"StopAudio"),
        Method<audio, &Audio::StartMicrophone>(L"StartMicrophone"),
        Method<audio, &Audio::StopMicrophone>(L"StopMicrophone"),
        Method<audio, &Audio::AudioControlX>(L"AudioControlX"),
        Method<audio, &Audio::MicControlX>(L"MicControlX"),
        Method<audio, &Audio::GetAudioDataRateX>(L"GetAudioDataRateX"),
        Method<audio, &Audio::GetMicDataRateX>(L"GetMicDataRateX"),

        // The stream-settings window and what it asks of the server
        Method<settings, &media::StreamSettings::ShowAVConfgDlg>(L"ShowAVConfgDlg"),
        Method<remoteConfig, &RemoteConfig::ShowRemoteCfgDlg>(L"ShowRemoteCfgDlg"),
        Method<remoteConfig, &RemoteConfig::AdjustCamAttribute>(L"AdjustCamAttribute"),
        Method<queries, &Q::SkipVideoFrame>(L"SkipVideoFrame"),
        Method<queries, &Q::SetSVRImageProcess>(L"SetSVRImageProcess"),

        // PTZ
        Method<ptz, &P::ActivePTZ>(L"ActivePTZ"),
        Method<ptz, &P::InActivePTZ>(L"InActivePTZ"),
        Method<ptz, &P::PTZLeft>(L"PTZLeft"),
        Method<ptz, &P::PTZRight>(L"PTZRight"),
        Method<ptz, &P::PTZUp>(L"PTZUp"),
        Method<ptz, &P::PTZDown>(L"PTZDown"),
        Method<ptz, &P::PTZZoomIn>(L"PTZZoomIn"),
        Method<ptz, &P::PTZZoomOut>(L"PTZZoomOut"),
        Method<ptz, &P::PTZFocusNear>(L"PTZFocusNear"),
        Method<ptz, &P::PTZFocusFar>(L"PTZFocusFar"),
        Method<ptz, &P::PTZLeftUp>(L"PTZLeftUp"),
        Method<ptz, &P::PTZLeftDown>(L"PTZLeftDown"),
        Method<ptz, &P::PTZRightUp>(L"PTZRightUp"),
        Method<ptz, &P::PTZRightDown>(L"PTZRightDown"),
        Method<ptz, &P::PTZAux>(L"PTZAux"),
        Method<ptz, &P::PTZAutoScan>(L"PTZAutoScan"),
        Method<ptz, &P::PTZHome>(L"PTZHome"),
        Method<ptz, &P::PTZAutoFocus>(L"PTZAutoFocus"),
        Method<ptz, &P::PTZPreset>(L"PTZPreset"),
        Method<ptz, &P::PTZPresetSet>(L"PTZPresetSet"),
        Method<ptz, &P::PTZStop>(L"PTZStop"),
        Method<ptz, &P::ClearPTZflag>(L"ClearPTZflag"),
        Method<ptz, &P::PTZSpeed>(L"PTZSpeed"),
        Method<ptz, &P::GetPTZSpeed>(L"GetPTZSpeed"),
        Method<ptz, &P::PTZDevice>(L"PTZDevice"),
        Method<ptz, &P::GetPresetCnt>(L"GetPresetCnt"),
        Method<ptz, &P::GetPresetName>(L"GetPresetName"),
        Method<ptz, &P::GetPresetName2>(L"GetPresetName2"),
        Method<ptz, &P::IOPTZControl>(L"IOPTZControl"),
        Method<ptz, &P::IOPTZActive>(L"IOPTZActive"),
        Method<ptz, &P::IOPTZRelease>(L"IOPTZRelease"),
        Method<ptzFront, &PF::PTZControlX>(L"PTZControlX"),
        Method<ptzFront, &PF::VisualPTZ>(L"VisualPTZ"),
        Method<&COmbrixCtrl::ioFront_, &io::IOFront::IOControlX>(L"IOControlX"),
        Method<&COmbrixCtrl::alarmDialog_, &io::MotionDlg::ShowAlarmNotifyDlg>(L"ShowAlarmNotifyDlg"),
        Method<alarms, &io::AlarmSettings::PopupCurrentWindow>(L"PopupCurrentWindow"),
        Method<&COmbrixCtrl::visual_, &visual::VisualIO::HasVisualIO>(L"HaveVisualIO"),
        Method<&COmbrixCtrl::visual_, &visual::VisualIO::VisualIOMethod>(L"VisualIO"),
        Method<&COmbrixCtrl::ptzSetup_, &ptz::ServerPTZSetup::SetVSPtzMode>(L"SetVSPtzMode"),
        Method<&COmbrixCtrl::motion_, &detect::MotionDetection::SetVSMotionMode>(L"SetVSMotionMode"),

        // Inputs and outputs
        Method<io, &IO::InputDevice>(L"InputDevice"),
        Method<io, &IO::OutputDevice>(L"OutputDevice"),
        Method<io, &IO::GetModuleCnt>(L"GetModuleCnt"),
        Method<io, &IO::GetPinCnt>(L"GetPinCnt"),
        Method<io, &IO::GetOutPinName>(L"GetOutPinName"),
        Method<io, &IO::GetInputPinName>(L"GetInputPinName"),
        Method<io, &IO::QueryInputStates>(L"QueryInputStates"),
        Method<io, &IO::ActiveOUT>(L"ActiveOUT"),
        Method<io, &IO::InActiveOUT>(L"InActiveOUT"),
        Method<io, &IO::TriggerOutPin>(L"TriggerOutPin"),
        Method<io, &IO::SetDVRInputActive>(L"SetDVRInputActive"),
        Method<io, &IO::SetDVROutputActive>(L"SetDVROutputActive"),
        Method<io, &IO::StartIODetect>(L"StartIODetect"),
        Method<io, &IO::StartMotionDetect>(L"StartMotionDetect"),
        Method<io, &IO::StartMonitor>(L"StartMonitor"),
        Method<io, &IO::IOStartEventDetect>(L"IOStartEventDetect"),
        Method<io, &IO::IOMonitor>(L"IOMonitor"),
        Method<io, &IO::IOInputEnable>(L"IOInputEnable"),
        Method<io, &IO::IOOutputEnable>(L"IOOutputEnable"),
        // I/O links to further servers
        Method<io, &IO::IOConnect>(L"IOConnect"),
        Method<io, &IO::IODisconnect>(L"IODisconnect"),
        Method<io, &IO::IODisconnectALL>(L"IODisconnectALL"),
        Method<io, &IO::IOCamPTZ>(L"IOCamPTZ"),
        Method<io, &IO::IOGetPTZPresetCNT>(L"IOGetPTZPresetCNT"),
        Method<io, &IO::IOGetPrsetName>(L"IOGetPrsetName"),
        Method<io, &IO::IOGetVaildCam>(L"IOGetVaildCam"),
        Method<io, &IO::IOGetCamName>(L"IOGetCamName"),
        Method<io, &IO::IOGetModuleCnt>(L"IOGetModuleCnt"),
        Method<io, &IO::IOGetInPinCnt>(L"IOGetInPinCnt"),
        Method<io, &IO::IOGetOutPinCnt>(L"IOGetOutPinCnt"),
        Method<io, &IO::IOGetINPinName>(L"IOGetINPinName"),
        Method<io, &IO::IOGetOutPinName>(L"IOGetOutPinName"),
        Method<io, &IO::IOSetOutPin>(L"IOSetOutPin"),
        Method<io, &IO::IOGetSVRVersion>(L"IOGetSVRVersion"),
        // Server events: RS-485, GPS reception, counters
        Method<&COmbrixCtrl::serverEvents_, &link::ServerEvents::NewSendRS485Data>(L"NewSendRS485Data"),
        Method<&COmbrixCtrl::serverEvents_, &link::ServerEvents::StartRecvGPSInfo>(L"StartRecvGPSInfo"),
        Method<&COmbrixCtrl::serverEvents_, &link::ServerEvents::GetCountInfo>(L"GetCountInfo"),

        // IP device settings
        Method<devices, &DS::SetSVRStaticIP>(L"SetSVRStaticIP"),
        Method<devices, &DS::SetVSHttpPort>(L"SetVSHttpPort"),
        Method<devices, &DS::SetVSSPort>(L"SetVSSPort"),
        Method<devices, &DS::SetVSUseDHCP>(L"SetVSUseDHCP"),
        Method<devices, &DS::SetVSUsePPPoE>(L"SetVSUsePPPoE"),
        Method<devices, &DS::SetIPDeviceResolution>(L"SetIPDeviceResolution"),
        Method<devices, &DS::SetIPDeviceShowLight>(L"SetIPDeviceShowLight"),
        Method<devices, &DS::SetIPDeviceVideoFrameRate>(L"SetIPDeviceVideoFrameRate"),
        Method<devices, &DS::SetIPDeviceVBRMode>(L"SetIPDeviceVBRMode"),
        Method<devices, &DS::SetIPDeviceCBRMode>(L"SetIPDeviceCBRMode"),
        Method<devices, &DS::SetIPDeviceMonitorStart>(L"SetIPDeviceMonitorStart"),
        Method<devices, &DS::SetIPDeviceTimeSync>(L"SetIPDeviceTimeSync"),
        Method<devices, &DS::SetIPDeviceNTP>(L"SetIPDeviceNTP"),
        Method<devices, &DS::SetIPDeviceMonitorMode>(L"SetIPDeviceMonitorMode"),
        Method<devices, &DS::SetIPDeviceCamMonitorType>(L"SetIPDeviceCamMonitorType"),
        Method<devices, &DS::SetIPDeviceIOMonitor>(L"SetIPDeviceIOMonitor"),
        Method<devices, &DS::SetIPDeviceMonitor>(L"SetIPDeviceMonitor"),
        Method<devices, &DS::SetVSExtraData>(L"SetVSExtraData"),
        Method<devices, &DS::SVRCameraPopup>(L"SVRCameraPopup"),
        Method<devices, &DS::SetSVRCamInstantRecord>(L"SetSVRCamInstantRecord"),
        Method<devices, &DS::ResetZigbeeHDDData>(L"ResetZigbeeHDDData"),
        Method<devices, &DS::StartRecvWeigandInfo>(L"StartRecvWeigandInfo"),
        Method<devices, &DS::SendToRS485>(L"SendToRS485"),
        Method<devices, &DS::IOReleaseRemoteConfigPrev>(L"IOReleaseRemoteConfigPrev"),
        Method<devices, &DS::ReleaseRemoteControl>(L"ReleaseRemoteControl"),
        // Server questions and the client library's switches
        Method<deviceQueries, &DQ::IsCamVideoLost>(L"IsCamVideoLost"),
        Method<deviceQueries, &DQ::GeInputPinStatus>(L"GeInputPinStatus"),
        Method<deviceQueries, &DQ::GetCamRecordStatus>(L"GetCamRecordStatus"),
        Method<deviceQueries, &DQ::GetCountInfo2>(L"GetCountInfo2"),
        Method<deviceQueries, &DQ::GetZibeeInfo>(L"GetZibeeInfo"),
        Method<deviceQueries, &DQ::GetITBoxInfo>(L"GetITBoxInfo"),
        Method<deviceQueries, &DQ::GetPreGPSDataStroeInDevice>(L"GetPreGPSDataStroeInDevice"),
        Method<deviceQueries, &DQ::GetPreZigbeeDataStroeInDevice>(L"GetPreZigbeeDataStroeInDevice"),
        Method<deviceQueries, &DQ::PauseX>(L"PauseX"),
        Method<deviceQueries, &DQ::ResumeX>(L"ResumeX"),
        Method<deviceQueries, &DQ::CheckEmapClient>(L"CheckEmapClient"),
        Method<deviceQueries, &DQ::EnableVidDecoder>(L"EnableVidDecoder"),
        Method<deviceQueries, &DQ::SetUseKRIC>(L"SetUseKRIC"),
        Method<deviceQueries, &DQ::GetUserCount>(L"GetUserCount"),
        Method<deviceQueries, &DQ::GetVidCompressData>(L"GetVidCompressData"),
        Method<deviceQueries, &DQ::SetAPID>(L"SetAPID"),
        Method<deviceQueries, &DQ::GetVersion>(L"GetVersion"),
        Method<deviceQueries, &DQ::GetSVRVersion>(L"GetSVRVersion"),
        Method<deviceQueries, &DQ::GetSVRImageID>(L"GetSVRImageID"),
        Method<deviceQueries, &DQ::GetCurrentCodecID>(L"GetCurrentCodecID"),
        Method<deviceQueries, &DQ::GetOutModuleName>(L"GetOutModuleName"),
        Method<deviceQueries, &DQ::GetDNSName>(L"GetDNSName"),
        Method<deviceQueries, &DQ::GetConnectIP>(L"GetConnectIP"),

        // Kept for older pages
        Method<inert, &InertMethods::CreateX>(L"CreateX"),
        Method<inert, &InertMethods::DestroyX>(L"DestroyX"),
        Method<inert, &InertMethods::SetToolTipX>(L"SetToolTipX"),
        Method<inert, &InertMethods::Initialize>(L"Initialize"),
        Method<inert, &InertMethods::GetLoginCount>(L"GetLoginCount"),
        Method<inert, &InertMethods::DebugTest>(L"DebugTest"),
        Method<inert, &InertMethods::ShowDetectRect>(L"ShowDetectRect"),
        Method<inert, &InertMethods::SetMotionRect>(L"SetMotionRect"),
        Method<inert, &InertMethods::EnableRSAEncrypt>(L"EnableRSAEncrypt"),
        Method<inert, &InertMethods::IOGetDataInfo>(L"IOGetDataInfo"),
        Method<inert, &InertMethods::IOSetDataInfo>(L"IOSetDataInfo"),
        Method<inert, &InertMethods::SetCntDeviceType2>(L"SetCntDeviceType2"),
    };
    static win::dispatch::Table table(kEntries);
    return table;
}

}  // namespace ombrix
