// StreamClient_8200.dll: the client library that carries a control's server traffic (all but the
// login, account and probe connections), as the control uses it.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - The two exports are extern "C" and __cdecl, so they keep their plain names ("CreateWebCam",
//   "ReleaseWebCam") in the export table and are found by name at run time.
// - `WebCamClient` and `CClientCallBack` are tables of operations; every operation is a member
//   function with the compiler's default member convention (thiscall: the object in ECX, the rest
//   on the stack, callee pops). Their slot order is fixed: a slot that no caller uses is reserved
//   and keeps its place, and a new operation goes into a reserved slot or at the end.
// - Nothing is thrown across the boundary (each module has its own runtime): every operation and
//   export is noexcept, on both sides.
// - Records are little-endian with 32-bit pointers; texts inside records are NUL-terminated byte
//   arrays, texts passed as arguments are UTF-16.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/server_info.h"

static_assert(sizeof(void*) == 4, "the client library's records are laid out for 32-bit code");

namespace streamclient {

inline constexpr wchar_t kLibraryFile[] = L"StreamClient_8200.dll";
inline constexpr char kCreateWebCamName[] = "CreateWebCam";
inline constexpr char kReleaseWebCamName[] = "ReleaseWebCam";

// Handed to CreateWebCam. The library refuses a record of another version or with reserved fields set.
struct ClientOpenRecord {
    std::uint8_t version;  // kClientOpenVersion
    std::uint8_t flags;    // none defined yet: 0
    std::uint8_t padding[2];
    std::uint32_t reserved;     // 0
    std::uint32_t decodeVideo;  // 1: frames reach OnVideoFrame decoded; 0: compressed only (see DisableDecoder)
};
static_assert(sizeof(ClientOpenRecord) == 12);
static_assert(offsetof(ClientOpenRecord, version) == 0);
static_assert(offsetof(ClientOpenRecord, flags) == 1);
static_assert(offsetof(ClientOpenRecord, reserved) == 4);
static_assert(offsetof(ClientOpenRecord, decodeVideo) == 8);

inline constexpr std::uint8_t kClientOpenVersion = 1;
// What a control opens its client object with.
inline constexpr ClientOpenRecord kControlOpenRecord{kClientOpenVersion, 0, {0, 0}, 0, 1};

// Argument of SetLanMode: the bandwidth the page announced ("LAN" or anything else).
enum class Bandwidth : std::int32_t { Lan = 0, Other = 1 };

// The codes of OnStatus, in the order a stream link meets them. Every stream link that Connect opens
// begins with Connecting and ends, however it ends, with StreamStopped; between them come the
// login's outcome, the camera and stream notices, and ServerClosed when the server goes away.
enum class ClientStatus : int {
    Playing = 2,        // the server started the stream that Play asked for
    StreamStopped = 7,  // the link is gone; the server description may be freed after this call
    CannotConnect = 9,  // no connection, no greeting or no answer in time
    LoginRefused = 10,
    LoggedIn = 11,       // GetServerInfo has the server description
    ServerClosed = 12,   // the server closed, went silent or sent what it must not
    VersionReport = 13,  // the server's version (GetServerVersion) is too old for this library
    TooManyUsers = 16,   // GetMaxUsers has the server's limit
    QualityChanged = 27,
    CameraChanging = 30,
    CameraChanged = 31,
    CameraChangeFailed = 32,  // the server has no such camera
    Connecting = 35,
    CameraReady = 39,  // the stream may be played
    VideoFormat = 40,  // GetVideoFormat has the size of the frames that follow
    VideoLost = 47,    // the current camera lost its picture
    // Codes a server may cause that this library does not report yet; the control handles them.
    CameraChangeFailedDisconnect = 33,
    CameraChangedQuietly = 34,
    StreamPaused = 36,
    StreamResumed = 37,
    PlayFailed = 41,
    StreamStoppedByServer = 50,
    RsaFailure = 79,
    Ignored82 = 82,
    NetworkCongestion = 83,
    DiskFull = 84,
    NetworkChanged = 85,
    NetworkChanged2 = 86,
    DisconnectRequest = 88,
    Ignored89 = 89,
    Ignored90 = 90,
    NewPasswordNeeded = 91,
    CameraChangedQuietly2 = 107,
    CameraSwitchRefused = 136,
};

// The `code` of OnRemoteEvent for a camera's picture, with the camera as `pin`.
inline constexpr int kRemoteVideoLost = 55;
inline constexpr int kRemoteVideoBack = 56;

// The `code` of OnRemoteEvent for the server-route PTZ control of a camera, which a server hands to
// one client at a time and takes back when that client has been silent for its hold time. `value`
// is the index of the link the PTZ commands went over (-1 for the stream link), `module` the
// seconds, `pin` the camera.
// - kRemotePTZHeld: this client holds control; `module` is how long the hold lasts without a further
//   word (the activation, a keep-alive or any PTZ command renews it). Reported when control is
//   granted, also when it passes to this client after a wait, and in answer to each keep-alive.
// - kRemotePTZWaiting: another client holds control, the command was refused (PTZ answered 0);
//   `module` is the wait until the holder's hold runs out at the earliest. Reported in answer to
//   each refused command: a client that goes on asking is handed control once it is free.
// - kRemotePTZReset: control was taken back from this client after its silence; its queued moves
//   are void (`module` is 0).
inline constexpr int kRemotePTZHeld = 72;
inline constexpr int kRemotePTZWaiting = 73;
inline constexpr int kRemotePTZReset = 74;

// The `command` of PTZ on the server route (the parameter and speed as the control's command layer
// gives them). Activation and keep-alive are the same command: it asks for control and renews it.
enum class PTZCommand : int {
    KeepAlive = 0,  // activate or keep control alive
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    ZoomIn = 5,
    ZoomOut = 6,
    Home = 7,
    FocusNear = 9,
    FocusFar = 10,
    GoToPreset = 14,  // param: the preset's index
    SetPreset = 15,   // param: the preset's index
    AutoFocus = 16,
    AuxOn = 24,
    AuxOff = 25,
    AutoScanFirst = 63,  // 63 + v: auto function v for v of 0 to 15 (63 + 16 is LeftUp)
    LeftUp = 79,
    RightUp = 80,
    LeftDown = 81,
    RightDown = 82,
    IrisOpen = 83,
    IrisClose = 84,
    MoveTo = 85,    // param: (x + 32) mod 256, speed: (y + 32) mod 256, x and y in 64ths of the picture
    AutoScan = 86,  // param: the auto function, above 16
    EndMove = 100,  // the end of a repeated move
    Release = 255,  // give control back
};
// The `code` of OnExtendedEvent when the stream's codec changed: p1 the codec, p2 the camera.
inline constexpr int kExtendedVideoCodecChanged = 105;

// The `code` of OnExtendedEvent that carries a value for the viewer: `data` is a ViewerInfoEvent.
inline constexpr int kExtendedViewerInfo = 117;
struct ViewerInfoBlock {
    std::uint8_t reserved[28];  // the library's
    std::uint16_t value;
};
struct ViewerInfoEvent {
    std::uint8_t reserved[12];  // the library's
    const ViewerInfoBlock* block;
};
static_assert(offsetof(ViewerInfoBlock, value) == 28);
static_assert(offsetof(ViewerInfoEvent, block) == 12);

// The `type` of OnServerData.
enum class ServerDataKind : std::int32_t { IOStatus = 0, RemoteConfigReply = 1, LogQueryReply = 2 };

// OnServerData's record of kind IOStatus (IOStatusRecord of platform/io_records.h): a 32-bit type,
// the report's SYSTEMTIME and a payload by type, of which the largest is two nine-word pin masks of
// 16 bits. `source` is the index of the link it came over. Checked against its type's table.
inline constexpr std::size_t kIOStatusRecordBytes = 56;

// OnServerData's record of kind RemoteConfigReply, and the payloads of the reply kinds the control
// reads: 0, the server's status (8 bytes); 1, a change of the server, its word at 16.
struct RemoteConfigReply {
    std::uint8_t reserved[8];  // the library's
    std::int32_t kind;
    const void* payload;
};
static_assert(sizeof(RemoteConfigReply) == 16);
static_assert(offsetof(RemoteConfigReply, kind) == 8);
static_assert(offsetof(RemoteConfigReply, payload) == 12);
inline constexpr std::size_t kRemoteConfigPayloadBytes[] = {8, 20};

// OnServerData's record of kind LogQueryReply: the payload of the server's EventLog frame as it
// came (wire/event_log.h, docs/protocol.md), checked by the library against its bounds before it is
// handed over; `bytes` of it at `data`, valid only during the call.
struct LogQueryRecord {
    std::uint32_t bytes;
    const std::uint8_t* data;
};
static_assert(sizeof(LogQueryRecord) == 8);

// The login GUID of Connect and ConnectControl: a NUL-terminated text, all zero when none was given.
struct LoginGuid {
    char text[40];
};
static_assert(sizeof(LoginGuid) == 40);

// Filled by GetLoginAccount with the account the server accepted; the caller zero-fills it first.
struct LoginAccount {
    std::int32_t reserved;  // the library's; the control does not read it
    char userName[64];
    char password[64];
    std::uint8_t tail[4];  // the library's
};
static_assert(sizeof(LoginAccount) == 136);
static_assert(offsetof(LoginAccount, userName) == 4);
static_assert(offsetof(LoginAccount, password) == 68);

// An audio packet as the audio callbacks hand it over; valid only during the call. The bytes not
// named here are the library's.
struct AudioPacket {
    std::int32_t reserved0;
    std::int32_t formatFlag;  // 1: `format` describes the samples; this library leaves it 0
    const std::uint8_t* samples;
    std::uint32_t length;  // bytes at `samples`
    std::int32_t format[3];
    SYSTEMTIME time;
    std::uint8_t reserved2[8];
    std::int32_t level;
};
static_assert(offsetof(AudioPacket, samples) == 8);
static_assert(offsetof(AudioPacket, length) == 12);
static_assert(offsetof(AudioPacket, format) == 16);
static_assert(offsetof(AudioPacket, time) == 28);
static_assert(offsetof(AudioPacket, level) == 52);

// What SetAudio(TRUE, ...) is handed to start listening; zero-filled before use. The library listens
// over the stream link's own login, so it reads only the camera, the audio port and the mode; the
// rest describes the connection for the library's records.
struct AudioStartRequest {
    char host[256];  // NUL-terminated
    std::int32_t commandPort;
    std::int32_t dataPort;
    std::int32_t audioPort;  // the server's audio port; 0: the default, kDefaultAudioPort
    char userName[64];       // not terminated when it fills the field
    char password[64];       // scrambled, likewise
    std::int32_t camera;     // 0-based
    std::uint8_t reserved1[8];
    std::int32_t audioMode;  // AudioMode
    std::uint8_t reserved2[4];
};
static_assert(sizeof(AudioStartRequest) == 416);
static_assert(offsetof(AudioStartRequest, commandPort) == 256);
static_assert(offsetof(AudioStartRequest, dataPort) == 260);
static_assert(offsetof(AudioStartRequest, audioPort) == 264);
static_assert(offsetof(AudioStartRequest, userName) == 268);
static_assert(offsetof(AudioStartRequest, password) == 332);
static_assert(offsetof(AudioStartRequest, camera) == 396);
static_assert(offsetof(AudioStartRequest, audioMode) == 408);

inline constexpr int kDefaultAudioPort = 6550;

// How much sound the library keeps queued for the wave device while listening: the lag it accepts
// against the gaps of an uneven network.
enum class AudioMode : std::int32_t { Fast = 0, Normal = 1, Smooth = 2 };

// The `code` of OnExtendedEvent for the audio links; p1 is 0, p2 the camera.
inline constexpr int kExtendedListenFailed = 96;  // listening could not start, or its link ended
inline constexpr int kExtendedTalkFailed = 110;   // talk-back could not start, or its link ended

// The sink through which the library reports to one control. Every operation runs on a thread of the
// library's; pointers handed over are valid only during the call. The library never deletes a sink.
class CClientCallBack {
  public:
    /* 0 */ virtual void OnStatus(int code) noexcept = 0;
    // `pixels`: 24-bit BGR, rows bottom-up, each row exactly width x 3 bytes (rows are not padded to
    // a multiple of 4). `extra` is passed on to the viewer in the viewer display modes.
    /* 1 */ virtual void OnVideoFrame(int camera, const BITMAPINFOHEADER* header, const std::uint8_t* pixels,
                                      SYSTEMTIME time, int extra) noexcept = 0;
    /* 2 */ virtual void OnRemoteEvent(int code, int value, const wchar_t* text1, const wchar_t* text2,
                                       const wchar_t* text3, const wchar_t* text4, int module, int pin) noexcept = 0;
    /* 3 */ virtual void OnCompressedVideo(int channel, int length, BOOL keyFrame, const BITMAPINFO* format,
                                           const std::uint8_t* data, SYSTEMTIME time) noexcept = 0;
    /* 4 */ virtual void OnServerData(int source, ServerDataKind kind, const void* data, int reserved) noexcept = 0;
    /* 5 */ virtual void OnCompressedAudio(int channel, int value1, const AudioPacket* packet, int value2) noexcept = 0;
    /* 6 */ virtual void OnExtendedEvent(int code, int p1, int p2, const void* data) noexcept = 0;
    /* 7 */ virtual void OnAudioData(int channel, int value1, const AudioPacket* packet, int value2) noexcept = 0;
    /* 8 */ virtual void OnMicData(int channel, int value1, const AudioPacket* packet, int value2) noexcept = 0;
    /* 9 */ virtual ~CClientCallBack() = default;  // last, as this compiler gives it two slots
};

// The client object of one control. "index" is a link's server index: the control link's from
// ConnectControl, an I/O link's from IOConnect. The text queries copy into the caller's buffer (cut
// to `capacity` - 1 characters, always terminated when `capacity` > 0) and return the length copied.
// The server indexes the client names, 0 to kServerIndexCount - 1: one for each control link.
inline constexpr int kServerIndexCount = 16;

class WebCamClient {
  public:
    /* 0 */ virtual void ReservedSlot0() noexcept {}
    /* 1 */ virtual void ReservedSlot1() noexcept {}
    /* 2 */ virtual BOOL Disconnect() noexcept = 0;
    /* 3 */ virtual BOOL Pause() noexcept = 0;
    /* 4 */ virtual BOOL Resume() noexcept = 0;
    /* 5 */ virtual BOOL Play() noexcept = 0;
    /* 6 */ virtual void RegisterCallBack(CClientCallBack* sink) noexcept = 0;
    /* 7 */ virtual void ReservedSlot7() noexcept {}
    /* 8 */ virtual void ReservedSlot8() noexcept {}
    /* 9 */ virtual void ReservedSlot9() noexcept {}
    /* 10 */ virtual void ReservedSlot10() noexcept {}
    /* 11 */ virtual void ReservedSlot11() noexcept {}
    /* 12 */ virtual void ReservedSlot12() noexcept {}
    /* 13 */ virtual void DisableDecoder(BOOL disable) noexcept = 0;
    /* 14 */ virtual void SetLanMode(Bandwidth mode) noexcept = 0;
    /* 15 */ virtual void SetMagicText(const wchar_t* text) noexcept = 0;
    /* 16 */ virtual void ReservedSlot16() noexcept {}
    /* 17 */ virtual void ReservedSlot17() noexcept {}
    /* 18 */ virtual void ReservedSlot18() noexcept {}
    /* 19 */ virtual void ReservedSlot19() noexcept {}
    /* 20 */ virtual void ReservedSlot20() noexcept {}
    /* 21 */ virtual void ReservedSlot21() noexcept {}
    /* 22 */ virtual BOOL GetVideoFormat(BITMAPINFOHEADER* header) noexcept = 0;
    /* 23 */ virtual void ReservedSlot23() noexcept {}
    /* 24 */ virtual void ReservedSlot24() noexcept {}
    /* 25 */ virtual void ReservedSlot25() noexcept {}
    /* 26 */ virtual void ReservedSlot26() noexcept {}
    /* 27 */ virtual BOOL RequestKeyFrame() noexcept = 0;
    /* 28 */ virtual BOOL ChangeCamera(int camera) noexcept = 0;
    /* 29 */ virtual std::uint16_t GetMaxUsers() noexcept = 0;

    // I/O links to further servers, and the I/O queries of any control or I/O link: they answer
    // from the server description of the link's login (0, FALSE or "" for an index that names no
    // logged-in link, and for a camera, module, pin or preset the server has not). An I/O link
    // carries the generic commands, the output hold and SetMonitor as the control link does.
    /* 30 */ virtual int IOConnect(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                                   const wchar_t* password) noexcept = 0;  // the new link's index, or -1
    /* 31 */ virtual int IODisconnect(int index) noexcept = 0;             // -1: the link is closed
    /* 32 */ virtual std::uint8_t IODisconnectAll() noexcept = 0;
    /* 33 */ virtual BOOL IOCamPTZ(int index, int camera) noexcept = 0;
    /* 34 */ virtual int IOGetPTZPresetCount(int index, std::int16_t camera) noexcept = 0;
    /* 35 */ virtual int IOGetValidCam(int index) noexcept = 0;
    /* 36 */ virtual int IOGetModuleCount(int index) noexcept = 0;
    /* 37 */ virtual int IOGetInPinCount(int index, int module) noexcept = 0;
    /* 38 */ virtual int IOGetCamName(int index, int camera, wchar_t* text, int capacity) noexcept = 0;
    /* 39 */ virtual int IOGetPresetName(int index, int camera, int preset, wchar_t* text, int capacity) noexcept = 0;
    /* 40 */ virtual int IOGetInPinName(int index, int module, std::int16_t pin, wchar_t* text,
                                        int capacity) noexcept = 0;
    /* 41 */ virtual int IOGetOutPinName(int index, int module, int pin, wchar_t* text, int capacity) noexcept = 0;
    /* 42 */ virtual int IOGetOutPinCount(int index, int module) noexcept = 0;
    // Switches on an output of the link's server (OutputDown): 1 when done. Refused unsent for an
    // output the server has not; refused by a server whose outputs another client holds.
    /* 43 */ virtual int IOSetOutPin(int index, int module, int pin) noexcept = 0;
    /* 44 */ virtual int IOGetServerVersion(int index) noexcept = 0;
    /* 45 */ virtual void ReservedSlot45() noexcept {}
    /* 46 */ virtual int GetServerVersion() noexcept = 0;
    /* 47 */ virtual BOOL IOInputEnable(std::int16_t index) noexcept = 0;
    /* 48 */ virtual void CheckEmapClient(BOOL on) noexcept = 0;
    /* 49 */ virtual void ReservedSlot49() noexcept {}
    /* 50 */ virtual void ReservedSlot50() noexcept {}
    /* 51 */ virtual int GetUserCount() noexcept = 0;
    /* 52 */ virtual void SkipVideoFrame(std::uint16_t frames) noexcept = 0;
    /* 53 */ virtual BOOL IOOutputEnable(std::int16_t index) noexcept = 0;
    /* 54 */ virtual void ReservedSlot54() noexcept {}
    /* 55 */ virtual void ReservedSlot55() noexcept {}
    // The generic command: `command` is an InfoCode; `data` is the command's block, carried whole and
    // filled before the call returns when the command answers. The library knows each block's size
    // by its command; a "PageCommand" or "PageQuery" block starts with a u32 count of the bytes that
    // follow (the room for the answer, for a query). A block of a command the library does not know
    // is not sent: the call fails, as it does when the server refuses. The PTZ records are those of
    // platform/ptz_records.h: a record is read whole or not at all (on failure the caller's block is
    // untouched), a settings block without its magic is refused unsent, and the RS-485 records'
    // bytes are read through their pointers during the call.
    /* 56 */ virtual std::uint8_t SendCommand(int index, int camera, int command, std::uint32_t param,
                                              void* data) noexcept = 0;
    /* 57 */ virtual void ReservedSlot57() noexcept {}
    // The record stays the library's; it may be freed once status 7 (stream stopped) has been reported.
    /* 58 */ virtual BOOL GetServerInfo(int reserved1, int reserved2, const ServerInfo** info, int reserved3,
                                        int reserved4) noexcept = 0;
    // Opens the stream link. The outcome of the login arrives only as a status through the sink.
    /* 59 */ virtual int Connect(const wchar_t* host, int commandPort, int dataPort, std::int16_t camera,
                                 const wchar_t* userName, const wchar_t* password, const LoginGuid* guid) noexcept = 0;
    /* 60 */ virtual int ConnectControl(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                                        const wchar_t* password, const LoginGuid* guid) noexcept = 0;  // index, or -1
    /* 61 */ virtual void ReservedSlot61() noexcept {}
    /* 62 */ virtual void ReservedSlot62() noexcept {}
    // Listening to the stream link's camera: TRUE when started (the stream link is logged in and the
    // camera has audio) or stopped. The sound plays on the default wave device when one opens and
    // reaches OnCompressedAudio and OnAudioData in packets of 8 kHz 16-bit mono PCM either way; a
    // failure afterwards comes as kExtendedListenFailed.
    /* 63 */ virtual BOOL SetAudio(BOOL on, const AudioStartRequest* request) noexcept = 0;
    /* 64 */ virtual BOOL ChangeCamera2(int camera, int reserved1, int reserved2) noexcept = 0;
    /* 65 */ virtual void ReservedSlot65() noexcept {}
    // A server-route PTZ command (PTZCommand) for `camera` over the link `index` names (else the
    // stream link): 1 when the server did it. 0 when the link is not logged in, the server did not
    // answer within 5 s, the account lacks the PTZ right, or another client holds control (then
    // kRemotePTZWaiting follows). Blocks the calling thread until the answer; safe from any thread.
    /* 66 */ virtual std::uint8_t PTZ(int index, int camera, int command, int speed, int param, int reserved1,
                                      int reserved2) noexcept = 0;
    // The output hold over the link `index`: a to e all 0 ask for or keep it (1 when this client
    // holds it, 0 while another does), a = b = kOutputRelease and the rest 0 give it back; anything
    // else fails. The server reports kRemoteOutputHeld, kRemoteOutputWaiting, kRemoteOutputTakenBack
    // (platform/io_records.h). Blocks until the answer, at most 5 s.
    /* 67 */ virtual std::uint8_t OutputControl(int index, int camera, int a, int b, int c, int d, int e,
                                                int reserved) noexcept = 0;
    /* 68 */ virtual void ReservedSlot68() noexcept {}
    // Subscribes the link `index` to the server's notices of `flags` (monitor_flag of
    // platform/io_records.h) with `on`, or ends them without; 1 when the server took it.
    /* 69 */ virtual std::uint8_t SetMonitor(int index, int reserved1, std::uint32_t flags, BOOL on, int reserved2,
                                             int reserved3) noexcept = 0;
    /* 70 */ virtual BOOL ChangeCodec(int deviceType, int camera, int codec, int version, int reserved1,
                                      int reserved2) noexcept = 0;
    /* 71 */ virtual BOOL ChangeResolution(int deviceType, int camera, int quality, int width, int height, int codec,
                                           int version, int reserved) noexcept = 0;
    /* 72 */ virtual BOOL ChangeQuality(int deviceType, int camera, int quality, int version, int reserved1,
                                        int reserved2) noexcept = 0;
    /* 73 */ virtual BOOL ChangeCodecResolution(int deviceType, int camera, int quality, int width, int height,
                                                int codec, int reserved1, int version, int reserved2) noexcept = 0;
    /* 74 */ virtual void SetUseKRIC(BOOL on, int reserved) noexcept = 0;
    /* 75 */ virtual BOOL GetLoginAccount(LoginAccount* account, int reserved1, int reserved2) noexcept = 0;
    // Talk-back from the default wave input to the stream link's current camera: TRUE when started
    // (logged in, the camera has a microphone, an input device opened) or stopped; without an input
    // device nothing is sent. What is sent reaches OnMicData; its byte count since the previous
    // query is generic command MicrophoneByteCount. A failure afterwards comes as kExtendedTalkFailed.
    /* 76 */ virtual BOOL SetMicrophone(int reserved1, BOOL on, int audioPort, int serverVersion, int reserved2,
                                        int reserved3) noexcept = 0;

  protected:
    // Only ReleaseWebCam ends a client object.
    ~WebCamClient() = default;
};

extern "C" {
// A new client object, or null when the record is missing or not understood.
WebCamClient* __cdecl CreateWebCam(const ClientOpenRecord* record) noexcept;
// Ends every link of `client` and destroys it; once it returns, no callback of its sink runs.
void __cdecl ReleaseWebCam(WebCamClient* client) noexcept;
}
using CreateWebCamFn = decltype(&CreateWebCam);
using ReleaseWebCamFn = decltype(&ReleaseWebCam);

}  // namespace streamclient
