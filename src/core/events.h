// How a feature raises a host event: through the control, which fires it at the connected sinks on
// the user-interface thread. The ids are those of the event interface in the type library, in its
// order; a test holds them against it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <span>
#include <utility>

#include "win/dispatch.h"

namespace core {

enum class EventId : DISPID {
    OnChangeCamErr = 1,
    OnConnect = 2,
    OnDisconnect = 3,
    OnLButtonDown = 4,
    OnLoginOK = 5,
    OnPlay = 6,
    OnPlayError = 7,
    OnStopError = 8,
    OnThreadExit = 9,
    OnRButtonDown = 10,
    OnVideoLost = 11,
    OnCameraNotReady = 12,
    OnDBClick = 13,
    OutControlTime = 14,
    OnPTZTime = 15,
    OnSensorAlarm = 16,
    OnReleasePTZ = 17,
    OnAudioError = 18,
    OnCntConnect = 19,
    OnServerClose = 20,
    OnLoginFail = 21,
    OnChangeCamOK = 22,
    OnMotion = 23,
    OnGetPicture = 24,
    OnSvrCamMotion = 25,
    OnIOEvent = 26,
    CountDown = 27,
    TooManyUsers = 28,
    OnGuestTimeOut = 29,
    OnInvalidVersion = 30,
    UpdateHTMLTitle = 31,
    DataCallback = 32,
    NetworkSettingChange = 33,
    CFDiskFull = 34,
    CompressDataCallback = 35,
    SvrType = 36,
    SvrNotSupport = 37,
    OutputPinStatusChange = 38,
    InputPinActiveChange = 39,
    OutputPinActiveChange = 40,
    CamRecordStatusChange = 41,
    IOMonitorActiveChange = 42,
    ScheduleActiveChange = 43,
    CamMotionStatus = 44,
    v82OutPinStatusUpdate = 45,
    v82InPinStatusUpdate = 46,
    V82InPinDisableUpdate = 47,
    V82OutPinDisableUpdate = 48,
    v82CamMonitor = 49,
    v82GUIWindowSizeUpdate = 50,
    v82ExtraEvent = 51,
    v82ImgDefogStatus = 52,
    v82ImgStabilizerStatus = 53,
    ChangeVideoCodecStatus = 54,
    ChangeVideoResolutionStatus = 55,
    GPSData = 56,
    GPSConvertData = 57,
    WeigandData = 58,
    v82CurrentImageSize = 59,
    v82SVRCfgChanged = 60,
    OpenGoogleMap = 61,
    GPSData2 = 62,
    v82Intruder = 63,
    v82ObjectLost = 64,
    v82Suspicious = 65,
    GPSDataStoreInDevice = 66,
    ZigbeeInfo = 67,
    ITBoxInfo = 68,
    CounterInfo = 69,
    ZigbeeDataStoreInDevice = 70,
    RecvRS485Data = 71,
    MouseLButtonDown = 72,
    MouseLButtonUp = 73,
    MouseRButtonUp = 74,
    MouseRButtonDown = 75,
    OCXMouseMove = 76,
    MouseLButtonDblClk = 77,
    MouseRButtonDblClk = 78,
    WirelessScanFinish = 79,
    SDCardStatus = 80,
    WirelessScanInfo = 81,
    MouseEnter = 82,
    MouseLeave = 83,
};

// Every event id with its name in the type library, for the check against it.
struct EventName {
    EventId id;
    const wchar_t* name;
};
inline constexpr EventName kEventNames[] = {
    {EventId::OnChangeCamErr, L"OnChangeCamErr"},
    {EventId::OnConnect, L"OnConnect"},
    {EventId::OnDisconnect, L"OnDisconnect"},
    {EventId::OnLButtonDown, L"OnLButtonDown"},
    {EventId::OnLoginOK, L"OnLoginOK"},
    {EventId::OnPlay, L"OnPlay"},
    {EventId::OnPlayError, L"OnPlayError"},
    {EventId::OnStopError, L"OnStopError"},
    {EventId::OnThreadExit, L"OnThreadExit"},
    {EventId::OnRButtonDown, L"OnRButtonDown"},
    {EventId::OnVideoLost, L"OnVideoLost"},
    {EventId::OnCameraNotReady, L"OnCameraNotReady"},
    {EventId::OnDBClick, L"OnDBClick"},
    {EventId::OutControlTime, L"OutControlTime"},
    {EventId::OnPTZTime, L"OnPTZTime"},
    {EventId::OnSensorAlarm, L"OnSensorAlarm"},
    {EventId::OnReleasePTZ, L"OnReleasePTZ"},
    {EventId::OnAudioError, L"OnAudioError"},
    {EventId::OnCntConnect, L"OnCntConnect"},
    {EventId::OnServerClose, L"OnServerClose"},
    {EventId::OnLoginFail, L"OnLoginFail"},
    {EventId::OnChangeCamOK, L"OnChangeCamOK"},
    {EventId::OnMotion, L"OnMotion"},
    {EventId::OnGetPicture, L"OnGetPicture"},
    {EventId::OnSvrCamMotion, L"OnSvrCamMotion"},
    {EventId::OnIOEvent, L"OnIOEvent"},
    {EventId::CountDown, L"CountDown"},
    {EventId::TooManyUsers, L"TooManyUsers"},
    {EventId::OnGuestTimeOut, L"OnGuestTimeOut"},
    {EventId::OnInvalidVersion, L"OnInvalidVersion"},
    {EventId::UpdateHTMLTitle, L"UpdateHTMLTitle"},
    {EventId::DataCallback, L"DataCallback"},
    {EventId::NetworkSettingChange, L"NetworkSettingChange"},
    {EventId::CFDiskFull, L"CFDiskFull"},
    {EventId::CompressDataCallback, L"CompressDataCallback"},
    {EventId::SvrType, L"SvrType"},
    {EventId::SvrNotSupport, L"SvrNotSupport"},
    {EventId::OutputPinStatusChange, L"OutputPinStatusChange"},
    {EventId::InputPinActiveChange, L"InputPinActiveChange"},
    {EventId::OutputPinActiveChange, L"OutputPinActiveChange"},
    {EventId::CamRecordStatusChange, L"CamRecordStatusChange"},
    {EventId::IOMonitorActiveChange, L"IOMonitorActiveChange"},
    {EventId::ScheduleActiveChange, L"ScheduleActiveChange"},
    {EventId::CamMotionStatus, L"CamMotionStatus"},
    {EventId::v82OutPinStatusUpdate, L"v82OutPinStatusUpdate"},
    {EventId::v82InPinStatusUpdate, L"v82InPinStatusUpdate"},
    {EventId::V82InPinDisableUpdate, L"V82InPinDisableUpdate"},
    {EventId::V82OutPinDisableUpdate, L"V82OutPinDisableUpdate"},
    {EventId::v82CamMonitor, L"v82CamMonitor"},
    {EventId::v82GUIWindowSizeUpdate, L"v82GUIWindowSizeUpdate"},
    {EventId::v82ExtraEvent, L"v82ExtraEvent"},
    {EventId::v82ImgDefogStatus, L"v82ImgDefogStatus"},
    {EventId::v82ImgStabilizerStatus, L"v82ImgStabilizerStatus"},
    {EventId::ChangeVideoCodecStatus, L"ChangeVideoCodecStatus"},
    {EventId::ChangeVideoResolutionStatus, L"ChangeVideoResolutionStatus"},
    {EventId::GPSData, L"GPSData"},
    {EventId::GPSConvertData, L"GPSConvertData"},
    {EventId::WeigandData, L"WeigandData"},
    {EventId::v82CurrentImageSize, L"v82CurrentImageSize"},
    {EventId::v82SVRCfgChanged, L"v82SVRCfgChanged"},
    {EventId::OpenGoogleMap, L"OpenGoogleMap"},
    {EventId::GPSData2, L"GPSData2"},
    {EventId::v82Intruder, L"v82Intruder"},
    {EventId::v82ObjectLost, L"v82ObjectLost"},
    {EventId::v82Suspicious, L"v82Suspicious"},
    {EventId::GPSDataStoreInDevice, L"GPSDataStoreInDevice"},
    {EventId::ZigbeeInfo, L"ZigbeeInfo"},
    {EventId::ITBoxInfo, L"ITBoxInfo"},
    {EventId::CounterInfo, L"CounterInfo"},
    {EventId::ZigbeeDataStoreInDevice, L"ZigbeeDataStoreInDevice"},
    {EventId::RecvRS485Data, L"RecvRS485Data"},
    {EventId::MouseLButtonDown, L"MouseLButtonDown"},
    {EventId::MouseLButtonUp, L"MouseLButtonUp"},
    {EventId::MouseRButtonUp, L"MouseRButtonUp"},
    {EventId::MouseRButtonDown, L"MouseRButtonDown"},
    {EventId::OCXMouseMove, L"OCXMouseMove"},
    {EventId::MouseLButtonDblClk, L"MouseLButtonDblClk"},
    {EventId::MouseRButtonDblClk, L"MouseRButtonDblClk"},
    {EventId::WirelessScanFinish, L"WirelessScanFinish"},
    {EventId::SDCardStatus, L"SDCardStatus"},
    {EventId::WirelessScanInfo, L"WirelessScanInfo"},
    {EventId::MouseEnter, L"MouseEnter"},
    {EventId::MouseLeave, L"MouseLeave"},
};

// Implemented by the control. Call only on the user-interface thread, with no lock held: a handler
// may call back into the control, pump messages or release it.
class EventFirer {
  public:
    template <typename... A>
    void Fire(EventId id, A&&... args) {
        VARIANT argv[sizeof...(A) + 1];
        win::dispatch::FillArgs(argv, std::forward<A>(args)...);
        FireArgs(static_cast<DISPID>(id), std::span<VARIANT>(argv, sizeof...(A)));
    }

  protected:
    ~EventFirer() = default;
    // Fires at every connected sink and clears the arguments (given last first).
    virtual void FireArgs(DISPID id, std::span<VARIANT> argsLastFirst) = 0;
};

}  // namespace core
