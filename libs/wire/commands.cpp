#include "wire/commands.h"

#include <algorithm>
#include <cstring>

#include "wire/messages.h"

namespace wire {

namespace {

// The count word at the start of a caller's sized block, in the caller's own byte order.
std::uint32_t CountOf(const void* data) noexcept {
    std::uint32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    return count;
}

const std::uint8_t* BytesOf(const void* data) noexcept {
    return static_cast<const std::uint8_t*>(data);
}

}  // namespace

static_assert(kMaxSizedBlockBytes + sizeof(std::uint32_t) <= kMaxBlockBytes);
static_assert(std::ranges::all_of(kCommandBlocks, [](const CommandBlock& b) {
    return b.requestBytes <= kMaxBlockBytes && b.replyBytes <= kMaxBlockBytes &&
           (b.shape != BlockShape::Text || (b.requestBytes > 0 && b.replyBytes == 0)) &&
           (!b.whole || (b.shape == BlockShape::Fixed && b.replyBytes > 0)) &&
           (b.olderReplyBytes == 0 || (b.whole && b.olderReplyBytes < b.replyBytes)) &&
           (b.shape != BlockShape::Headed || (b.requestBytes >= kHeadBytes && b.replyBytes == 0));
}));

std::optional<Bytes> RequestBlock(const CommandBlock& block, const void* data) {
    const std::uint8_t* in = BytesOf(data);
    switch (block.shape) {
        case BlockShape::Fixed:
            if (!data) return Bytes(block.requestBytes, 0);
            return Bytes(in, in + block.requestBytes);
        case BlockShape::Text: {
            if (!data) return Bytes{0};
            // Cut to the bound, and always terminated.
            Bytes text(in, std::find(in, in + block.requestBytes - 1, 0));
            text.push_back(0);
            return text;
        }
        case BlockShape::Sized: {
            if (!data) return Bytes{};
            const std::uint32_t count = CountOf(data);
            if (count > block.requestBytes) return std::nullopt;
            const std::uint8_t* bytes = in + sizeof count;
            return Bytes(bytes, bytes + count);
        }
        case BlockShape::Headed: {
            if (!data) return std::nullopt;
            std::uint32_t length = 0;
            std::memcpy(&length, in + 4, sizeof length);
            if (length < kHeadBytes || length > block.requestBytes) return std::nullopt;
            return Bytes(in, in + length);
        }
    }
    return std::nullopt;
}

bool FitsRequest(const CommandBlock& block, std::size_t bytes) noexcept {
    switch (block.shape) {
        case BlockShape::Fixed:
            return bytes == block.requestBytes;
        case BlockShape::Text:
            return bytes >= 1 && bytes <= block.requestBytes;
        case BlockShape::Sized:
            return bytes <= block.requestBytes;
        case BlockShape::Headed:
            return bytes >= kHeadBytes && bytes <= block.requestBytes;
    }
    return false;
}

bool FitsReply(const CommandBlock& block, std::size_t bytes) noexcept {
    if (!block.whole) return true;
    return bytes == block.replyBytes || (block.olderReplyBytes != 0 && bytes == block.olderReplyBytes);
}

void WriteReply(const CommandBlock& block, ByteView reply, void* data) noexcept {
    if (!data || block.replyBytes == 0) return;
    auto* out = static_cast<std::uint8_t*>(data);
    if (block.shape != BlockShape::Sized) {
        std::memcpy(out, reply.data(), std::min<std::size_t>(reply.size(), block.replyBytes));
        return;
    }
    const std::uint32_t room = std::min(CountOf(data), block.replyBytes);
    const auto written = static_cast<std::uint32_t>(std::min<std::size_t>(reply.size(), room));
    std::memcpy(out + sizeof written, reply.data(), written);
    std::memcpy(out, &written, sizeof written);
}

}  // namespace wire
