#include "wire/firmware.h"

#include "wire/messages.h"

namespace wire {

std::optional<FirmwareHeader> ReadFirmwareHeader(ByteView head, std::size_t imageBytes) noexcept {
    if (head.size() < kFirmwareHeaderBytes || imageBytes < kFirmwareHeaderBytes || imageBytes > kMaxFirmwareBytes)
        return std::nullopt;
    Reader r(head.first(kFirmwareHeaderBytes));
    FirmwareHeader header;
    header.records = r.I32();
    r.U32();
    header.productId = r.I32();
    r.U32();
    header.version = r.I32();
    if (header.records < 0) return std::nullopt;
    if (static_cast<std::size_t>(header.records) > (imageBytes - kFirmwareHeaderBytes) / kFirmwareRecordBytes)
        return std::nullopt;
    return header;
}

std::string HexDigest(const Sha256::Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t b : digest) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

}  // namespace wire
