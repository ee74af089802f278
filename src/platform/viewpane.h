// ViewPane.dll: the viewer library that draws the live picture and its user interface inside the
// control's window in the viewer display modes. Five kinds of object: the viewer, the
// multi-viewer (a grid of received channels), the text overlay, the OSD editor and the paint
// detector's area editor. What the user does in their windows comes back through one callback
// object, a CViewPaneCallBack that the control implements.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - Every object is one handle word, made by its class's Create export and freed by its Destroy
//   export; every operation is an extern "C" __cdecl export taking the object first, so the names
//   stay plain in the export table and are found by name at run time. The control loads the
//   library from its own folder: without the library, or without one of an object's exports, that
//   object is never made and its display modes stay off.
// - CViewPaneCallBack is a table of operations in a fixed slot order (the compiler's default
//   member convention, thiscall).
// - Nothing is thrown across the boundary. Null handles, null pointers and out-of-range values are
//   refused, not trusted: every count, index and length handed in is bounded.
//
// What the control relies on:
// - ShowDlg returns at once; no operation runs a modal loop (a dialog the user asks for, such as
//   the snapshot's Save-As, is opened later from the window's own message loop).
// - SetInfo and the Send operations consume their data during the call: pointers to the caller's
//   locals and buffers are never kept.
// - Operations may come from the user-interface thread that called ShowDlg and from any other
//   thread (the client library's); frames and texts from other threads are stored under a lock
//   and drawn by the window's thread.
// - Callbacks run on the window's thread, the control's user-interface thread, never while a lock
//   of the library is held, and never after Close or Destroy has begun. Close and Destroy belong
//   to that thread; Destroy closes an object that was not closed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the viewer library's interface is laid out for 32-bit code");

namespace viewpane {

inline constexpr wchar_t kLibraryFile[] = L"ViewPane.dll";

// ---------------------------------------------------------------------------------------------
// Callback interface.

// OnNotify codes (slot 2). Value and data as each says; the result is the control's answer.
enum NotifyCode : int {
    kNotifyWindowSize = 3,           // data: RECT, the size the viewer wants the control to take
    kNotifyQueryCamSetting = 22,     // value, data: the camera-setting record to fill
    kNotifySetCamSetting = 23,       // value, data: the camera-setting record
    kNotifySetCamSettingSaved = 24,  // value, data: as 23, the second kind of setting
    kNotifyVisualPtz = 29,           // value: 1 on, 0 off
    kNotifyVisualIo = 30,            // value: 1 on, 0 off
    kNotifyRecord = 31,              // value: RecordKind; data: RecordRequest
    kNotifySaveCamSettings = 32,     // save the camera image settings on the server
    kNotifySizeRequest = 38,         // value: size kind; data: RECT
    kNotifyMouse = 42,               // value: MouseEvent; data: MousePoint, or null for enter and leave
    kNotifyUpdateCheck = 51,         // value, data: the update-server descriptor
    kNotifyUpdateStart = 52,         // value: 1 start, 0 stop; data: the update block
    kNotifyGps = 58,                 // value: 1 start, 0 stop receiving GPS positions
    kNotifyOpenMap = 63,             // value, data
    kNotifyGpsRecord = 64,           // data: four floats
    kNotifySettingsBlock = 65,       // value, data
    kNotifyMonitorFlags = 67,        // value, data
    kNotifyMulticastRelay = 74,      // value: on/off; data: the multicast descriptor
    kNotifyMulticastSource = 76,     // value, data
    kNotifyExtraEvent = 80,          // value: length; data: bytes
    kNotifyBoxInfo = 86,             // value
    kNotifyCountRequest = 88,        // value, data
    // The toolbar's listening and talk-back buttons (value: 1 on, 0 off, data null). Codes of this
    // library: a control that does not know them answers TRUE and nothing changes.
    kNotifyListen = 90,
    kNotifyTalk = 91,
};

// OnPtzButton codes (slot 3): the on-screen PTZ and output buttons.
enum PtzButtonCode : int {
    kPtzOutputOn = 2,  // data: int[2] {module, pin}
    kPtzOutputOff = 3,
    kPtzOutputPulse = 37,
    kPtzOutputHoldOn = 4,
    kPtzOutputHoldOff = 5,
    kPtzHoldOn = 6,
    kPtzHoldOff = 7,
    kPtzLeft = 8,  // 8-19: start a move, value: speed + 1
    kPtzRight = 9,
    kPtzUp = 10,
    kPtzDown = 11,
    kPtzLeftUp = 12,
    kPtzLeftDown = 13,
    kPtzRightUp = 14,
    kPtzRightDown = 15,
    kPtzZoomIn = 16,
    kPtzZoomOut = 17,
    kPtzFocusNear = 18,
    kPtzFocusFar = 19,
    kPtzStopPanTiltFirst = 20,  // 20-27 stop pan and tilt
    kPtzStopPanTiltLast = 27,
    kPtzStopZoomIn = 28,
    kPtzStopZoomOut = 29,
    kPtzStopFocusNear = 30,
    kPtzStopFocusFar = 31,
    kPtzPreset = 32,  // value: preset
    kPtzHome = 33,
    kPtzAutoFocus = 34,
    kPtzAutoScan = 35,  // value
    kPtzAux = 36,       // value
};

// OnMulticastRequest codes (slot 4).
enum MulticastCode : int {
    kMulticastWindowSize = 3,  // data: RECT
    kMulticastJoin0 = 68,      // join kind 0, 1, 2: data, value
    kMulticastLeave0 = 69,
    kMulticastJoin1 = 70,
    kMulticastLeave1 = 71,
    kMulticastJoin2 = 72,
    kMulticastLeave2 = 73,
    kMulticastReceive = 75,   // value: on/off; data: reception data
    kMulticastCommand = 78,   // value: on/off; data
    kMulticastCommand2 = 79,  // value: flag; data
};

// OnKeyAction keys (slot 5).
enum KeyAction : int {
    kKeyServerCommandR = 'R',  // data: the request's bytes for the server
    kKeyServerCommandS = 'S',
    kKeyStreamOption = '[',  // value: the stream-option flag
};

// OnSizeNotify code (slots 6 and 7).
inline constexpr int kSizeWindow = 3;  // data: RECT, the size the viewer wants the control to take

// kNotifyMouse values. Types 0 to 6 carry a MousePoint in the picture's own coordinates.
enum MouseEvent : int {
    kMouseLeftDown = 0,
    kMouseLeftUp = 1,
    kMouseLeftDouble = 2,
    kMouseRightDown = 3,
    kMouseRightUp = 4,
    kMouseRightDouble = 5,
    kMouseMove = 6,
    kMouseEnter = 7,
    kMouseLeave = 8,
};

// VI_VISUAL_IO's table: one entry per camera of the server, each pointing at its regions (60 bytes
// each: left, top, right, bottom as i32, then bytes of the analytics panel's, among them the output
// the region works: module at 52 and pin at 56, -1 for none). Read during the call only.
#pragma pack(push, 1)
struct VisualIORegionEntry {
    std::uint8_t valid;
    std::uint8_t reserved[3];
    std::int32_t colour;
    std::int32_t count;
    const std::uint8_t* regions;
};
#pragma pack(pop)
static_assert(sizeof(VisualIORegionEntry) == 16);
struct VisualIORegionTable {
    std::int32_t cameraCount;
    const VisualIORegionEntry* entries;
};
inline constexpr int kVisualIORegionBytes = 60;
inline constexpr int kMaxVisualIORegions = 32;
inline constexpr int kMaxVisualIOCameras = 64;

struct MousePoint {
    std::int32_t flags;  // the MK_ key and button flags of the mouse message
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(MousePoint) == 12);

// kNotifyRecord values and VI_RECORD values.
enum RecordKind : int {
    kRecordAsk = 0,        // VI_RECORD: ask the user for a file; the answer is a kNotifyRecord
    kRecordByViewer = 1,   // VI_RECORD: the viewer records; kNotifyRecord: record to the request's path
    kRecordStopped = 2,    // VI_RECORD: the recording ended; kNotifyRecord: stop recording
    kRecordByControl = 3,  // VI_RECORD: the control records to the request's path
};

// The request of VI_RECORD and of kNotifyRecord; texts are NUL-terminated ANSI.
struct RecordRequest {
    std::int32_t camera;
    std::int32_t recordId;  // set in VI_RECORD kRecordByViewer; 0 otherwise
    std::int32_t reserved0;
    char path[256];
    char secondText[256];
    std::uint8_t reserved1[12];
};
static_assert(sizeof(RecordRequest) == 536);
static_assert(offsetof(RecordRequest, path) == 12);
static_assert(offsetof(RecordRequest, secondText) == 268);

// The control's callback object. Slot 0 is the owner's destructor in the control's table; the
// library never destroys a callback object, so the slot is reserved here. Slots 6 and 7 are one
// operation; the library calls slot 6.
class CViewPaneCallBack {
  public:
    /* 0 */ virtual void ReservedSlot0() noexcept {}
    /* 1 */ virtual BOOL OnQuery(int value) noexcept = 0;
    /* 2 */ virtual BOOL OnNotify(int code, int value, void* data) noexcept = 0;
    /* 3 */ virtual BOOL OnPtzButton(int code, int value, void* data) noexcept = 0;
    /* 4 */ virtual BOOL OnMulticastRequest(int code, int value, int unused1, void* data, int unused2, int unused3,
                                            int unused4) noexcept = 0;
    /* 5 */ virtual BOOL OnKeyAction(int key, int value, void* data) noexcept = 0;
    /* 6 */ virtual BOOL OnSizeNotify(int code, int unused, void* data) noexcept = 0;
    /* 7 */ virtual BOOL OnSizeNotify2(int code, int unused, void* data) noexcept {
        return OnSizeNotify(code, unused, data);
    }

  protected:
    ~CViewPaneCallBack() = default;  // owned by the control
};

// ---------------------------------------------------------------------------------------------
// The viewer's SetInfo ids (value, data). Ids whose records belong to another library pass
// through untouched; those the viewer does not draw yet are accepted and ignored.
enum ViewerInfo : int {
    VI_SERVER_INFO = 0,        // data: streamclient::ServerInfo; the camera names are copied
    VI_TOOLBAR = 1,            // value: count; data: int[count] toolbar item ids, in order
    VI_CAMERA_NAME_TIP = 2,    // value: non-zero shows the camera name over the picture
    VI_WINDOW_RECT = 3,        // data: RECT, the picture's size; the viewer asks for its whole size
    VI_VIDEO_LOST = 4,         // the camera's video is lost (value 0)
    VI_DIRECTDRAW = 5,         // value: the DirectDraw mode, 0 off (drawing is always DrawDib)
    VI_MOTION = 6,             // a motion alarm
    VI_SNAPSHOT = 7,           // value 0: ask for a file (data: int 0); 1: data: char[260] JPEG path
    VI_NOTICE = 8,             // value: Notice; data: int, the status value
    VI_RATES = 9,              // data: float[2] {bytes a second, frames a second}
    VI_LISTEN_RATE = 10,       // value: 1 listening, 0 not; data: float, bytes a second
    VI_SPEAKER_LEVEL = 11,     // value: length (280); data: the speaker's level samples
    VI_TALK_RATE = 12,         // value: 1 talking, 0 not; data: float, bytes a second
    VI_MIC_LEVEL = 13,         // value: length (280); data: the microphone's level samples
    VI_RESOURCE_FOLDER = 14,   // data: char[260], the folder of the PTZ buttons' pictures
    VI_CONNECTING = 15,        // a connection starts (value 0)
    VI_VIDEO_CODEC = 16,       // value: the video codec id
    VI_AUDIO_CODEC = 17,       // value: the audio codec kind
    VI_SERVER_NOTICE = 18,     // value: a server notice word
    VI_FORMAT_CHANGING = 19,   // value: 0 resolution, 1 codec or quality; the picture changes soon
    VI_IO_ALARM = 20,          // an input alarm
    VI_DEVICE_MODE = 21,       // value: 30, 0xFFFF or 0, the camera's device class
    VI_PTZ_HOLD_TIME = 26,     // value: 1 running, 0 waiting; data: int seconds
    VI_OUTPUT_HOLD_TIME = 27,  // value: 1 running, 0 waiting; data: int seconds
    VI_HALF_SIZE = 28,         // value: 1 the picture is shown at half size
    VI_VISUAL_PTZ = 29,        // value: 1 on, 0 off
    VI_VISUAL_IO = 30,         // value: 1 on, 0 off; data: the visual-I/O region table
    VI_RECORD = 31,            // value: RecordKind; data: RecordRequest or null
    VI_RECONNECTING = 33,      // the reconnect watchdog tries again
    VI_SERVER_CHANGING = 34,   // value 1: the server changes
    VI_SERVER_CHANGED = 35,    // value 1: the server changed
    VI_GUEST_TIME = 36,        // value: seconds a guest has left, 0 when the time is up
    VI_QUALITY = 37,           // value: 2, 1 or 0
    VI_FULL_SCREEN = 38,       // value 1: go full screen
    VI_FRAME_STYLE = 39,       // value: FrameStyle
    VI_IO_STATUS = 40,         // data: the I/O status of one module
    VI_RECT_COLOUR = 43,       // data: COLORREF, the colour of the picture's frame
    VI_RESERVED_44 = 44,       // accepted, nothing shown
    VI_CAMERA = 45,            // value: camera; data: int, 1 when of the second camera list
    VI_UPDATE_SERVER = 51,     // value: 1 the page's descriptor, 0 the default; data: the descriptor
    VI_UPDATE_PROGRESS = 52,   // value 1; data: the update library's block
    VI_UPDATE_RESULT = 53,     // value 1; data: the update library's block
    VI_DISCONNECTED = 54,      // value: 1 the server ended the link, 2 the PTZ library is missing
    VI_GPS_DATA = 56,          // value: byte count; data: bytes
    VI_STREAM_STOPPED = 59,    // the stream stopped
    VI_SERVER_VALUE = 60,      // value: a server notice value
    VI_GPS_STATE = 61,         // value: 1 reception started, 0 not
    VI_SERVER_DATA = 66,       // value: 0 I/O status, 1 configuration reply; data: the record
    VI_SPEAKER_SAMPLES = 84,   // value: the speaker's sample type
    VI_COUNTER = 87,           // data: the 92-byte counter block
    VI_TOOLBAR_ITEM = 89,      // value: ToolbarEdit; data: int, a toolbar item id (none for clear)
    VI_PAGE_VALUE = 90,        // value: a page setting passed through
};

// VI_NOTICE values: the notices over the picture.
enum Notice : int {
    kNoticeStopped = 0,
    kNoticeInvalidVersion = 1,
    kNoticeLoginFailed = 2,
    kNoticePasswordChange = 3,
    kNoticeEncryptionMissing = 6,
    kNoticeCameraAccess = 7,
    kNoticeCannotConnect = 8,
    kNoticeServerClosed = 9,
    kNoticeTooManyUsers = 10,
    kNoticeNoValidCamera = 11,
    kNoticeLinkEnded = 12,
    kNoticeCount = 13,
};

// VI_FRAME_STYLE values.
enum FrameStyle : int {
    kStylePictureOnly = 0,  // no toolbar, no status line
    kStyleStatusLine = 1,   // the status line under the picture
    kStyleFull = 2,         // the toolbar and the status line
};

// VI_TOOLBAR_ITEM values.
enum ToolbarEdit : int {
    kToolbarRemove = 0,
    kToolbarAdd = 1,
    kToolbarClear = 2,
};

// Toolbar item ids, as VI_TOOLBAR and VI_TOOLBAR_ITEM name them. Items of features that are not
// built into the viewer yet (PTZ, outputs, update, camera settings) are kept in the list but not
// shown.
enum ToolbarItem : int {
    kItemSnapshot = 0,
    kItemRecord = 1,
    kItemFullScreen = 2,
    kItemUpdate = 5,
    kItemPtz = 6,
    kItemListen = 7,
    kItemTalk = 8,
    kItemOutputs = 9,
    kItemCameraSettings = 11,
    kItemCounter = 13,
    kItemExtra = 14,
    kItemGps = 15,
    // The library's own: the multicast relay's settings (OnNotify kNotifyMulticastRelay). No list
    // of the control's names it, since the relay works in every mode and for every server; the
    // viewer shows it at the toolbar's right end, apart from the control's items, whatever the list.
    kItemMulticast = 64,
};

// The VI_SPEAKER_LEVEL and VI_MIC_LEVEL buffer's length, and the longest the viewer reads.
inline constexpr int kLevelBytes = 280;
// The longest toolbar list VI_TOOLBAR may name; further ids are ignored.
inline constexpr int kMaxToolbarItems = 16;
// The VI_SNAPSHOT and VI_RESOURCE_FOLDER buffers' length.
inline constexpr int kPathBytes = 260;

// ---------------------------------------------------------------------------------------------
// The multi-viewer's SetInfo ids (value, value 2, data, name).
enum MultiViewerInfo : int {
    // data: char[32], the name of a stream first announced (NUL-terminated within 32): it names the
    // channels whose announcement joins (requested through the multi-viewer's own window) hear it.
    MV_STREAM_NAME = 0,
    MV_NAME_TIP = 2,         // value: non-zero shows the channels' names
    MV_WINDOW_RECT = 3,      // data: RECT, the grid's size
    MV_DIRECTDRAW = 5,       // value: 1 on, 0 off (drawing is always DrawDib)
    MV_SNAPSHOT = 7,         // a snapshot of the selected channel, asked for with a Save-As
    MV_CHANNEL_NOTICE = 11,  // value: channel; data: char[32] text shown in the channel's cell
    MV_FULL_SCREEN = 38,     // value 1: go full screen
    MV_SELECT = 69,          // value: channel to select, -1 none
    MV_SINGLE = 70,          // value: channel to show alone, -1 the grid
    MV_COLUMNS = 77,         // value: columns of the grid, 0 as many as the channels need
    MV_CHANNEL_STATE = 78,   // value: channel; value 2, or the int32 at data when given: 0 idle, else live
    MV_SHOW_TIME = 79,       // value: non-zero shows each frame's time
};

// The most channels the grid shows; frames of higher channels are refused.
inline constexpr int kMaxChannels = 16;
inline constexpr int kChannelNameBytes = 32;

// The text overlay's SetInfo ids (value, value 2, data) and the OSD editor's (value, data).
enum OverlayInfo : int {
    OV_SERVER_INFO = 0,  // data: streamclient::ServerInfo; the first camera's name is shown
    OV_VIDEO_LOST = 4,
    OV_NOTICE = 8,  // value: Notice; data: int
};

// ---------------------------------------------------------------------------------------------
// The exports.

struct ViewerObject;
struct MultiViewerObject;
struct TextOverlayObject;
struct OsdConfigObject;
struct PaintDetectObject;

extern "C" {

// CViewPaneViewer. Init's kind is 2. ShowDlg creates the window (a child filling the parent) on the
// first call and shows or hides it; it answers the window.
ViewerObject* __cdecl CViewPaneViewer_Create() noexcept;
BOOL __cdecl CViewPaneViewer_Init(ViewerObject* viewer, int kind) noexcept;
BOOL __cdecl CViewPaneViewer_RegCallBack(ViewerObject* viewer, CViewPaneCallBack* callback) noexcept;
BOOL __cdecl CViewPaneViewer_SetInfo(ViewerObject* viewer, int id, int value, const void* data) noexcept;
HWND __cdecl CViewPaneViewer_ShowDlg(ViewerObject* viewer, HWND parent, BOOL show) noexcept;
// A decoded frame: 24-bit, rows width × 3 bytes, bottom-up (top-down when the height is negative).
BOOL __cdecl CViewPaneViewer_SendVideoData(ViewerObject* viewer, int camera, const BITMAPINFOHEADER* header,
                                           const void* pixels, const SYSTEMTIME* time, int reserved) noexcept;
// Compressed frames and audio are taken and dropped: every picture the viewer draws comes decoded.
BOOL __cdecl CViewPaneViewer_SendCompressVideoData(ViewerObject* viewer, int camera, int length, BOOL key,
                                                   const BITMAPINFOHEADER* format, const void* data,
                                                   const SYSTEMTIME* time, const void* reserved) noexcept;
BOOL __cdecl CViewPaneViewer_SendCompressAudioData(ViewerObject* viewer, int camera, int length, const void* format,
                                                   const void* data, const SYSTEMTIME* time,
                                                   const void* reserved) noexcept;
void __cdecl CViewPaneViewer_Close(ViewerObject* viewer) noexcept;
void __cdecl CViewPaneViewer_Destroy(ViewerObject* viewer) noexcept;

// CMultiViewer.
MultiViewerObject* __cdecl CMultiViewer_Create() noexcept;
BOOL __cdecl CMultiViewer_Init(MultiViewerObject* viewer) noexcept;
BOOL __cdecl CMultiViewer_RegCallBack(MultiViewerObject* viewer, CViewPaneCallBack* callback) noexcept;
BOOL __cdecl CMultiViewer_SetInfo(MultiViewerObject* viewer, int id, int value, int value2, const void* data,
                                  const char* name) noexcept;
HWND __cdecl CMultiViewer_ShowDlg(MultiViewerObject* viewer, HWND parent, BOOL show) noexcept;
// `name` holds `nameLength` bytes (at most kChannelNameBytes are read), not necessarily terminated.
BOOL __cdecl CMultiViewer_SendVideoData(MultiViewerObject* viewer, int channel, const BITMAPINFOHEADER* header,
                                        const void* pixels, const SYSTEMTIME* time, int reserved, const char* name,
                                        int nameLength, int extra) noexcept;
BOOL __cdecl CMultiViewer_SendCompressVideoData(MultiViewerObject* viewer, int channel, int length, BOOL key,
                                                const BITMAPINFOHEADER* format, const void* data,
                                                const SYSTEMTIME* time, const void* reserved) noexcept;
BOOL __cdecl CMultiViewer_SendCompressAudioData(MultiViewerObject* viewer, int channel, int length, const void* format,
                                                const void* data, const SYSTEMTIME* time,
                                                const void* reserved) noexcept;
void __cdecl CMultiViewer_Close(MultiViewerObject* viewer) noexcept;
void __cdecl CMultiViewer_Destroy(MultiViewerObject* viewer) noexcept;

// CKrTextOverlay: the picture with a text the user places over it.
TextOverlayObject* __cdecl CKrTextOverlay_Create() noexcept;
BOOL __cdecl CKrTextOverlay_Init(TextOverlayObject* overlay) noexcept;
BOOL __cdecl CKrTextOverlay_RegCallBack(TextOverlayObject* overlay, CViewPaneCallBack* callback) noexcept;
BOOL __cdecl CKrTextOverlay_SetInfo(TextOverlayObject* overlay, int id, int value, int value2,
                                    const void* data) noexcept;
HWND __cdecl CKrTextOverlay_ShowDlg(TextOverlayObject* overlay, HWND parent) noexcept;
BOOL __cdecl CKrTextOverlay_SendVideoData(TextOverlayObject* overlay, int camera, const BITMAPINFOHEADER* header,
                                          const void* pixels, const SYSTEMTIME* time, int reserved) noexcept;
void __cdecl CKrTextOverlay_Close(TextOverlayObject* overlay) noexcept;
void __cdecl CKrTextOverlay_Destroy(TextOverlayObject* overlay) noexcept;

// CKrOSDConfig: the picture beside a host area; ShowOSDDlg takes the dome library's OSD dialog
// (a window made by another library) into that area.
OsdConfigObject* __cdecl CKrOSDConfig_Create() noexcept;
BOOL __cdecl CKrOSDConfig_Init(OsdConfigObject* osd) noexcept;
BOOL __cdecl CKrOSDConfig_RegCallBack(OsdConfigObject* osd, CViewPaneCallBack* callback) noexcept;
BOOL __cdecl CKrOSDConfig_SetInfo(OsdConfigObject* osd, int id, int value, const void* data) noexcept;
HWND __cdecl CKrOSDConfig_ShowDlg(OsdConfigObject* osd, HWND parent) noexcept;
BOOL __cdecl CKrOSDConfig_SendVideoData(OsdConfigObject* osd, int camera, const BITMAPINFOHEADER* header,
                                        const void* pixels, const SYSTEMTIME* time, int reserved) noexcept;
BOOL __cdecl CKrOSDConfig_ShowOSDDlg(OsdConfigObject* osd, HWND dialog) noexcept;
void __cdecl CKrOSDConfig_Close(OsdConfigObject* osd) noexcept;
void __cdecl CKrOSDConfig_Destroy(OsdConfigObject* osd) noexcept;

// CPaintDetect: the area editor of the scene-change detector. Show_PDetectDlg takes the
// detector library's editor window into the host area. SendVideoData (an addition of this
// library, after the listed operations) shows the camera's picture beside it.
PaintDetectObject* __cdecl CPaintDetect_Create() noexcept;
BOOL __cdecl CPaintDetect_Init(PaintDetectObject* detect) noexcept;
BOOL __cdecl CPaintDetect_RegCallBack(PaintDetectObject* detect, CViewPaneCallBack* callback) noexcept;
HWND __cdecl CPaintDetect_ShowDlg(PaintDetectObject* detect, HWND parent) noexcept;
BOOL __cdecl CPaintDetect_Show_PDetectDlg(PaintDetectObject* detect, HWND editor) noexcept;
void __cdecl CPaintDetect_Close(PaintDetectObject* detect) noexcept;
void __cdecl CPaintDetect_Destroy(PaintDetectObject* detect) noexcept;
BOOL __cdecl CPaintDetect_SendVideoData(PaintDetectObject* detect, int camera, const BITMAPINFOHEADER* header,
                                        const void* pixels, const SYSTEMTIME* time, int reserved) noexcept;
}

}  // namespace viewpane
