// The server-event relay: what servers send besides video and audio (pin and camera states,
// analytics alarms, GPS positions, Zigbee and RS-485 data, people counts, wireless scans, the SD
// card, configuration changes) reaches the page as host events. The client library and the viewer
// library report these on their own threads; each report becomes one ServerEventRecord (or one per
// I/O module), queued, and WM_OCX_SERVER_EVENTS is posted. The user-interface thread drains the
// queue and fires the events in the records' order.
//
// The relay also owns NewSendRS485Data, GPS reception and the counter queries, and the viewer's
// requests for them.
//
// Threads: the producers run on the library's threads (NewSendRS485Data and the viewer's requests
// on the user-interface thread); each only copies what it is given, pushes it under the queue's lock
// and posts. Nothing is fired outside the drain, and nothing is fired while a lock is held.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/client_library.h"
#include "core/connection_status.h"
#include "core/events.h"
#include "core/poster.h"
#include "core/server_information.h"
#include "link/capture_files.h"
#include "media/gui_callback.h"
#include "media/viewer_link.h"
#include "platform/io_records.h"
#include "platform/ptz_records.h"
#include "win/guarded.h"

namespace link {

// What a queued record stands for; the drain acts by it.
enum class ServerEventType : int32_t {
    OutputStates = 1,   // one module's output states
    InputStates = 2,    // one module's input states
    PinEnables = 3,     // one module's enable masks
    CameraMonitor = 4,  // the cameras' monitoring states
    ServerNotice = 5,
    RemoteEvent = 6,
    ImageFeatures = 7,  // defog and stabiliser of every camera
    GPS = 8,
    Schedule = 9,  // nothing makes it
    ConfigChanged = 10,
    OpenMap = 11,
    GPSPosition = 12,
    Analytics = 13,  // intruder, object lost, suspicious object
    ViewerExtra = 14,
    GPSStored = 15,
    Zigbee = 16,
    ITBox = 17,  // nothing makes it
    PeopleCount = 18,
    ZigbeeStored = 19,
    RS485Reply = 20,
    SceneChange = 21,
    WirelessScan = 22,
    WirelessScanEnd = 23,
    SDCard = 24,
    Counter = 25,
};

// One event waiting for the user-interface thread. Which fields mean what depends on the type.
struct ServerEventRecord {
    ServerEventType type{};
    int32_t index = 0;    // the server (link) it came from
    int32_t camera = 0;   // camera, RS-485 port or a value
    int32_t subType = 0;  // sub-type, event code or first mask word
    int32_t module = 0;   // I/O module, or a second count
    int32_t pinMask = 0;  // pin mask, pin or a first count
    int32_t value = 0;
    int32_t extra1 = 0;
    int32_t maskA = 0;  // input enable mask (PinEnables)
    int32_t maskB = 0;  // output enable mask (PinEnables)
    int32_t extra2 = 0;
    std::wstring ioName, ipText, dateText, timeText;  // each at most kRecordTextChars
    SYSTEMTIME time{};
    std::vector<uint8_t> payload;
    int32_t value2 = 0, value3 = 0;
    std::array<float, 4> floats{};
};

inline constexpr size_t kRecordTextChars = 63;

// Records waiting for the drain. A page that stops reading must not make the control grow without
// end: beyond these the newest are dropped, and counted. A burst of ten thousand stays within them.
inline constexpr size_t kMaxQueuedEvents = 65536;
inline constexpr size_t kMaxQueuedPayloadBytes = 32 * 1024 * 1024;

// The most image-feature events a record raises: one per camera below this.
inline constexpr int kMaxFeatureCameras = 128;
// The most camera-monitor events a record raises, likewise.
inline constexpr int kMaxMonitorCameras = 160;
// The most bytes of the viewer's extra-data notice that are kept.
inline constexpr size_t kMaxViewerExtraBytes = 64 * 1024;

// The camera-monitor OnIOEvent codes.
inline constexpr int16_t kCameraMonitorOn = 128;
inline constexpr int16_t kCameraMonitorOff = 129;

// NewSendRS485Data's text: at most this many characters.
inline constexpr size_t kMaxRS485TextChars = 256;
// The bytes of NewSendRS485Data's text: pairs of hexadecimal digits in either case, a last odd
// digit ignored. Nothing for an empty or too long text, or another character.
std::optional<std::vector<uint8_t>> ParseRS485Text(std::wstring_view text);
// Bytes as upper-case hexadecimal, two digits each, without separators.
std::wstring HexText(std::span<const uint8_t> bytes);

// The viewer's counter block (VI_COUNTER).
struct ViewerCounterBlock {
    uint8_t reserved0[16];
    int32_t status;
    uint8_t reserved1[4];
    int32_t camera;
    uint8_t reserved2[8];
    int32_t inCount;
    int32_t outCount;
    SYSTEMTIME time;
    uint8_t reserved3[32];
};
static_assert(sizeof(ViewerCounterBlock) == 92);
static_assert(offsetof(ViewerCounterBlock, status) == 16);
static_assert(offsetof(ViewerCounterBlock, camera) == 24);
static_assert(offsetof(ViewerCounterBlock, inCount) == 36);
static_assert(offsetof(ViewerCounterBlock, time) == 44);
// A counter report reaches the viewer as its payload from this offset on.
inline constexpr size_t kCounterViewerOffset = 40;

// The device type whose counts are asked for with GetCountInfo.
inline constexpr int32_t kCountInfoDeviceType = 100;

class ServerEvents final : public media::ViewerEventSink {
  public:
    struct Parts {
        core::ClientObject& client;
        core::ServerInformation& serverInfo;
        core::ConnectionStatus& status;
        CaptureFiles& captures;
        core::MessagePoster& poster;
        core::EventFirer& events;
        const std::atomic<int32_t>& serverIndex;  // the control link's
        const std::atomic<bool>& closing;         // the control closes: no further events
        std::function<int16_t()> currentCamera;
        std::function<int32_t()> deviceType;
        std::function<int()> moduleCount;  // the server's I/O modules, at most nine
        media::ViewerLink* viewer = nullptr;
        // A scene-change report of the current camera, on the user-interface thread; a report is
        // dropped while this is empty.
        std::function<void(int camera, std::span<const uint8_t> report)> sceneChangeReport;
    };

    explicit ServerEvents(Parts parts) : p_(std::move(parts)) {}
    ServerEvents(const ServerEvents&) = delete;
    ServerEvents& operator=(const ServerEvents&) = delete;

    // The queue. Push refuses a record while the relay is closed or the queue is full.
    bool PushEventRecord(ServerEventRecord record) noexcept;
    std::optional<ServerEventRecord> PopEventRecord() noexcept;
    // The teardown: every record dropped, and none taken until Open.
    void ClearEventRecords() noexcept;
    // The control's window is made: records are taken again.
    void Open() noexcept { open_ = true; }
    // Records refused for want of room since the control was made.
    uint64_t DroppedRecords() const noexcept { return dropped_; }

    // Producers on the client library's threads.
    void QueueIOStatusRecords(int32_t index, const streamclient::IOStatusRecord& record) noexcept;
    // The auxiliary data of OnExtendedEvent; false for a code that is not one of them.
    bool OnExtendedEvent(int code, int index, int value, const void* data) noexcept;
    void QueueRemoteEvent(int code, int index, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                          const wchar_t* text4, int module, int pin) noexcept;

    // media::ViewerEventSink: the viewer's notices (user-interface thread).
    void QueueViewerExtraRecord(int length, const void* bytes) noexcept override;
    void QueueGPSData2Record(const float (&values)[4]) noexcept override;
    void QueueOpenMapRecord() noexcept override;
    BOOL OnViewerGPSToggle(bool enable) noexcept override;
    BOOL OnViewerCountRequest() noexcept override;

    // Dispatch. -1 for bad input or a refused command, 0 without a client object, otherwise the
    // reply's length (its bytes come as RecvRS485Data).
    int32_t NewSendRS485Data(int32_t index, int32_t port, int32_t commandType, const std::wstring& text,
                             int32_t replyLength);
    int32_t StartRecvGPSInfo(int32_t index, int32_t enable, int32_t type, int32_t reserved);
    int32_t GetCountInfo(int32_t index, int32_t type, int32_t reserved);

    // WM_OCX_SERVER_EVENTS: the events of every record waiting, oldest first.
    LRESULT OnMsgServerEvents(WPARAM, LPARAM);
    // The one-second timer's share: records whose message could not be posted are posted for again.
    void EverySecond() noexcept;

  private:
    struct Waiting {
        std::deque<ServerEventRecord> records;
        size_t payloadBytes = 0;
        bool posted = false;  // a WM_OCX_SERVER_EVENTS is on its way
    };

    // Pushes and posts; a record that finds no room or no memory is dropped and counted.
    void Queue(ServerEventRecord record) noexcept;
    int16_t CurrentCamera() const { return p_.currentCamera ? p_.currentCamera() : int16_t{0}; }
    bool InViewerMode() const noexcept { return p_.viewer && p_.viewer->IsGUIMode(); }
    // A record of the current camera carrying one value of the server's.
    void QueueValueRecord(ServerEventType type, int index, const streamclient::AuxiliaryEvent& event, int32_t value);
    void QueuePayloadRecord(ServerEventType type, int index, const streamclient::AuxiliaryEvent& event, int camera,
                            std::span<const uint8_t> bytes);
    void QueueStored(ServerEventType type, CaptureKind file, int index, const streamclient::AuxiliaryEvent& event);

    void Fire(const ServerEventRecord& record);
    void FirePins(core::EventId id, const ServerEventRecord& record, int32_t mask);
    void FireCameraMonitor(const ServerEventRecord& record);
    void FireServerNotice(const ServerEventRecord& record);
    void FireImageFeatures(const ServerEventRecord& record);
    bool Closing() const noexcept { return p_.closing; }

    Parts p_;
    std::atomic<bool> open_{true};
    std::atomic<uint64_t> dropped_{0};
    win::Guarded<Waiting> queue_;
};

}  // namespace link
