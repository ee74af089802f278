// The command ids of the client library's generic command (WebCamClient::SendCommand), which are
// also the codes of the control's SetInfo and GetInfo methods: one number means one thing
// everywhere. Some codes never reach the wire (the control acts on them itself); they are listed
// here so that no number is given a second meaning.
//
// Naming: a noun asks the server for a block or a word, "Set..." writes one; "PageCommandN" and
// "PageQueryN" are ids that pages send through the control without the control knowing their
// meaning (the server's); their blocks begin with a u32 count of the bytes that follow.
#pragma once

#include <cstdint>

namespace streamclient {

enum class InfoCode : std::int32_t {
    // Answers from the control's own state.
    RsaFailure = 0,  // the login failed in its key exchange

    // Rights and server blocks, read with GetInfo.
    UserRights = 10,   // first word: the rights bits
    RightsGuard = 11,  // two words that a server which checks rights leaves at 0xFFFF
    CameraImage = 12,  // u8 camera, then four attribute bytes
    RecordMask = 13,
    Monitor = 14,
    Schedule = 15,
    PageQuery16 = 16,

    SetCameraImage = 17,
    PageCommand18 = 18,
    PageCommand19 = 19,
    PageCommand20 = 20,
    PageCommand21 = 21,
    SetRecordMask = 22,
    SetMonitor = 23,
    SetSchedule = 24,
    ReleaseRemoteConfig = 25,
    PageCommand26 = 26,
    PageCommand27 = 27,
    PageCommand28 = 28,
    PageCommand29 = 29,
    PageQuery30 = 30,
    PageCommand31 = 31,
    IOActiveMask = 32,
    ListenOn = 33,
    ListenOff = 34,
    SetMotionRegions = 35,
    MotionRegions = 36,  // 100 bytes: 25 words

    SelectDeviceMode = 41,  // param: the device kind
    SelectServerMode = 42,
    ReconnectDelay = 43,
    SetPTZSerialSettings = 45,  // PTZSerialSettings (platform/ptz_records.h)
    PTZSerialSettings = 46,
    RS485Data = 47,    // RS485DataBlock: {i32 byte count, pointer to the bytes}
    SetPTZSetup = 48,  // PTZCameraSetup
    PTZSetup = 49,
    SaveCameraSettings = 50,
    PageQuery51 = 51,
    SetIOActiveMask = 52,
    OutputDown = 53,
    OutputUp = 54,
    OutputReset = 55,
    PageCommand56 = 56,
    PageCommand57 = 57,
    PageCommand58 = 58,
    PageCommand59 = 59,
    PageCommand60 = 60,
    OutputTrigger = 61,
    RecordPage = 62,  // 8 bytes
    PageQuery63 = 63,
    FirmwareUpgradeStart = 64,
    FirmwareUpgradeStop = 65,
    PageCommand67 = 67,
    PageText68 = 68,  // data: the text

    // Local actions of SetInfo.
    Repaint = 70,
    PageCommand71 = 71,  // param: the index argument
    AutoSetCamera = 72,
    AudioMode = 73,
    StopKeepingLastFrame = 76,
    PanelStoreBlock = 77,   // PanelStoreBlock (platform/io_records.h)
    SetPanelBlock = 78,     // PanelStoreBlock
    MaskRegionRecord = 79,  // MaskRegionRecord
    SetMaskRegionRecord = 80,
    ConfigBlockSizes = 81,  // ConfigBlockSizes

    StreamOptions = 82,  // param: the option word
    ServerIndex = 83,    // reply word: the server index of a device
    ChangePassword = 84,
    AccountQuery = 85,
    RefusalCode = 86,
    ExtraRights = 87,  // first word: bit 13 allows local recording
    PTZPanelPower = 89,
    DisplayOptions = 90,
    MicrophoneOn = 92,
    MicrophoneOff = 93,
    PTZMenu = 94,
    VisualPTZOn = 95,
    PageCommand96 = 96,
    SetSpeakerVolume = 98,
    SpeakerVolume = 99,
    SetMicrophoneVolume = 100,
    MicrophoneVolume = 101,
    VisualIOConfig = 102,  // VisualIOConfig, or LegacyVisualIOConfig from servers below 8300
    VisualIOOn = 103,
    VisualIOOff = 104,
    PTZPanel = 105,
    CompactOptionMenu = 106,
    IOMenu = 107,
    PTZKeepAlive = 108,
    PageCommand109 = 109,
    PTZRelease = 110,
    SubscribeMonitorNotices = 111,
    PageCommand112 = 112,
    VisualPTZOff = 113,
    HasVisualIO = 114,
    CredentialKey = 115,
    HidePTZPanel = 116,
    MotionStatus = 117,
    PageText118 = 118,  // data: the text in a 260-byte buffer
    RemoteLogViewer = 120,
    PageQuery121 = 121,
    MicrophoneByteCount = 123,  // the library's own: u32 bytes of talk-back sent since the previous query
    PageQuery124 = 124,
    GUIMode = 125,
    MegaPixelOption = 129,
    SaveValue = 130,
    PageQuery131 = 131,
    ImageProcess = 132,
    InstantRecord = 133,
    SecondListMenu = 134,
    AccessPointId = 135,
    NearestResolution = 136,
    GPSReception = 137,
    WiegandReception = 138,
    SetSettingsBlock = 139,
    SettingsBlock = 140,  // 536 bytes
    SubCamera = 141,
    NetworkSettings = 142,
    HttpPort = 144,
    StreamPorts = 146,
    Reboot = 148,
    ShowLight = 149,
    VideoSettings = 150,
    MonitorSettings = 152,
    TimeSettings = 154,
    MonitorStart = 156,
    MonitorStop = 157,
    ServerCameraCount = 158,
    UpdateServerHost = 159,
    UpdateServerUser = 160,
    UpdateServerPassword = 161,
    MultiViewer77 = 162,
    MultiViewer69 = 163,
    MultiViewer70 = 164,
    MultiViewer79 = 165,
    MultiViewer78 = 166,
    PageQuery167 = 167,
    MultiViewerRect = 168,
    CompactOptionMenu2 = 169,
    MultiViewerReset = 170,
    StreamMenu = 171,
    AccessPointPrepare = 173,
    RemoteLogRequest174 = 174,
    RemoteLogRequest175 = 175,
    ViewerRequest176 = 176,
    ViewerRequest177 = 177,
    PageQuery178 = 178,
    RemoteLogQueryStart = 179,
    ZigbeeInfo = 180,
    StoredGPSData = 181,
    CountInfo = 182,
    ITBoxInfo = 183,
    StoredZigbeeData = 184,
    RS485Transaction = 185,  // RS485Request: bytes for a port and its reply
    ExtraData = 186,         // ExtraDataHeader and its data
    SceneChangeData = 187,   // SceneChangeRequest
    VideoLostQuery = 188,
    InputPinQuery = 189,
    CameraRecordQuery = 190,
    PageCommand191 = 191,
    SetPTZConfig = 192,  // PTZSettingsBlock
    PTZSettingsBlock = 193,
    CameraSwitch = 194,  // {i32 camera, i32 a, i32 b}, 44 bytes
    PageCommand195 = 195,
    Query196 = 196,  // reply word
    PageCommand197 = 197,
    CounterRequest = 198,
    PageCommand199 = 199,
    // Camera switch blocks with fixed (a, b) pairs.
    CameraSwitch200 = 200,
    CameraSwitch201 = 201,
    CameraSwitch202 = 202,
    CameraSwitch203 = 203,
    CameraSwitch204 = 204,
    CameraSwitch205 = 205,
    CameraSwitch206 = 206,
    CameraSwitch207 = 207,
    PageCommand208 = 208,
    CameraPopup = 209,
    ViewerOption = 210,
    RemoteConfigDialog = 211,
    PageCommand212 = 212,
    HostCallback = 213,
    DirectDraw = 214,
    PTZCapability = 215,          // reply word
    CameraSettingsSupport = 216,  // reply word: non-zero lets a device's camera page be edited
    MicrophoneStop = 217,
    ZigbeeReset = 218,
    OptionMenu = 219,
    HardwareAddress = 220,
    ServerWord = 221,
    MicrophoneLevel = 222,
    ListenLevel = 223,
    ListenLevel2 = 224,
    PageCommand225 = 225,
    Query226 = 226,  // reply word
    OpenGPSCapture = 227,
    OpenZigbeeCapture = 228,
    CloseGPSCapture = 229,
    CloseZigbeeCapture = 230,
    PageReply231 = 231,  // 52-byte reply, read as text
};

// The number that goes on the wire.
constexpr std::int32_t ToCommand(InfoCode code) noexcept {
    return static_cast<std::int32_t>(code);
}

}  // namespace streamclient
