// A firmware image as the client library sends it and the server takes it: a 32-byte header
// (little-endian: i32 record count N at 0, i32 product id at 8, i32 version at 16), then N records
// of 36 bytes, then the rest of the image. Both ends check it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "wire/bytes.h"
#include "wire/sha256.h"

namespace wire {

inline constexpr std::size_t kFirmwareHeaderBytes = 32;
inline constexpr std::size_t kFirmwareRecordBytes = 36;

struct FirmwareHeader {
    std::int32_t records = 0;
    std::int32_t productId = 0;
    std::int32_t version = 0;
};

// The header of an image of `imageBytes` bytes that starts with `head`; nothing when the head is
// shorter than the header, the image is larger than kMaxFirmwareBytes, or its records do not fit.
std::optional<FirmwareHeader> ReadFirmwareHeader(ByteView head, std::size_t imageBytes) noexcept;

// The digest as 64 lower-case hex digits.
std::string HexDigest(const Sha256::Digest& digest);

}  // namespace wire
