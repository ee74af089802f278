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
    RecordMask = 13,   // the cameras the server records: RecordMaskBlock
    Monitor = 14,      // whether the server monitors its I/O: one word
    Schedule = 15,     // whether the server's recording schedule runs: one word
    PageQuery16 = 16,  // the remote configuration's status page

    SetCameraImage = 17,       // the camera page's image attributes: CameraImageBlock
    PageCommand18 = 18,        // a page's command with the value as its parameter
    PageCommand19 = 19,        // a page's command with the value as its parameter
    PageCommand20 = 20,        // a page's command with the value as its parameter
    PageCommand21 = 21,        // a page's command with the value as its parameter
    SetRecordMask = 22,        // the recording page: which cameras record
    SetMonitor = 23,           // I/O monitoring on or off
    SetSchedule = 24,          // the recording schedule on or off
    ReleaseRemoteConfig = 25,  // gives the remote-configuration right back
    PageCommand26 = 26,        // a remote-configuration page's block
    PageCommand27 = 27,        // a remote-configuration page's block
    PageCommand28 = 28,        // a remote-configuration page's block
    PageCommand29 = 29,        // a remote-configuration page's block
    PageQuery30 = 30,          // a remote-configuration page's block, read while the busy notice runs
    PageCommand31 = 31,        // a remote-configuration page's block
    IOActiveMask = 32,         // the enable masks of the inputs and outputs: IOActiveMaskBlock
    ListenOn = 33,             // the server starts sending audio
    ListenOff = 34,            // the server stops sending audio
    SetMotionRegions = 35,     // the motion regions of the camera: 25 words
    MotionRegions = 36,        // 100 bytes: 25 words

    SelectDeviceMode = 41,      // param: the device kind
    SelectServerMode = 42,      // the client library talks to a recorder
    ReconnectDelay = 43,        // the server's reconnect delay, in ticks
    SetPTZSerialSettings = 45,  // PTZSerialSettings (platform/ptz_records.h)
    PTZSerialSettings = 46,     // the dome's serial settings
    RS485Data = 47,             // RS485DataBlock: {i32 byte count, pointer to the bytes}
    SetPTZSetup = 48,           // PTZCameraSetup
    PTZSetup = 49,              // the camera's PTZ setup
    SaveCameraSettings = 50,    // the server stores the camera settings sent
    PageQuery51 = 51,           // a page's block for the camera being streamed
    SetIOActiveMask = 52,       // the enable masks of the inputs and outputs
    OutputDown = 53,            // an output pin held down: OutputPinBlock
    OutputUp = 54,              // an output pin let go
    OutputReset = 55,           // an output pin back to its rest state
    PageCommand56 = 56,         // a page's block
    PageCommand57 = 57,         // a page's block
    PageCommand58 = 58,         // a page's block
    PageCommand59 = 59,         // a page's block
    PageCommand60 = 60,         // a page's block
    OutputTrigger = 61,         // an output pin pulsed
    RecordPage = 62,            // 8 bytes
    PageQuery63 = 63,           // a page's block for the camera being streamed
    FirmwareUpgradeStart = 64,  // the firmware page's upload: its request block
    FirmwareUpgradeStop = 65,   // ends an upload under way; needs no block
    PageCommand67 = 67,         // a page's block
    PageText68 = 68,            // data: the text

    // Local actions of SetInfo.
    Repaint = 70,               // repaints the control
    PageCommand71 = 71,         // param: the index argument
    AutoSetCamera = 72,         // index > 0 sets the AutoSetCamera property, else clears it
    AudioMode = 73,             // the camera argument is the audio mode
    StopKeepingLastFrame = 76,  // the video window stops showing the last frame
    PanelStoreBlock = 77,       // PanelStoreBlock (platform/io_records.h)
    SetPanelBlock = 78,         // PanelStoreBlock
    MaskRegionRecord = 79,      // MaskRegionRecord
    SetMaskRegionRecord = 80,   // the privacy masks of a camera: MaskRegionRecord
    ConfigBlockSizes = 81,      // ConfigBlockSizes

    StreamOptions = 82,             // param: the option word
    ServerIndex = 83,               // reply word: the server index of a device
    ChangePassword = 84,            // runs the password change with the caller's AccountRequestRecord
    AccountQuery = 85,              // SetInfo: asks for the account's password hint; GetInfo: copies the hint into
                                    // the caller's block
    RefusalCode = 86,               // the server's reason for the last refused login: an I4
    ExtraRights = 87,               // first word: bit 13 allows local recording
    PTZPanelPower = 89,             // index: the PTZ panel's power-on option
    DisplayOptions = 90,            // the value: the video window's display option bits
    MicrophoneOn = 92,              // the server starts taking talk-back
    MicrophoneOff = 93,             // the server stops taking talk-back
    PTZMenu = 94,                   // shows the PTZ menu at the cursor
    VisualPTZOn = 95,               // PTZ by clicking on the picture on
    PageCommand96 = 96,             // a page's block
    SetSpeakerVolume = 98,          // the server's speaker volume: one word
    SpeakerVolume = 99,             // the server's speaker volume: one word
    SetMicrophoneVolume = 100,      // the server's microphone volume: one word
    MicrophoneVolume = 101,         // the server's microphone volume: one word
    VisualIOConfig = 102,           // VisualIOConfig, or LegacyVisualIOConfig from servers below 8300
    VisualIOOn = 103,               // visual I/O over the picture on
    VisualIOOff = 104,              // visual I/O over the picture off
    PTZPanel = 105,                 // opens the PTZ panel: text the pictures' folder, the value the address of its
                                    // POINT; untrusted callers: the panel opens at the cursor with its own pictures
    CompactOptionMenu = 106,        // the option menu without its dialogs' items
    IOMenu = 107,                   // shows the I/O menu at the cursor
    PTZKeepAlive = 108,             // keeps the server's PTZ control of the camera
    PageCommand109 = 109,           // a page's block
    PTZRelease = 110,               // gives the server's PTZ control back
    SubscribeMonitorNotices = 111,  // index: the server whose monitor notices are wanted
    PageCommand112 = 112,           // a page's command with the value as its parameter
    VisualPTZOff = 113,             // PTZ by clicking on the picture off
    HasVisualIO = 114,              // TRUE when the camera argument has visual I/O regions
    CredentialKey = 115,            // index non-zero: the text is the key of the login's credentials; 0 clears it
    HidePTZPanel = 116,             // hides the PTZ panel
    MotionStatus = 117,             // the motion state of the camera being streamed: 192 bytes
    PageText118 = 118,              // data: the text in a 260-byte buffer
    RemoteLogViewer = 120,          // starts the log viewer that the machine's registry names under the text's
                                    // sub-key
    PageQuery121 = 121,             // a page's block
    MicrophoneByteCount = 123,      // the library's own: u32 bytes of talk-back sent since the previous query
    PageQuery124 = 124,             // a page's block
    GUIMode = 125,                  // index: the display mode, as SetGUIMode
    MegaPixelOption = 129,          // index: the large-picture option
    SaveValue = 130,                // index: the id of the next recording
    PageQuery131 = 131,             // a page's block
    ImageProcess = 132,             // SetSVRImageProcess's command: defog or stabilizer
    InstantRecord = 133,            // SetSVRCamInstantRecord's command
    SecondListMenu = 134,           // index non-zero: the menus show the second server list
    AccessPointId = 135,            // index: the access point id sent with the login
    NearestResolution = 136,        // asks the server for the resolution nearest the window's size
    GPSReception = 137,             // StartRecvGPSInfo's command
    WiegandReception = 138,         // StartRecvWeigandInfo's command
    SetSettingsBlock = 139,         // the viewer's settings block: 536 bytes
    SettingsBlock = 140,            // 536 bytes
    SubCamera = 141,                // index: the sub-camera to switch to
    NetworkSettings = 142,          // SetSVRStaticIP's, SetVSUseDHCP's and SetVSUsePPPoE's block
    HttpPort = 144,                 // SetVSHttpPort's command
    StreamPorts = 146,              // SetVSSPort's command
    Reboot = 148,                   // SendVSRebootCMD's command
    ShowLight = 149,                // SetIPDeviceShowLight's command
    VideoSettings = 150,            // the IP device's video settings block
    MonitorSettings = 152,          // the IP device's monitoring settings block
    TimeSettings = 154,             // SetIPDeviceTimeSync's and SetIPDeviceNTP's block
    MonitorStart = 156,             // the IP device's monitoring started
    MonitorStop = 157,              // the IP device's monitoring stopped
    ServerCameraCount = 158,        // the number of cameras the server has
    UpdateServerHost = 159,         // the online update's server: text the host, index the port
    UpdateServerUser = 160,         // the online update's user name: the text
    UpdateServerPassword = 161,     // the online update's password: the text, never shown or logged
    MultiViewer77 = 162,            // index: the multi-viewer's column count
    MultiViewer69 = 163,            // index: the multi-viewer's selected pane
    MultiViewer70 = 164,            // index: the multi-viewer's single pane
    MultiViewer79 = 165,            // index: the multi-viewer shows the time
    MultiViewer78 = 166,            // index: the multi-viewer's channel state
    PageQuery167 = 167,             // a page's block
    MultiViewerRect = 168,          // index and camera: the multi-viewer's pane rectangle
    CompactOptionMenu2 = 169,       // the option menu without its dialogs' items
    MultiViewerReset = 170,         // the multi-viewer selects no pane
    StreamMenu = 171,               // shows the stream menu at the cursor
    AccessPointPrepare = 173,       // reserved
    RemoteLogRequest174 = 174,      // the log query's request, sent by the log window
    RemoteLogRequest175 = 175,      // the log query's request for a camera, sent by the log window
    ViewerRequest176 = 176,         // the viewer's key request, sent by the viewer
    ViewerRequest177 = 177,         // the viewer's key request, sent by the viewer
    PageQuery178 = 178,             // a page's block
    RemoteLogQueryStart = 179,      // starts the server's log instead of the stream in display mode 12
    ZigbeeInfo = 180,               // GetZibeeInfo's request
    StoredGPSData = 181,            // GetPreGPSDataStroeInDevice's request
    CountInfo = 182,                // GetCountInfo's request
    ITBoxInfo = 183,                // GetITBoxInfo's request
    StoredZigbeeData = 184,         // GetPreZigbeeDataStroeInDevice's request
    RS485Transaction = 185,         // RS485Request: bytes for a port and its reply
    ExtraData = 186,                // ExtraDataHeader and its data
    SceneChangeData = 187,          // SceneChangeRequest
    VideoLostQuery = 188,           // IsCamVideoLost's question
    InputPinQuery = 189,            // GeInputPinStatus's question
    CameraRecordQuery = 190,        // GetCamRecordStatus's question
    PageCommand191 = 191,           // a page's command with the camera as its parameter
    SetPTZConfig = 192,             // PTZSettingsBlock
    PTZSettingsBlock = 193,         // the PTZ settings block of the camera
    CameraSwitch = 194,             // {i32 camera, i32 a, i32 b}, 44 bytes
    PageCommand195 = 195,           // a page's block
    Query196 = 196,                 // reply word
    PageCommand197 = 197,           // a page's block
    CounterRequest = 198,           // GetCountInfo2's request
    PageCommand199 = 199,           // a page's block
    // Camera switch blocks with fixed (a, b) pairs.
    CameraSwitch200 = 200,        // switches to the camera argument with the pair (0, 2)
    CameraSwitch201 = 201,        // switches to the camera argument with the pair (0, 0)
    CameraSwitch202 = 202,        // switches to the camera argument with the pair (0, 1)
    CameraSwitch203 = 203,        // switches to the camera argument with the pair (0, 0)
    CameraSwitch204 = 204,        // switches to the camera argument with the pair (1, 1)
    CameraSwitch205 = 205,        // switches to the camera argument with the pair (1, 0)
    CameraSwitch206 = 206,        // switches to the camera argument with the pair (2, 1)
    CameraSwitch207 = 207,        // switches to the camera argument with the pair (2, 0)
    PageCommand208 = 208,         // a page's command with the camera as its parameter
    CameraPopup = 209,            // SVRCameraPopup's command
    ViewerOption = 210,           // index and camera: a value of the viewer's page
    RemoteConfigDialog = 211,     // index: opens the remote configuration dialog in this mode
    PageCommand212 = 212,         // a page's command with the camera as its parameter
    HostCallback = 213,           // registers the host's login callback at the value's address
    DirectDraw = 214,             // index: the viewer objects' drawing mode
    PTZCapability = 215,          // reply word
    CameraSettingsSupport = 216,  // reply word: non-zero lets a device's camera page be edited
    MicrophoneStop = 217,         // the server's talk-back ended
    ZigbeeReset = 218,            // ResetZigbeeHDDData's command
    OptionMenu = 219,             // the option menu without the stream, configuration and server list items
    HardwareAddress = 220,        // copies the server's hardware address, as hex text, to the value's address
    ServerWord = 221,             // the server's word from its login answer: an INT
    MicrophoneLevel = 222,        // copies the talk-back level to the value's address
    ListenLevel = 223,            // copies the listening level to the value's address
    ListenLevel2 = 224,           // copies the listening level to the value's address
    PageCommand225 = 225,         // a page's command with the camera as its parameter
    Query226 = 226,               // reply word
    OpenGPSCapture = 227,         // opens the file named by the text for GPS records; untrusted callers: a plain
                                  // local path only
    OpenZigbeeCapture = 228,      // opens the file named by the text for Zigbee records; untrusted callers: a
                                  // plain local path only
    CloseGPSCapture = 229,        // closes the GPS records' file
    CloseZigbeeCapture = 230,     // closes the Zigbee records' file
    PageReply231 = 231,           // 52-byte reply, read as text
};

// The number that goes on the wire.
constexpr std::int32_t ToCommand(InfoCode code) noexcept {
    return static_cast<std::int32_t>(code);
}

}  // namespace streamclient
