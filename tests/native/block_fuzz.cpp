// Fuzzes the command blocks natively: whatever a caller's block holds and whatever the server
// answers, a block is read and written back within the room its command's layout gives it, and
// never beyond. With them the other records that come from outside: the event log's query, a
// firmware image's header, and the login proof over any user and password.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "wire/commands.h"
#include "wire/event_log.h"
#include "wire/firmware.h"
#include "wire/login.h"

namespace {

std::uint32_t U32At(wire::ByteView bytes, std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The caller's block exactly as large as its layout lets the caller make it, so that the address
// sanitizer sees any byte read or written past it.
wire::Bytes CallerBlock(const wire::CommandBlock& block, wire::ByteView fill) {
    // The words a layout's size is read from, as the caller's block holds them.
    wire::Bytes head(8, 0);
    std::copy_n(fill.begin(), std::min(head.size(), fill.size()), head.begin());
    std::size_t room = 0;
    switch (block.shape) {
        case wire::BlockShape::Fixed:
            room = std::max(block.requestBytes, block.replyBytes);
            break;
        case wire::BlockShape::Text:
            // A terminated text of up to the bound, or an unterminated one of exactly the bound.
            room = std::clamp<std::size_t>(fill.size(), 1, block.requestBytes);
            break;
        case wire::BlockShape::Sized:
            // The count word, then as many bytes as it says (a count above the bound is refused unread).
            room = 4 + std::min<std::size_t>(U32At(head, 0), std::max(block.requestBytes, block.replyBytes));
            break;
        case wire::BlockShape::Headed:
            room = std::clamp<std::size_t>(U32At(head, 4), 8, block.requestBytes);
            break;
    }
    wire::Bytes caller(room, 0);
    std::copy_n(fill.begin(), std::min(room, fill.size()), caller.begin());
    if (block.shape == wire::BlockShape::Text && room < block.requestBytes) caller.back() = 0;
    return caller;
}

void Commands(std::uint8_t which, wire::ByteView fill, wire::ByteView reply) {
    const wire::CommandBlock& block = wire::kCommandBlocks[which % std::size(wire::kCommandBlocks)];
    wire::Bytes caller = CallerBlock(block, fill);
    if (std::optional<wire::Bytes> request = wire::RequestBlock(block, caller.data())) {
        if (!wire::FitsRequest(block, request->size())) std::abort();
    }
    if (std::optional<wire::Bytes> empty = wire::RequestBlock(block, nullptr)) {
        if (!wire::FitsRequest(block, empty->size())) std::abort();
    }
    if (!wire::FitsReply(block, reply.size())) return;
    const std::uint32_t countBefore = U32At(caller, 0);
    wire::WriteReply(block, reply, caller.data());
    if (block.shape == wire::BlockShape::Sized && block.replyBytes > 0) {
        // The count becomes what was written, which is never more than the room it gave.
        const std::uint32_t written = U32At(caller, 0);
        if (written > countBefore || written > reply.size() || written > block.replyBytes) std::abort();
    }
    wire::WriteReply(block, reply, nullptr);
}

void Records(wire::ByteView bytes) {
    if (auto query = wire::DecodeLogQuery(bytes)) {
        if (query->count > wire::kMaxLogEntries || wire::DecodeLogQuery(wire::EncodeLogQuery(*query)) != query)
            std::abort();
    }
    const std::size_t imageBytes = U32At(bytes, 0);
    if (auto header = wire::ReadFirmwareHeader(bytes.size() > 8 ? bytes.subspan(8) : wire::ByteView{}, imageBytes)) {
        const std::size_t records = static_cast<std::size_t>(header->records);
        if (header->records < 0 || wire::kFirmwareHeaderBytes + records * wire::kFirmwareRecordBytes > imageBytes)
            std::abort();
    }
    const std::size_t half = bytes.size() / 2;
    const std::string_view password(reinterpret_cast<const char*>(bytes.data()), half);
    const std::string_view user(reinterpret_cast<const char*>(bytes.data()) + half, bytes.size() - half);
    const wire::Nonce nonce{};
    const wire::Digest a = wire::LoginProof(password, wire::LinkType::Stream, nonce, nonce, user);
    const wire::Digest b = wire::LoginProof(password, wire::LinkType::Control, nonce, nonce, user);
    if (!wire::SameDigest(a, a) || wire::SameDigest(a, b)) std::abort();
}

}  // namespace

// The first byte picks a command and the next two the split between the caller's block and the
// server's answer; the whole input is also taken as each of the other records.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wire::ByteView input(data, size);
    Records(input);
    if (size < 3) return 0;
    const wire::ByteView rest = input.subspan(3);
    const std::size_t split = std::min<std::size_t>(data[1] | (data[2] << 8), rest.size());
    Commands(data[0], rest.first(split), rest.subspan(split));
    return 0;
}
