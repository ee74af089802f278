#include "link/server_events.h"

#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <utility>

#include "core/private_messages.h"
#include "platform/info_code.h"
#include "win/dispatch.h"
#include "win/text.h"

namespace link {

namespace {

using core::EventId;
using streamclient::InfoCode;
using streamclient::IOStatusRecord;
using streamclient::IOStatusType;
using Type = ServerEventType;

// Remote events that are the sink's alone and make no record: the I/O event notice (7), a code
// the viewer answers (80) and the refusal that asks for a new password (91).
constexpr int kRemoteCodesWithoutRecord[] = {7, 80, 91};

template <typename Payload>
Payload PayloadOf(const IOStatusRecord& record) noexcept {
    static_assert(sizeof(Payload) <= sizeof(record.payload));
    Payload payload;
    std::memcpy(&payload, record.payload, sizeof payload);
    return payload;
}

int32_t Word(const IOStatusRecord& record, size_t index) noexcept {
    int32_t word = 0;
    std::memcpy(&word, record.payload + index * sizeof word, sizeof word);
    return word;
}

uint16_t HalfWord(const IOStatusRecord& record, size_t index) noexcept {
    uint16_t word = 0;
    std::memcpy(&word, record.payload + index * sizeof word, sizeof word);
    return word;
}

// A library payload record, copied out of the block the library points at.
template <typename Payload>
Payload Read(const void* payload) noexcept {
    Payload copy;
    std::memcpy(&copy, payload, sizeof copy);
    return copy;
}

std::wstring Cut(const wchar_t* text) {
    if (!text) return {};
    return std::wstring(text, wcsnlen(text, kRecordTextChars));
}

// The payload's bytes as a text: those before the first zero.
std::wstring PayloadText(const ServerEventRecord& record) {
    return win::FromAnsi(
        std::span<const char>(reinterpret_cast<const char*>(record.payload.data()), record.payload.size()));
}

// A fixed text of a payload record, which need not hold its terminator.
std::wstring FieldText(const char (&field)[streamclient::kScanTextBytes]) {
    return win::FromAnsi(std::span<const char>(field, sizeof field));
}

win::dispatch::Date DateOf(const SYSTEMTIME& time) noexcept {
    win::dispatch::Date date;
    if (!::SystemTimeToVariantTime(const_cast<SYSTEMTIME*>(&time), &date.value)) date.value = 0;
    return date;
}

int32_t Bit(uint32_t word, int bit) noexcept {
    return static_cast<int32_t>((word >> bit) & 1u);
}

}  // namespace

// ---- The text of an RS-485 send ----

std::optional<std::vector<uint8_t>> ParseRS485Text(std::wstring_view text) {
    if (text.size() > kMaxRS485TextChars) return std::nullopt;
    text = text.substr(0, text.size() & ~size_t{1});
    if (text.empty()) return std::nullopt;
    const auto digit = [](wchar_t c) -> int {
        c = static_cast<wchar_t>(std::towupper(c));
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::wstring HexText(std::span<const uint8_t> bytes) {
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

// ---- The queue ----

bool ServerEvents::PushEventRecord(ServerEventRecord record) noexcept {
    if (!open_) return false;
    try {
        auto queue = queue_.Lock();
        if (queue->records.size() >= kMaxQueuedEvents ||
            queue->payloadBytes + record.payload.size() > kMaxQueuedPayloadBytes) {
            // Not silently: the debugger hears of the first and of every thousandth after it.
            if (dropped_++ % 1000 == 0)
                ::OutputDebugStringW(L"Ombrix: the page reads no server events; the newest are dropped\n");
            return false;
        }
        queue->payloadBytes += record.payload.size();
        queue->records.push_back(std::move(record));
        // One message stands for every record behind it; one that could not be posted is posted
        // with the next record or at the next tick.
        if (!queue->posted) queue->posted = p_.poster.Post(ombrix::WM_OCX_SERVER_EVENTS);
        return true;
    } catch (...) {
        ++dropped_;
        return false;
    }
}

std::optional<ServerEventRecord> ServerEvents::PopEventRecord() noexcept {
    auto queue = queue_.Lock();
    if (queue->records.empty()) return std::nullopt;
    ServerEventRecord record = std::move(queue->records.front());
    queue->records.pop_front();
    queue->payloadBytes -= record.payload.size();
    return record;
}

void ServerEvents::ClearEventRecords() noexcept {
    open_ = false;
    std::deque<ServerEventRecord> records;
    {
        auto queue = queue_.Lock();
        std::swap(records, queue->records);
        queue->payloadBytes = 0;
        queue->posted = false;
    }
    // The records are freed outside the lock.
}

void ServerEvents::Queue(ServerEventRecord record) noexcept {
    PushEventRecord(std::move(record));
}

// ---- Producers ----

void ServerEvents::QueueIOStatusRecords(int32_t index, const IOStatusRecord& record) noexcept {
    try {
        ServerEventRecord r;
        r.index = index;
        r.time = record.time;
        const int modules = std::clamp(p_.moduleCount ? p_.moduleCount() : 0, 0, streamclient::kMaxIOModules);
        switch (static_cast<IOStatusType>(record.type)) {
            case IOStatusType::InputStates:
            case IOStatusType::OutputStates: {
                const auto words = PayloadOf<streamclient::InputStatesPayload>(record);
                r.type = record.type == static_cast<int32_t>(IOStatusType::InputStates) ? Type::InputStates
                                                                                        : Type::OutputStates;
                for (int m = 0; m < modules; ++m) {
                    ServerEventRecord one = r;
                    one.module = m;
                    one.pinMask = words.modules[m];
                    Queue(std::move(one));
                }
                return;
            }
            case IOStatusType::PinEnableMasks: {
                const auto masks = PayloadOf<streamclient::PinEnablePayload>(record);
                r.type = Type::PinEnables;
                for (int m = 0; m < modules; ++m) {
                    ServerEventRecord one = r;
                    one.module = m;
                    one.maskA = masks.inputs[m];
                    one.maskB = masks.outputs[m];
                    Queue(std::move(one));
                }
                return;
            }
            case IOStatusType::CameraRecordStatus: {
                const auto payload = PayloadOf<streamclient::CameraRecordPayload>(record);
                r.type = Type::CameraMonitor;
                r.subType = payload.monitoringType;
                r.extra1 = static_cast<int32_t>(payload.cameras0to31);
                r.extra2 = payload.adjustEnable;
                r.value2 = static_cast<int32_t>(payload.cameras32to63);
                break;
            }
            case IOStatusType::CameraStatus:
                r.type = Type::Analytics;
                r.camera = Word(record, 0);
                r.subType = Word(record, 1);
                break;
            case IOStatusType::ImageFeatures: {
                const auto features = PayloadOf<streamclient::ImageFeaturesPayload>(record);
                r.type = Type::ImageFeatures;
                r.subType = static_cast<int32_t>(features.defog0to31);
                r.extra1 = static_cast<int32_t>(features.defog32to63);
                r.value2 = static_cast<int32_t>(features.stabilizer0to31);
                r.value3 = static_cast<int32_t>(features.stabilizer32to63);
                break;
            }
            case IOStatusType::ConfigChanged:
                r.type = Type::ConfigChanged;
                r.subType = Word(record, 0);
                r.value2 = Word(record, 1);
                break;
            case IOStatusType::ServerNotice:
                r.type = Type::ServerNotice;
                r.subType = HalfWord(record, 0);
                r.value2 = HalfWord(record, 1);
                break;
            default:
                return;  // the I/O model's alone
        }
        Queue(std::move(r));
    } catch (...) {
        ++dropped_;
    }
}

void ServerEvents::QueuePayloadRecord(Type type, int index, const streamclient::AuxiliaryEvent& event, int camera,
                                      std::span<const uint8_t> bytes) {
    ServerEventRecord r;
    r.type = type;
    r.index = index;
    r.camera = camera;
    r.time = event.time;
    r.payload.assign(bytes.begin(), bytes.end());
    Queue(std::move(r));
}

void ServerEvents::QueueValueRecord(Type type, int index, const streamclient::AuxiliaryEvent& event, int32_t value) {
    ServerEventRecord r;
    r.type = type;
    r.index = index;
    r.camera = CurrentCamera();
    r.value = value;
    r.time = event.time;
    Queue(std::move(r));
}

void ServerEvents::QueueStored(Type type, CaptureKind file, int index, const streamclient::AuxiliaryEvent& event) {
    const auto stored = Read<streamclient::StoredGPSPayload>(event.payload);
    const size_t length = std::min<size_t>(stored.length, streamclient::kStoredGPSBytes);
    const std::span<const uint8_t> bytes(stored.bytes, length);
    // While the page keeps a capture file open, the records go into it as they come; a write that
    // fails loses that record in the file only.
    p_.captures.Append(file, std::as_bytes(bytes));
    QueuePayloadRecord(type, index, event, stored.camera, bytes);
}

bool ServerEvents::OnExtendedEvent(int code, int index, int value, const void* data) noexcept {
    switch (code) {
        case streamclient::kExtendedGPS:
        case streamclient::kExtendedGPSStored:
        case streamclient::kExtendedZigbee:
        case streamclient::kExtendedPeopleCount:
        case streamclient::kExtendedZigbeeStored:
        case streamclient::kExtendedSceneChange:
        case streamclient::kExtendedWirelessScan:
        case streamclient::kExtendedWirelessScanEnd:
        case streamclient::kExtendedSDCard:
        case streamclient::kExtendedCounter:
            break;
        default:
            return false;
    }
    if (!data) return true;
    try {
        if (code == streamclient::kExtendedPeopleCount) {
            const auto count = Read<streamclient::PeopleCountEvent>(data);
            ServerEventRecord r;
            r.type = Type::PeopleCount;
            r.index = index;
            r.value = 1;
            r.camera = value;
            r.time = count.time;
            r.pinMask = count.inCount;
            r.module = count.outCount;
            if (InViewerMode()) {
                ViewerCounterBlock block{};
                block.status = 1;
                block.camera = value;
                block.inCount = count.inCount;
                block.outCount = count.outCount;
                block.time = count.time;
                p_.viewer->Tell(viewpane::VI_COUNTER, 0, &block);
            }
            Queue(std::move(r));
            return true;
        }
        const auto event = Read<streamclient::AuxiliaryEvent>(data);
        if (!event.payload) return true;
        switch (code) {
            case streamclient::kExtendedGPS: {
                const auto gps = Read<streamclient::GPSPayload>(event.payload);
                const size_t length = std::min<size_t>(gps.length, streamclient::kGPSBytes);
                if (InViewerMode()) p_.viewer->Tell(viewpane::VI_GPS_DATA, static_cast<int>(length), gps.bytes);
                QueuePayloadRecord(Type::GPS, p_.serverIndex, event, gps.camera, {gps.bytes, length});
                break;
            }
            case streamclient::kExtendedZigbee: {
                const auto zigbee = Read<streamclient::GPSPayload>(event.payload);
                const size_t length = std::min<size_t>(zigbee.length, streamclient::kGPSBytes);
                QueuePayloadRecord(Type::Zigbee, index, event, zigbee.camera, {zigbee.bytes, length});
                break;
            }
            case streamclient::kExtendedGPSStored:
                QueueStored(Type::GPSStored, CaptureKind::Gps, index, event);
                break;
            case streamclient::kExtendedZigbeeStored:
                QueueStored(Type::ZigbeeStored, CaptureKind::Zigbee, index, event);
                break;
            case streamclient::kExtendedSceneChange: {
                const auto header = Read<streamclient::SceneChangeHeader>(event.payload);
                // A size at or below the header's carries no report; one beyond the largest
                // report is not one either.
                if (header.hasData == 0 || header.totalLength <= streamclient::kSceneChangeHeaderBytes ||
                    header.totalLength - streamclient::kSceneChangeHeaderBytes > streamclient::kMaxSceneChangeBytes)
                    break;
                const auto* bytes = static_cast<const uint8_t*>(event.payload) + streamclient::kSceneChangeHeaderBytes;
                QueuePayloadRecord(Type::SceneChange, index, event, header.camera,
                                   {bytes, header.totalLength - streamclient::kSceneChangeHeaderBytes});
                break;
            }
            case streamclient::kExtendedWirelessScan: {
                const auto scan = Read<streamclient::WirelessScanPayload>(event.payload);
                if (scan.length < sizeof scan) break;  // without its texts
                const auto* bytes = reinterpret_cast<const uint8_t*>(&scan);
                QueuePayloadRecord(Type::WirelessScan, index, event, CurrentCamera(), {bytes, sizeof scan});
                break;
            }
            case streamclient::kExtendedWirelessScanEnd:
                QueueValueRecord(Type::WirelessScanEnd, index, event,
                                 Read<streamclient::ScanEndPayload>(event.payload).accessPoints);
                break;
            case streamclient::kExtendedSDCard:
                QueueValueRecord(Type::SDCard, index, event, Read<streamclient::SDCardPayload>(event.payload).status);
                break;
            case streamclient::kExtendedCounter: {
                const auto counter = Read<streamclient::CounterPayload>(event.payload);
                if (counter.length < sizeof counter) break;
                const auto* bytes = reinterpret_cast<const uint8_t*>(&counter);
                if (InViewerMode()) {
                    // The viewer reads a whole counter block: the report's bytes from the offset
                    // on, the rest zero, rather than the bytes beyond the report's end.
                    ViewerCounterBlock block{};
                    std::memcpy(&block, bytes + kCounterViewerOffset, sizeof counter - kCounterViewerOffset);
                    p_.viewer->Tell(viewpane::VI_COUNTER, 0, &block);
                }
                QueuePayloadRecord(Type::Counter, index, event, CurrentCamera(), {bytes, sizeof counter});
                break;
            }
            default:
                break;
        }
    } catch (...) {
        ++dropped_;
    }
    return true;
}

void ServerEvents::QueueRemoteEvent(int code, int index, const wchar_t* text1, const wchar_t* text2,
                                    const wchar_t* text3, const wchar_t* text4, int module, int pin) noexcept {
    if (std::ranges::find(kRemoteCodesWithoutRecord, code) != std::end(kRemoteCodesWithoutRecord)) return;
    try {
        ServerEventRecord r;
        r.type = Type::RemoteEvent;
        r.subType = code;
        r.index = index;
        r.module = module;
        r.pinMask = pin;
        r.ipText = Cut(text1);
        r.ioName = Cut(text2);
        r.dateText = Cut(text3);
        r.timeText = Cut(text4);
        ::GetLocalTime(&r.time);
        Queue(std::move(r));
    } catch (...) {
        ++dropped_;
    }
}

// ---- The viewer's notices ----

void ServerEvents::QueueViewerExtraRecord(int length, const void* bytes) noexcept {
    const size_t kept = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), kMaxViewerExtraBytes);
    if (kept > 0 && !bytes) return;
    try {
        ServerEventRecord r;
        r.type = Type::ViewerExtra;
        r.index = p_.serverIndex;
        r.camera = CurrentCamera();
        const auto* first = static_cast<const uint8_t*>(bytes);
        if (kept > 0) r.payload.assign(first, first + kept);
        ::GetLocalTime(&r.time);
        Queue(std::move(r));
    } catch (...) {
        ++dropped_;
    }
}

void ServerEvents::QueueGPSData2Record(const float (&values)[4]) noexcept {
    try {
        ServerEventRecord r;
        r.type = Type::GPSPosition;
        r.index = p_.serverIndex;
        r.camera = CurrentCamera();
        std::copy(std::begin(values), std::end(values), r.floats.begin());
        ::GetLocalTime(&r.time);
        Queue(std::move(r));
    } catch (...) {
        ++dropped_;
    }
}

void ServerEvents::QueueOpenMapRecord() noexcept {
    try {
        ServerEventRecord r;
        r.type = Type::OpenMap;
        r.index = p_.serverIndex;
        r.camera = CurrentCamera();
        ::GetLocalTime(&r.time);
        Queue(std::move(r));
    } catch (...) {
        ++dropped_;
    }
}

BOOL ServerEvents::OnViewerGPSToggle(bool enable) noexcept {
    const bool started = StartRecvGPSInfo(p_.serverIndex, enable ? 1 : 0, 0, 0) != 0;
    if (InViewerMode()) p_.viewer->Tell(viewpane::VI_GPS_STATE, enable && started ? 1 : 0);
    return TRUE;
}

BOOL ServerEvents::OnViewerCountRequest() noexcept {
    try {
        if (p_.deviceType && p_.deviceType() == kCountInfoDeviceType) {
            GetCountInfo(p_.serverIndex, 0, 0);
            return FALSE;
        }
        streamclient::WebCamClient* client = p_.client.get();
        if (!client) return FALSE;
        ViewerCounterBlock block{};
        return client->SendCommand(p_.serverIndex, CurrentCamera(), streamclient::ToCommand(InfoCode::CounterRequest),
                                   0, &block) != 0
                   ? TRUE
                   : FALSE;
    } catch (...) {
        return FALSE;
    }
}

// ---- Dispatch ----

int32_t ServerEvents::NewSendRS485Data(int32_t index, int32_t port, int32_t commandType, const std::wstring& text,
                                       int32_t replyLength) {
    const std::optional<std::vector<uint8_t>> bytes = ParseRS485Text(text);
    if (!bytes) return -1;
    streamclient::RS485Request request{};
    request.port = port;
    request.commandType = commandType;
    request.length = static_cast<int32_t>(bytes->size());
    request.bytes = bytes->data();
    request.expectedReplyLength = replyLength;
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return 0;
    if (!client->SendCommand(index, port, streamclient::ToCommand(InfoCode::RS485Transaction), 0, &request)) return -1;
    const size_t received =
        std::min<size_t>(static_cast<size_t>(std::max(request.replyLength, 0)), streamclient::kMaxRS485ReplyBytes);
    ServerEventRecord r;
    r.type = Type::RS485Reply;
    r.index = index;
    r.camera = port;
    r.payload.assign(request.reply, request.reply + received);
    ::GetLocalTime(&r.time);
    Queue(std::move(r));
    return static_cast<int32_t>(received);
}

int32_t ServerEvents::StartRecvGPSInfo(int32_t index, int32_t enable, int32_t, int32_t reserved) {
    streamclient::WebCamClient* client = p_.client.get();
    // The command carries the switch in its camera word.
    return client && client->SendCommand(index, enable, streamclient::ToCommand(InfoCode::GPSReception),
                                         static_cast<uint32_t>(reserved), nullptr) != 0
               ? 1
               : 0;
}

int32_t ServerEvents::GetCountInfo(int32_t index, int32_t type, int32_t) {
    streamclient::WebCamClient* client = p_.client.get();
    return client && client->SendCommand(index, CurrentCamera(), streamclient::ToCommand(InfoCode::CountInfo),
                                         static_cast<uint32_t>(type), nullptr) != 0
               ? 1
               : 0;
}

// ---- The drain ----

LRESULT ServerEvents::OnMsgServerEvents(WPARAM, LPARAM) {
    queue_.Lock()->posted = false;
    // One record at a time: a handler may close the control, or pump messages and come back here.
    while (!Closing()) {
        std::optional<ServerEventRecord> record = PopEventRecord();
        if (!record) break;
        try {
            Fire(*record);
        } catch (...) {
            // A record whose events find no memory loses the rest of them.
        }
    }
    return 0;
}

void ServerEvents::EverySecond() noexcept {
    auto queue = queue_.Lock();
    if (!queue->posted && !queue->records.empty()) queue->posted = p_.poster.Post(ombrix::WM_OCX_SERVER_EVENTS);
}

void ServerEvents::FirePins(EventId id, const ServerEventRecord& r, int32_t mask) {
    for (int pin = 0; pin < streamclient::kMaxIOPins && !Closing(); ++pin)
        p_.events.Fire(id, r.index, r.module, int32_t{pin}, Bit(static_cast<uint32_t>(mask), pin), int32_t{0});
}

void ServerEvents::FireCameraMonitor(const ServerEventRecord& r) {
    // The link's camera count, asked of its server; for the control link a server that does not
    // answer is taken at its description's word.
    uint32_t cameras = 0;
    streamclient::WebCamClient* client = p_.client.get();
    if (!client || !client->SendCommand(r.index, CurrentCamera(), streamclient::ToCommand(InfoCode::ServerCameraCount),
                                        0, &cameras)) {
        cameras =
            r.index == p_.serverIndex
                ? p_.serverInfo.With([](core::ServerInformation::Record info) { return info ? info->cameraCount : 0u; })
                : 0;
    }
    cameras = std::min<uint32_t>(cameras, kMaxMonitorCameras);
    wchar_t date[16], time[16];
    std::swprintf(date, std::size(date), L"%04d/%02d/%02d", r.time.wYear, r.time.wMonth, r.time.wDay);
    std::swprintf(time, std::size(time), L"%02d:%02d:%02d", r.time.wHour, r.time.wMinute, r.time.wSecond);
    for (uint32_t c = 0; c < cameras && !Closing(); ++c) {
        const auto camera = static_cast<int>(c);
        const int32_t on = camera < 32   ? Bit(static_cast<uint32_t>(r.extra1), camera)
                           : camera < 64 ? Bit(static_cast<uint32_t>(r.value2), camera - 32)
                                         : 0;
        p_.events.Fire(EventId::v82CamMonitor, r.index, int32_t{camera}, on, r.subType, r.extra2, int32_t{0});
        if (Closing()) break;
        p_.events.Fire(EventId::OnIOEvent, on ? kCameraMonitorOn : kCameraMonitorOff, static_cast<int16_t>(r.index),
                       std::wstring(), std::wstring(), std::wstring(date), std::wstring(time), int32_t{0},
                       int32_t{camera});
    }
}

void ServerEvents::FireServerNotice(const ServerEventRecord& r) {
    const int32_t index = p_.serverIndex;
    switch (r.subType) {
        case 1:
            p_.events.Fire(EventId::v82ExtraEvent, index, int32_t{2}, int32_t{0}, std::wstring(), int32_t{0},
                           int32_t{0});
            break;
        case 2:
            // The server ends the connection.
            p_.events.Fire(EventId::v82ExtraEvent, index, int32_t{3}, int32_t{0}, std::wstring(), int32_t{0},
                           int32_t{0});
            p_.status.SetAndShow(core::StatusCode::ViewerNotice45, 0);
            p_.poster.Post(ombrix::WM_OCX_DISCONNECT);
            p_.poster.Post(ombrix::WM_OCX_CLIENT_DISCONNECT);
            break;
        case 3:
            p_.poster.Post(ombrix::WM_OCX_VIEWER_INFO_60, static_cast<WPARAM>(r.value2));
            break;
        default:
            break;
    }
}

void ServerEvents::FireImageFeatures(const ServerEventRecord& r) {
    const uint32_t count =
        p_.serverInfo.With([](core::ServerInformation::Record info) { return info ? info->cameraCount : 0u; });
    const int cameras = static_cast<int>(std::min<uint32_t>(count, kMaxFeatureCameras));
    for (int c = 0; c < cameras && !Closing(); ++c) {
        const auto bits = [c](int32_t low, int32_t high) {
            return c < 32 ? Bit(static_cast<uint32_t>(low), c) : c < 64 ? Bit(static_cast<uint32_t>(high), c - 32) : 0;
        };
        p_.events.Fire(EventId::v82ImgDefogStatus, r.index, int32_t{c}, bits(r.subType, r.extra1), int32_t{0},
                       int32_t{0});
        if (Closing()) break;
        p_.events.Fire(EventId::v82ImgStabilizerStatus, r.index, int32_t{c}, bits(r.value2, r.value3), int32_t{0},
                       int16_t{0});
    }
}

void ServerEvents::Fire(const ServerEventRecord& r) {
    const auto length = static_cast<int32_t>(r.payload.size());
    switch (r.type) {
        case Type::OutputStates:
            FirePins(EventId::v82OutPinStatusUpdate, r, r.pinMask);
            break;
        case Type::InputStates:
            FirePins(EventId::v82InPinStatusUpdate, r, r.pinMask);
            break;
        case Type::PinEnables:
            FirePins(EventId::V82InPinDisableUpdate, r, r.maskA);
            FirePins(EventId::V82OutPinDisableUpdate, r, r.maskB);
            break;
        case Type::CameraMonitor:
            FireCameraMonitor(r);
            break;
        case Type::ServerNotice:
            FireServerNotice(r);
            break;
        case Type::RemoteEvent:
            p_.events.Fire(EventId::OnIOEvent, static_cast<int16_t>(r.subType), static_cast<int16_t>(r.index), r.ipText,
                           r.ioName, r.dateText, r.timeText, r.module, r.pinMask);
            break;
        case Type::ImageFeatures:
            FireImageFeatures(r);
            break;
        case Type::GPS:
            p_.events.Fire(EventId::GPSData, r.index, r.camera, r.subType, PayloadText(r), DateOf(r.time), int32_t{0},
                           int32_t{0});
            break;
        case Type::ConfigChanged:
            p_.events.Fire(EventId::v82SVRCfgChanged, r.subType, r.value2, int32_t{0});
            break;
        case Type::OpenMap:
            p_.events.Fire(EventId::OpenGoogleMap, r.index, r.camera, int32_t{0});
            break;
        case Type::GPSPosition:
            p_.events.Fire(EventId::GPSData2, r.index, r.camera, r.floats[0], r.floats[1], r.floats[2], r.floats[3],
                           0.0f, win::Variant());
            break;
        case Type::Analytics: {
            constexpr EventId kAlarms[] = {EventId::v82Intruder, EventId::v82ObjectLost, EventId::v82Suspicious};
            if (r.subType >= 1 && r.subType <= 3) p_.events.Fire(kAlarms[r.subType - 1], r.index, r.camera, int32_t{0});
            break;
        }
        case Type::ViewerExtra:
            p_.events.Fire(EventId::v82ExtraEvent, p_.serverIndex.load(), int32_t{4}, length, PayloadText(r),
                           int32_t{0}, int32_t{0});
            break;
        case Type::GPSStored:
            p_.events.Fire(EventId::GPSDataStoreInDevice, r.index, r.camera, length, PayloadText(r), DateOf(r.time),
                           int32_t{0}, int32_t{0});
            break;
        case Type::Zigbee:
            p_.events.Fire(EventId::ZigbeeInfo, r.index, r.camera, length, PayloadText(r), DateOf(r.time), int32_t{0},
                           int32_t{0});
            break;
        case Type::ITBox:
            p_.events.Fire(EventId::ITBoxInfo, r.index, r.camera, length, PayloadText(r), DateOf(r.time), int32_t{0},
                           int32_t{0}, int32_t{0});
            break;
        case Type::PeopleCount:
            p_.events.Fire(EventId::CounterInfo, r.value, r.index, r.camera, r.pinMask, r.module, DateOf(r.time),
                           int32_t{0}, int32_t{0});
            break;
        case Type::ZigbeeStored:
            p_.events.Fire(EventId::ZigbeeDataStoreInDevice, r.index, r.camera, length, PayloadText(r), DateOf(r.time),
                           int32_t{0}, int32_t{0});
            break;
        case Type::RS485Reply:
            p_.events.Fire(EventId::RecvRS485Data, r.index, r.camera, length, HexText(r.payload), int32_t{0});
            break;
        case Type::SceneChange:
            // Only the current camera's report is the detector's.
            if (p_.sceneChangeReport && r.camera == CurrentCamera()) p_.sceneChangeReport(r.camera, r.payload);
            break;
        case Type::WirelessScan: {
            if (r.payload.size() < sizeof(streamclient::WirelessScanPayload)) break;
            streamclient::WirelessScanPayload scan;
            std::memcpy(&scan, r.payload.data(), sizeof scan);
            p_.events.Fire(EventId::WirelessScanInfo, r.index, std::wstring(), FieldText(scan.address),
                           FieldText(scan.mode), FieldText(scan.essid), FieldText(scan.encryption),
                           FieldText(scan.channel), FieldText(scan.quality));
            break;
        }
        case Type::WirelessScanEnd:
            p_.events.Fire(EventId::WirelessScanFinish, r.index, static_cast<int16_t>(r.value), int32_t{0});
            break;
        case Type::SDCard:
            p_.events.Fire(EventId::SDCardStatus, r.index, r.value, int16_t{0});
            break;
        case Type::Counter: {
            if (r.payload.size() < sizeof(streamclient::CounterPayload)) break;
            streamclient::CounterPayload counter;
            std::memcpy(&counter, r.payload.data(), sizeof counter);
            p_.events.Fire(EventId::CounterInfo, counter.status, r.index, counter.camera, counter.inCount,
                           counter.outCount, DateOf(r.time), counter.value1, counter.value2);
            break;
        }
        case Type::Schedule:
        default:
            break;
    }
}

}  // namespace link
