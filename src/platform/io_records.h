// The I/O, alarm and detection records that the client library carries between a server and the
// control: the I/O status records of OnServerData, the auxiliary data of OnExtendedEvent, the
// remote events of alarms and of the output hold, and the blocks of the generic commands that
// read and write pins, regions, masks, the panel store and the scene-change detector's data.
//
// What the control may rely on:
// - Every record handed to the sink is valid only during the call, on the library's delivery
//   thread, and is the library's: the control copies what it keeps.
// - Every count, index and length in a record handed to the sink is within the bounds below: the
//   library drops a record from the server that breaks its table (an unknown type, a payload
//   shorter than its type's), cuts a longer one to its table, and delivers the records before and
//   after it in the order the server sent them. A burst of records is delivered whole: none is
//   dropped for want of room (the server is slowed down instead).
// - A block read with SendCommand is written whole or not at all (on failure the caller's block is
//   untouched); a block written is sent whole, of exactly its size, and refused unsent when the
//   library cannot know its size. The caller's buffer must hold the block's size.
// Little-endian, packed as laid out here.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(sizeof(void*) == 4, "the I/O records hold 32-bit pointers");

namespace streamclient {

inline constexpr int kMaxIOModules = 9;
inline constexpr int kMaxIOPins = 16;

// The bits of SetMonitor's flags: which notices a link to a recorder gets. Such a link gets none
// until it subscribes; bits are set with `on` TRUE and cleared with FALSE. Other bits are accepted
// and mean nothing yet. A single device needs no subscription: its notices come over every link, the
// stream link (index -1) included.
namespace monitor_flag {
inline constexpr std::uint32_t kInputAlarms = 0x1;  // kRemoteInputAlarm, kRemoteInputNormal
inline constexpr std::uint32_t kIOStatus = 0x2;     // OnServerData records of kind IOStatus
inline constexpr std::uint32_t kMotion = 0x8;       // kRemoteMotion, kRemoteMotionEnded
inline constexpr std::uint32_t kAuxiliary = 0x20;   // the auxiliary data of OnExtendedEvent
}  // namespace monitor_flag

// The `code` of OnRemoteEvent for alarms. Input alarms: `module` and `pin` name the input, text2 is
// the pin's name, text3 the date ("YYYY/MM/DD") and text4 the time ("hh:mm:ss") of the server.
// Motion: `pin` is the camera. `value` is the link's index.
inline constexpr int kRemoteMotion = 53;
inline constexpr int kRemoteMotionEnded = 54;
inline constexpr int kRemoteInputAlarm = 59;
inline constexpr int kRemoteInputNormal = 60;

// The `code` of OnRemoteEvent for the output hold (OutputControl): a server hands its outputs to one
// client at a time and takes them back from a holder that has been silent for its hold time. `value`
// is the link's index, `module` the seconds.
// - kRemoteOutputHeld: this client holds the outputs for `module` seconds without a further request;
//   reported at the grant and in answer to each request while held.
// - kRemoteOutputWaiting: another client holds them; `module` is the wait until that hold runs out at
//   the earliest. A client that goes on asking is handed the outputs once they are free.
// - kRemoteOutputTakenBack: the hold was taken back after this client's silence (`module` 0).
// - kRemoteOutputEnded: also ends a hold; this library does not report it, a control treats it as
//   kRemoteOutputTakenBack.
// While a client holds the outputs, the pin commands (OutputDown, OutputUp, OutputReset,
// OutputTrigger, IOSetOutPin) of every other client fail; with no holder anyone's succeed.
inline constexpr int kRemoteOutputHeld = 66;
inline constexpr int kRemoteOutputWaiting = 67;
inline constexpr int kRemoteOutputTakenBack = 68;
inline constexpr int kRemoteOutputEnded = 71;

// OutputControl(index, camera, a, b, ...): all zero asks for or keeps the hold; this pair releases it.
inline constexpr int kOutputRelease = 255;

// ---- I/O status records: OnServerData(index, ServerDataKind::IOStatus, record, 0) ----

enum class IOStatusType : std::int32_t {
    InputStates = 3,
    CameraRecordStatus = 7,
    IOMonitoring = 8,
    Schedule = 9,
    CameraStatus = 11,  // relayed to the page only
    PinEnableMasks = 15,
    OutputStates = 16,
    ImageFeatures = 21,
    ConfigChanged = 22,  // relayed to the page only
    ServerNotice = 210,  // relayed to the page only
};

// Always kIOStatusRecordBytes long; the payload bytes behind a type's table are zero.
struct IOStatusRecord {
    std::int32_t type;  // IOStatusType
    SYSTEMTIME time;    // the server's
    std::uint8_t payload[36];
};
static_assert(sizeof(IOStatusRecord) == 56);
static_assert(offsetof(IOStatusRecord, time) == 4);
static_assert(offsetof(IOStatusRecord, payload) == 20);

// The payloads, by type, as they lie at offset 20 of the record.
struct InputStatesPayload {  // 3; also 16 (OutputStates): bit p of word m = pin p of module m on
    std::uint16_t modules[kMaxIOModules];
};
static_assert(sizeof(InputStatesPayload) == 18);
using OutputStatesPayload = InputStatesPayload;

struct CameraRecordPayload {  // 7
    std::uint8_t monitoringType;
    std::uint8_t reserved[3];
    std::uint32_t cameras0to31;
    std::int32_t adjustEnable;
    std::uint32_t cameras32to63;
};
static_assert(sizeof(CameraRecordPayload) == 16);

struct MonitoringPayload {  // 8 (I/O monitoring: the words at 4 and 8); 9 (schedule: the words at 0 and 4)
    std::int32_t words[3];
};
static_assert(sizeof(MonitoringPayload) == 12);

struct PinEnablePayload {  // 15
    std::uint16_t inputs[kMaxIOModules];
    std::uint16_t outputs[kMaxIOModules];
};
static_assert(sizeof(PinEnablePayload) == 36);

struct ImageFeaturesPayload {  // 21
    std::uint32_t defog0to31;
    std::uint32_t stabilizer0to31;
    std::uint32_t defog32to63;
    std::uint32_t stabilizer32to63;
};
static_assert(sizeof(ImageFeaturesPayload) == 16);

// The payload bytes a type's table holds; 0 for a type that is not one.
constexpr std::size_t IOStatusPayloadBytes(std::int32_t type) noexcept {
    switch (static_cast<IOStatusType>(type)) {
        case IOStatusType::InputStates:
        case IOStatusType::OutputStates:
            return sizeof(InputStatesPayload);
        case IOStatusType::CameraRecordStatus:
        case IOStatusType::ImageFeatures:
            return 16;
        case IOStatusType::IOMonitoring:
            return sizeof(MonitoringPayload);
        case IOStatusType::Schedule:
        case IOStatusType::CameraStatus:
        case IOStatusType::ConfigChanged:
            return 8;
        case IOStatusType::PinEnableMasks:
            return sizeof(PinEnablePayload);
        case IOStatusType::ServerNotice:
            return 4;
    }
    return 0;
}

// ---- Auxiliary data: OnExtendedEvent(code, index, value, data) ----
// For every code but kExtendedPeopleCount, `data` is an AuxiliaryEvent whose `payload` points at the
// code's payload record; `value` is the camera the server named. Byte counts in a payload are within
// its array, and the bytes behind them are zero (so the bytes read as a text).
inline constexpr int kExtendedGPS = 114;
inline constexpr int kExtendedGPSStored = 121;
inline constexpr int kExtendedZigbee = 122;
inline constexpr int kExtendedPeopleCount = 124;  // `data` is a PeopleCountEvent
inline constexpr int kExtendedZigbeeStored = 126;
inline constexpr int kExtendedSceneChange = 127;
inline constexpr int kExtendedWirelessScan = 130;
inline constexpr int kExtendedWirelessScanEnd = 131;
inline constexpr int kExtendedSDCard = 132;
inline constexpr int kExtendedCounter = 133;

struct AuxiliaryEvent {
    std::uint8_t reserved0[12];
    const void* payload;
    std::uint8_t reserved1[4];
    SYSTEMTIME time;  // the server's
};
static_assert(sizeof(AuxiliaryEvent) == 36);
static_assert(offsetof(AuxiliaryEvent, payload) == 12);
static_assert(offsetof(AuxiliaryEvent, time) == 20);

inline constexpr std::size_t kGPSBytes = 256;
struct GPSPayload {  // 114 and 122
    std::uint8_t reserved[28];
    std::uint32_t length;  // at most kGPSBytes
    std::uint8_t bytes[kGPSBytes];
    std::int32_t camera;
};
static_assert(sizeof(GPSPayload) == 292);
static_assert(offsetof(GPSPayload, length) == 28);
static_assert(offsetof(GPSPayload, bytes) == 32);
static_assert(offsetof(GPSPayload, camera) == 288);

inline constexpr std::size_t kStoredGPSBytes = 2060;
struct StoredGPSPayload {  // 121 and 126
    std::uint8_t reserved[24];
    std::uint32_t length;  // at most kStoredGPSBytes
    std::uint8_t bytes[kStoredGPSBytes];
    std::int32_t camera;
};
static_assert(sizeof(StoredGPSPayload) == 2092);
static_assert(offsetof(StoredGPSPayload, length) == 24);
static_assert(offsetof(StoredGPSPayload, bytes) == 28);
static_assert(offsetof(StoredGPSPayload, camera) == 2088);

inline constexpr std::size_t kScanTextBytes = 24;
struct WirelessScanPayload {  // 130
    std::uint32_t reserved0;
    std::uint32_t length;  // sizeof(WirelessScanPayload)
    std::uint8_t reserved1[8];
    char address[kScanTextBytes];  // each NUL-terminated
    char mode[kScanTextBytes];
    char essid[kScanTextBytes];
    char encryption[kScanTextBytes];
    char channel[kScanTextBytes];
    char quality[kScanTextBytes];
};
static_assert(sizeof(WirelessScanPayload) == 160);
static_assert(offsetof(WirelessScanPayload, address) == 16);
static_assert(offsetof(WirelessScanPayload, quality) == 136);

struct ScanEndPayload {  // 131
    std::uint8_t reserved[16];
    std::int32_t accessPoints;
};
static_assert(sizeof(ScanEndPayload) == 20);

struct SDCardPayload {  // 132
    std::uint8_t reserved[28];
    std::int32_t status;
};
static_assert(sizeof(SDCardPayload) == 32);

struct CounterPayload {  // 133
    std::uint32_t reserved0;
    std::uint32_t length;  // sizeof(CounterPayload)
    std::uint8_t reserved1[48];
    std::int32_t status;
    std::int32_t reserved2;
    std::int32_t camera;
    std::int32_t inCount;
    std::int32_t outCount;
    std::int32_t value1;
    std::int32_t value2;
};
static_assert(sizeof(CounterPayload) == 84);
static_assert(offsetof(CounterPayload, status) == 56);
static_assert(offsetof(CounterPayload, camera) == 64);
static_assert(offsetof(CounterPayload, value2) == 80);

// 127: a 108-byte header and `totalLength` - 108 bytes of the detector's report after it (at most
// kMaxSceneChangeBytes). The library delivers none with no data bytes.
inline constexpr std::size_t kSceneChangeHeaderBytes = 108;
inline constexpr std::size_t kMaxSceneChangeBytes = 64 * 1024;
struct SceneChangeHeader {
    std::uint32_t reserved0;
    std::uint32_t totalLength;
    std::uint8_t reserved1[28];
    std::int32_t camera;
    std::int32_t hasData;  // 1
    std::uint8_t reserved2[64];
};
static_assert(sizeof(SceneChangeHeader) == kSceneChangeHeaderBytes);
static_assert(offsetof(SceneChangeHeader, totalLength) == 4);
static_assert(offsetof(SceneChangeHeader, camera) == 36);
static_assert(offsetof(SceneChangeHeader, hasData) == 40);

// 124: the event itself.
struct PeopleCountEvent {
    SYSTEMTIME time;
    std::uint8_t reserved[4];
    std::int32_t inCount;
    std::int32_t outCount;
};
static_assert(sizeof(PeopleCountEvent) == 28);
static_assert(offsetof(PeopleCountEvent, inCount) == 20);
static_assert(offsetof(PeopleCountEvent, outCount) == 24);

// ---- Generic command blocks ----

// InfoCode::IOActiveMask (read), InfoCode::SetIOActiveMask (write): the enable state of every pin.
// A pin is in exactly one of its enabled and disabled words; a server takes a set bit in a disabled
// word over one in the enabled word, and leaves a pin in neither as it was.
struct IOActiveMaskBlock {
    std::uint32_t leading;
    std::uint32_t inputsEnabled[kMaxIOModules];
    std::uint32_t inputsDisabled[kMaxIOModules];
    std::uint32_t outputsEnabled[kMaxIOModules];
    std::uint32_t outputsDisabled[kMaxIOModules];
    std::uint32_t reserved1[kMaxIOModules];  // the server's; sent back as read
    std::uint32_t reserved2[kMaxIOModules];
};
static_assert(sizeof(IOActiveMaskBlock) == 220);
static_assert(offsetof(IOActiveMaskBlock, inputsDisabled) == 40);
static_assert(offsetof(IOActiveMaskBlock, outputsEnabled) == 76);
static_assert(offsetof(IOActiveMaskBlock, outputsDisabled) == 112);
static_assert(offsetof(IOActiveMaskBlock, reserved1) == 148);

// InfoCode::OutputDown (mode 1), OutputUp (3), OutputReset (2), OutputTrigger (0).
struct OutputPinCommand {
    std::int32_t module;
    std::int32_t pin;
    std::int32_t mode;
    std::int32_t reserved;  // 0
};
static_assert(sizeof(OutputPinCommand) == 16);

// InfoCode::MotionRegions (read), InfoCode::SetMotionRegions (write), per camera.
inline constexpr int kMotionBlocks = 8;
inline constexpr std::uint32_t kMotionPacketHasBlocks = 0x8000;
struct MotionBlock {
    std::uint16_t left, right, top, bottom;  // 16-pixel cells of the video
    std::uint16_t sensitivity;               // 1 to 3
    std::uint16_t reserved;
};
struct MotionRegionPacket {
    std::uint32_t blockBits;  // bit k: blocks[k] in use; kMotionPacketHasBlocks: the packet carries blocks
    MotionBlock blocks[kMotionBlocks];
};
static_assert(sizeof(MotionBlock) == 12);
static_assert(sizeof(MotionRegionPacket) == 100);

// InfoCode::MotionStatus: the cameras whose motion blocks may be saved (mask at 20).
struct MotionStatusBlock {
    std::uint8_t reserved0[20];
    std::uint32_t editable;
    std::uint8_t reserved1[24];
    std::uint32_t mask48;
    std::uint32_t mask52;
    std::uint8_t reserved2[136];
};
static_assert(sizeof(MotionStatusBlock) == 192);
static_assert(offsetof(MotionStatusBlock, editable) == 20);
static_assert(offsetof(MotionStatusBlock, mask48) == 48);

// The magic and version of the mask record and the panel store block: the bytes "kOrB".
inline constexpr std::uint32_t kRecordMagic = 0x42724F6B;
inline constexpr std::uint32_t kRecordVersion = 1001;

// InfoCode::ConfigBlockSizes: what a device reports of its stored blocks (zero-filled by the caller).
// The library reads and writes the two records at exactly their own sizes whatever a server reports
// here, so a caller needs no buffer beyond sizeof(MaskRegionRecord) or sizeof(PanelStoreBlock): a
// reported size below the record's means the device has none, and one above it is not to be
// allocated on the server's word.
struct ConfigBlockSizes {
    std::uint32_t hasPanelStore;  // non-zero: the device keeps a panel store block
    std::uint32_t maskRecordBytes;
    std::uint32_t panelStoreBytes;
    std::uint8_t reserved[56];
};
static_assert(sizeof(ConfigBlockSizes) == 68);

// InfoCode::MaskRegionRecord (read), InfoCode::SetMaskRegionRecord (write): the privacy masks of a
// device's cameras, all in one record. A slot holds a region-data block (RGNDATA) of
// regionBytes[n] bytes: a 32-byte header (size 32, type 1, rectangle count, rectangle bytes,
// bounds) and 16 bytes per rectangle. A server refuses a record whose magic or version is not
// these, or whose sizes do not fit their slots and headers.
inline constexpr int kMaskCameras = 16;
inline constexpr int kMaskSlots = 8;  // cameras 8 and above have none: their size stays 0
inline constexpr std::size_t kMaskSlotBytes = 400;
inline constexpr std::size_t kRegionHeaderBytes = 32;
struct MaskVideoSize {
    std::uint16_t width, height;
};
struct MaskRegionRecord {
    std::uint32_t magic;  // kRecordMagic
    std::uint32_t version;
    std::uint32_t cameraMask;
    std::uint16_t regionBytes[kMaskCameras];
    MaskVideoSize videoSize[kMaskCameras];
    std::uint8_t reserved[256];
    std::uint8_t slots[kMaskSlots][kMaskSlotBytes];
};
static_assert(sizeof(MaskRegionRecord) == 3564);
static_assert(offsetof(MaskRegionRecord, regionBytes) == 12);
static_assert(offsetof(MaskRegionRecord, videoSize) == 44);
static_assert(offsetof(MaskRegionRecord, reserved) == 108);
static_assert(offsetof(MaskRegionRecord, slots) == 364);

// Whether camera n's region data in `record` is what its header says: size 0, or for a camera with a
// slot a region-data block of whole rectangles within the slot, whose header names their count.
inline bool RegionDataFits(const MaskRegionRecord& record, int n) noexcept {
    if (n < 0 || n >= kMaskCameras) return false;
    const std::size_t size = record.regionBytes[n];
    if (size == 0) return true;
    if (n >= kMaskSlots || size < kRegionHeaderBytes || size > kMaskSlotBytes || (size - kRegionHeaderBytes) % 16)
        return false;
    std::uint32_t header[4];  // size, type (1: rectangles), count, the rectangles' bytes
    std::memcpy(header, record.slots[n], sizeof header);
    const auto count = static_cast<std::uint32_t>((size - kRegionHeaderBytes) / 16);
    // A writer may leave the rectangles' byte count 0.
    return header[0] == kRegionHeaderBytes && header[1] == 1 && header[2] == count &&
           (header[3] == 0 || header[3] == count * 16);
}

// A visual-I/O region: its rectangle and 44 bytes that only the panel gives a meaning to.
struct VisualIORegion {
    std::int32_t left, top, right, bottom;
    std::uint8_t rest[44];
};
static_assert(sizeof(VisualIORegion) == 60);

// Cut to their tables by the library when read: in the records the library writes into a caller's
// block, every count is within its array and every camera mask within the record's cameras; a mask
// record's region of a size its slot or header does not hold is dropped (size 0, the camera's bit
// cleared); motion block bits beyond the eighth are cleared.

// InfoCode::VisualIOConfig (read), from servers of version 8300 on. Older servers answer with the
// LegacyVisualIOConfig; the library writes whichever the server sent, whole, into the caller's block.
inline constexpr int kVisualIOCameras = 64;
inline constexpr int kVisualIORegions = 32;
struct VisualIOConfig {
    std::uint32_t first;
    std::uint32_t cameraMask;
    std::uint32_t colour[kVisualIOCameras];
    std::int32_t count[kVisualIOCameras];  // a server sends at most kVisualIORegions
    VisualIORegion regions[kVisualIOCameras][kVisualIORegions];
    std::uint32_t last;
};
static_assert(sizeof(VisualIOConfig) == 123404);
static_assert(offsetof(VisualIOConfig, count) == 264);
static_assert(offsetof(VisualIOConfig, regions) == 520);
static_assert(offsetof(VisualIOConfig, last) == 123400);

inline constexpr int kLegacyVisualIOCameras = 16;
struct LegacyVisualIOConfig {
    std::uint32_t first;
    std::uint32_t cameraMask;
    std::uint32_t colour[kLegacyVisualIOCameras];
    std::int32_t count[kLegacyVisualIOCameras];
    VisualIORegion regions[kLegacyVisualIOCameras][kVisualIORegions];
    std::uint32_t last;
};
static_assert(sizeof(LegacyVisualIOConfig) == 30860);
static_assert(offsetof(LegacyVisualIOConfig, count) == 72);
static_assert(offsetof(LegacyVisualIOConfig, regions) == 136);
inline constexpr std::int32_t kVisualIOVersion = 8300;  // the first server version with the full layout

// InfoCode::PanelStoreBlock (read), InfoCode::SetPanelBlock (write): a device's visual-I/O regions.
// A server refuses a block without its magic and version or with a count above kPanelRegions.
inline constexpr int kPanelCameras = 4;
inline constexpr int kPanelRegions = 15;
struct PanelStoreBlock {
    std::uint32_t magic;  // kRecordMagic
    std::uint32_t version;
    std::uint32_t cameraMask;
    std::uint8_t reserved0[8];
    std::uint16_t count[kPanelCameras];
    std::uint32_t colour[kPanelCameras];
    std::uint8_t reserved1[64];
    VisualIORegion regions[kPanelCameras][kPanelRegions];
};
static_assert(sizeof(PanelStoreBlock) == 3708);
static_assert(offsetof(PanelStoreBlock, count) == 20);
static_assert(offsetof(PanelStoreBlock, colour) == 28);
static_assert(offsetof(PanelStoreBlock, regions) == 108);

// InfoCode::ExtraData: a 96-byte header and `dataLength` bytes after it (at most
// kMaxSceneChangeBytes); totalLength = dataLength + 96. With command 1 the bytes are the
// scene-change detector's output for `camera`, which InfoCode::SceneChangeData reads back.
inline constexpr std::size_t kExtraDataHeaderBytes = 96;
struct ExtraDataHeader {
    std::uint32_t reserved0;
    std::uint32_t totalLength;
    std::uint8_t reserved1[8];
    std::int32_t command;
    std::int32_t enable;
    std::int32_t camera;
    std::uint32_t dataLength;
    std::uint8_t reserved2[64];
};
static_assert(sizeof(ExtraDataHeader) == kExtraDataHeaderBytes);
static_assert(offsetof(ExtraDataHeader, totalLength) == 4);
static_assert(offsetof(ExtraDataHeader, command) == 16);
static_assert(offsetof(ExtraDataHeader, dataLength) == 28);

// InfoCode::SceneChangeData: the detector's data kept for a camera. The library sends the 88-byte
// header (value at 16, camera at 20), writes at most `capacity` bytes of the answer to `buffer` and
// sets `returnedLength` to the whole answer's length, which may be larger: the caller then asks
// again with room for it.
inline constexpr std::size_t kSceneRequestHeaderBytes = 88;
struct SceneChangeRequest {
    const std::uint8_t* header;
    std::uint32_t capacity;
    std::uint8_t* buffer;
    std::uint32_t reserved;
    std::uint32_t returnedLength;
};
static_assert(sizeof(SceneChangeRequest) == 20);
static_assert(offsetof(SceneChangeRequest, returnedLength) == 16);

}  // namespace streamclient
