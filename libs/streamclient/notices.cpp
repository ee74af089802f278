/*
 * Turns notices from the server into the flat records a sink receives, and bounds records already
 * written into a caller's block. Both Make functions look up the size their type or code demands,
 * refuse what is too short and copy no more than allowed into a zeroed struct. Auxiliary payloads
 * leave as plain bytes in a vector, so one report type carries structs of different shapes.
 * CutToTable works in place instead, reducing counts and masks that a reader will index by.
 */
#include "notices.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/info_code.h"

namespace streamclient {

namespace {

// Copies the struct's memory as it lies, padding included, so Payload must be trivially copyable
// and hold no pointers.
template <typename Payload>
std::vector<std::uint8_t> BytesOf(const Payload& payload) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&payload);
    return std::vector<std::uint8_t>(p, p + sizeof payload);
}

// Uses memcpy because the offset need not be aligned for a 32-bit read. Nothing is checked here:
// `data` must hold offset + 4 bytes, for which the callers rely on the code's minBytes.
std::int32_t WordAt(const wire::Bytes& data, std::size_t offset) noexcept {
    std::int32_t v = 0;
    std::memcpy(&v, data.data() + offset, sizeof v);
    return v;
}

// A text field of a record: cut so that it stays terminated.
void CopyText(const std::uint8_t* from, std::size_t bytes, char* to) noexcept {
    // The search stops one byte short of the field to leave room for the terminator: an 8-byte
    // field without a zero yields 7 characters and the zero at index 7.
    const std::size_t length = std::find(from, from + bytes - 1, 0) - from;
    std::memcpy(to, from, length);
    to[length] = '\0';
}

SYSTEMTIME ToSystemTime(const wire::Time& t) noexcept {
    return SYSTEMTIME{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

}  // namespace

std::optional<IOStatusRecord> MakeIOStatusRecord(const wire::IOStatus& status) noexcept {
    const std::size_t bytes = IOStatusPayloadBytes(status.type);
    static_assert(sizeof(IOStatusRecord::payload) >= sizeof(PinEnablePayload));
    if (bytes == 0 || status.payload.size() < bytes) return std::nullopt;
    IOStatusRecord record{};
    record.type = status.type;
    record.time = ToSystemTime(status.time);
    std::memcpy(record.payload, status.payload.data(), bytes);  // the rest stays zero
    return record;
}

std::optional<AuxiliaryReport> MakeAuxiliaryReport(const wire::Auxiliary& aux, int index) {
    const wire::AuxiliaryShape shape = wire::AuxiliaryData(aux.code);
    if (!shape.known || aux.data.size() < shape.minBytes) return std::nullopt;
    // From here on `length`, not the received size, is what gets copied and reported: with a
    // maxBytes of 256, 300 received bytes count as 256.
    const std::size_t length = std::min(aux.data.size(), shape.maxBytes);
    const std::uint8_t* data = aux.data.data();
    AuxiliaryReport report;
    report.code = aux.code;
    report.index = index;
    report.value = aux.camera;
    report.time = ToSystemTime(aux.time);
    switch (aux.code) {
        case kExtendedGPS:
        case kExtendedZigbee: {
            static_assert(kGPSBytes == 256);
            GPSPayload p{};
            p.length = static_cast<std::uint32_t>(length);
            std::memcpy(p.bytes, data, length);
            p.camera = aux.camera;
            report.payload = BytesOf(p);
            break;
        }
        case kExtendedGPSStored:
        case kExtendedZigbeeStored: {
            static_assert(kStoredGPSBytes == 2060);
            auto p = std::make_unique<StoredGPSPayload>();  // zero-filled
            p->length = static_cast<std::uint32_t>(length);
            std::memcpy(p->bytes, data, length);
            p->camera = aux.camera;
            report.payload = BytesOf(*p);
            break;
        }
        case kExtendedPeopleCount: {
            PeopleCountEvent e{};
            e.time = report.time;
            e.inCount = WordAt(aux.data, 0);
            e.outCount = WordAt(aux.data, 4);
            report.payload = BytesOf(e);
            break;
        }
        case kExtendedSceneChange: {
            static_assert(kMaxSceneChangeBytes == 64 * 1024);
            SceneChangeHeader h{};
            // The total includes the header: 100 bytes of data give kSceneChangeHeaderBytes + 100.
            // The data is appended right behind the header below.
            h.totalLength = static_cast<std::uint32_t>(kSceneChangeHeaderBytes + length);
            h.camera = aux.camera;
            h.hasData = 1;
            report.payload = BytesOf(h);
            report.payload.insert(report.payload.end(), data, data + length);
            break;
        }
        case kExtendedWirelessScan: {
            WirelessScanPayload p{};
            p.length = sizeof p;
            // The array's order is the order of the texts in the data. Each takes kScanTextBytes
            // there, so the essid, at index 2, starts at 2 * kScanTextBytes.
            char* texts[] = {p.address, p.mode, p.essid, p.encryption, p.channel, p.quality};
            for (std::size_t i = 0; i < std::size(texts); ++i)
                CopyText(data + i * kScanTextBytes, kScanTextBytes, texts[i]);
            report.payload = BytesOf(p);
            break;
        }
        case kExtendedWirelessScanEnd: {
            ScanEndPayload p{};
            p.accessPoints = aux.value;
            report.payload = BytesOf(p);
            break;
        }
        case kExtendedSDCard: {
            SDCardPayload p{};
            p.status = aux.value;
            report.payload = BytesOf(p);
            break;
        }
        case kExtendedCounter: {
            CounterPayload p{};
            p.length = sizeof p;
            p.camera = aux.camera;
            p.status = WordAt(aux.data, 0);
            p.inCount = WordAt(aux.data, 4);
            p.outCount = WordAt(aux.data, 8);
            p.value1 = WordAt(aux.data, 12);
            p.value2 = WordAt(aux.data, 16);
            report.payload = BytesOf(p);
            break;
        }
        default:
            return std::nullopt;  // a code the wire knows and this library does not
    }
    return report;
}

namespace {

template <typename Config>
void CutVisualIO(Config& config) noexcept {
    // The camera count comes from the array itself, so one template serves both layouts. With 16
    // cameras the mask keeps 0xFFFF; with 32 the shift would be undefined for a 32-bit value, so
    // the step is compiled out. Negative counts become 0.
    constexpr int cameras = static_cast<int>(std::extent_v<decltype(Config::count)>);
    if constexpr (cameras < 32) config.cameraMask &= (1u << cameras) - 1;
    for (std::int32_t& count : config.count)
        count = std::clamp(count, 0, kVisualIORegions);
}

}  // namespace

// `bytes` is consulted only for VisualIOConfig, to tell its two layouts apart; another size leaves
// that block alone. For the other commands handled here the block must hold the whole record.
void CutToTable(int command, void* data, std::size_t bytes) noexcept {
    if (!data) return;
    switch (static_cast<InfoCode>(command)) {
        case InfoCode::VisualIOConfig:
            if (bytes == sizeof(VisualIOConfig))
                CutVisualIO(*static_cast<VisualIOConfig*>(data));
            else if (bytes == sizeof(LegacyVisualIOConfig))
                CutVisualIO(*static_cast<LegacyVisualIOConfig*>(data));
            break;
        case InfoCode::PanelStoreBlock: {
            auto& block = *static_cast<PanelStoreBlock*>(data);
            block.cameraMask &= (1u << kPanelCameras) - 1;
            for (std::uint16_t& count : block.count)
                count = std::min<std::uint16_t>(count, kPanelRegions);
            break;
        }
        case InfoCode::MaskRegionRecord: {
            auto& record = *static_cast<MaskRegionRecord*>(data);
            record.cameraMask &= (1u << kMaskCameras) - 1;
            // Slots are tested whether or not their mask bit is set. One that doesn't fit loses
            // both its length and its bit, so a reader going by either finds no region; for n = 2
            // the bit is 0x4.
            for (int n = 0; n < kMaskCameras; ++n) {
                if (RegionDataFits(record, n)) continue;
                record.regionBytes[n] = 0;
                record.cameraMask &= ~(1u << n);
            }
            break;
        }
        case InfoCode::MotionRegions:
            static_cast<MotionRegionPacket*>(data)->blockBits &= kMotionPacketHasBlocks | 0xFFu;
            break;
        default:
            break;
    }
}

}  // namespace streamclient
