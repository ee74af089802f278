/*
 * Checks that ReadFirmwareHeader accepts a header only if the records it counts fit the image size
 * passed beside it, and that HexDigest prints a SHA-256 digest in lower case.
 */
#include "wire/firmware.h"

#include <gtest/gtest.h>

#include <cstring>

#include "wire/messages.h"

namespace {

// Puts the record count at offset 0, the product at 8 and the version at 16, and leaves the other
// bytes zero.
wire::Bytes Head(std::int32_t records, std::int32_t product = 550, std::int32_t version = 102100115) {
    wire::Bytes head(wire::kFirmwareHeaderBytes);
    std::memcpy(&head[0], &records, 4);
    std::memcpy(&head[8], &product, 4);
    std::memcpy(&head[16], &version, 4);
    return head;
}

TEST(FirmwareHeader, TheRecordsMustFitTheImage) {
    struct Case {
        const char* what;
        wire::Bytes head;
        std::size_t imageBytes;
        bool sound;
    };
    // An image needs 32 header bytes and 36 for each record: two records need 104, so 103 is
    // refused. With 0x7FFFFFFF records the product no longer fits 32 bits, and a wrapped result
    // could look small enough.
    const Case cases[] = {
        {"no records", Head(0), 32, true},
        {"records up to the end", Head(2), 32 + 72, true},
        {"a record past the end", Head(2), 32 + 71, false},
        {"a negative count", Head(-1), 1000, false},
        {"a count that would overflow", Head(0x7FFFFFFF), wire::kMaxFirmwareBytes, false},
        {"a short head", wire::Bytes(31), 1000, false},
        {"an image too large", Head(0), wire::kMaxFirmwareBytes + 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wire::ReadFirmwareHeader(c.head, c.imageBytes).has_value(), c.sound) << c.what;
    // One record fits exactly, as 32 + 36 = 68.
    const auto header = wire::ReadFirmwareHeader(Head(1, 550, 1021091231), 68);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->records, 1);
    EXPECT_EQ(header->productId, 550);
    EXPECT_EQ(header->version, 1021091231);
}

TEST(FirmwareHeader, TheDigestIsWrittenInLowerCaseHex) {
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(wire::HexDigest(wire::Sha256::Of(abc)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
