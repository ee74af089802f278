// The server's side of a firmware upload: only an image that arrived whole, in order and with its
// digest is handed on to be kept.
#include "firmware.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "wire/firmware.h"

namespace {

using devserver::FirmwareReceiver;
using wire::ReplyStatus;

// Needs at least 4 bytes, since the header is zeroed without a check of the size.
wire::Bytes Image(std::size_t bytes) {
    wire::Bytes image(bytes, 0x5A);
    std::memset(image.data(), 0, 4);  // no records
    return image;
}

// Announces the size in the first argument and carries the digest of the whole image as data,
// which the receiver compares at the end.
wire::Request Begin(const wire::Bytes& image) {
    wire::Request r;
    r.op = wire::Op::FirmwareBegin;
    r.args[0] = static_cast<std::int32_t>(image.size());
    const wire::Sha256::Digest digest = wire::Sha256::Of(image);
    r.data.assign(digest.begin(), digest.end());
    return r;
}

// The range from offset to offset + n must lie inside the image; nothing here clamps it.
wire::Request Chunk(const wire::Bytes& image, std::size_t offset, std::size_t n) {
    wire::Request r;
    r.op = wire::Op::FirmwareChunk;
    r.args[0] = static_cast<std::int32_t>(offset);
    r.data.assign(image.begin() + static_cast<std::ptrdiff_t>(offset),
                  image.begin() + static_cast<std::ptrdiff_t>(offset + n));
    return r;
}

TEST(FirmwareReceiver, AWholeImageInOrderIsHandedOn) {
    const wire::Bytes image = Image(100);
    FirmwareReceiver receiver;
    ASSERT_EQ(receiver.Begin(Begin(image)), ReplyStatus::Ok);
    ASSERT_EQ(receiver.Chunk(Chunk(image, 0, 60)), ReplyStatus::Ok);
    ASSERT_EQ(receiver.Chunk(Chunk(image, 60, 40)), ReplyStatus::Ok);
    wire::Bytes kept;
    EXPECT_EQ(receiver.End(kept), ReplyStatus::Ok);
    EXPECT_EQ(kept, image);
    EXPECT_FALSE(receiver.Active());
}

TEST(FirmwareReceiver, WhatIsNotTheAnnouncedImageIsRefused) {
    const wire::Bytes image = Image(100);
    struct Case {
        const char* what;
        std::function<void(FirmwareReceiver&)> upload;
    };
    // Each upload stops short of End, which the loop below calls, so the refusal is checked in one
    // place.
    const Case cases[] = {
        {"nothing begun", [](FirmwareReceiver&) {}},
        {"bytes missing",
         [&](FirmwareReceiver& r) {
             r.Begin(Begin(image));
             r.Chunk(Chunk(image, 0, 99));
         }},
        {"bytes out of order",
         [&](FirmwareReceiver& r) {
             r.Begin(Begin(image));
             // Nothing has arrived yet, so offset 50 is out of order. The two right chunks that
             // follow do not rescue the upload: End still fails.
             EXPECT_EQ(r.Chunk(Chunk(image, 50, 50)), ReplyStatus::Failed);
             r.Chunk(Chunk(image, 0, 50));
             r.Chunk(Chunk(image, 50, 50));
         }},
        {"another digest",
         [&](FirmwareReceiver& r) {
             wire::Request begin = Begin(image);
             // One flipped bit in the digest; all 100 bytes still arrive in order, so only the
             // comparison of digests can refuse them.
             begin.data[0] ^= 1;
             r.Begin(begin);
             r.Chunk(Chunk(image, 0, 100));
         }},
        {"a header whose records run past the end",
         [&](FirmwareReceiver& r) {
             wire::Bytes bad = image;
             // Changed before Begin takes the digest, so size, order and digest all match and only
             // the check of the header is left to fail.
             bad[0] = 3;
             r.Begin(Begin(bad));
             r.Chunk(Chunk(bad, 0, 100));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirmwareReceiver receiver;
        c.upload(receiver);
        wire::Bytes kept;
        EXPECT_EQ(receiver.End(kept), ReplyStatus::Failed);
        // A refused image must leave the output empty, so a caller has nothing to keep by mistake.
        EXPECT_TRUE(kept.empty());
    }
    wire::Request tooLarge = Begin(image);
    // One byte over the limit is refused at Begin, before any chunk is sent.
    tooLarge.args[0] = static_cast<std::int32_t>(wire::kMaxFirmwareBytes + 1);
    EXPECT_EQ(FirmwareReceiver().Begin(tooLarge), ReplyStatus::Failed);
}

}  // namespace
