#include "wire/frame.h"

#include <algorithm>
#include <cstring>

namespace wire {

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

std::uint32_t ReadU32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::size_t MaxPayload(std::uint16_t kind) noexcept {
    switch (static_cast<Kind>(kind)) {
        case Kind::Hello:
            return 512;
        case Kind::Proof:
            return 64;
        case Kind::Attach:
            return 64;
        case Kind::Request:
            return 160 * KiB;  // the largest command block is some 120 KiB
        case Kind::Challenge:
            return 128;
        case Kind::LoginResult:
            return 64;
        case Kind::Description:
            return 256 * KiB;
        case Kind::Reply:
            return 160 * KiB;
        case Kind::IOStatus:
            return 1 * KiB;
        case Kind::Auxiliary:
            return 80 * KiB;
        case Kind::EventLog:
            return 16 * KiB;  // 64 entries of at most 190 bytes
        case Kind::ConfigReport:
            return 128;
        case Kind::Event:
            return 1 * KiB;
        case Kind::AttachResult:
            return 16;
        case Kind::VideoFrame:
            return 4 * MiB;
        case Kind::AudioFrame:
            return 64 * KiB;
        case Kind::KeepAlive:
            return 0;
    }
    return 0;
}

Bytes EncodeFrame(Kind kind, ByteView payload) {
    Writer w;
    w.Data().reserve(kHeaderBytes + payload.size());
    w.U16(static_cast<std::uint16_t>(kind));
    w.U16(0);
    w.U32(static_cast<std::uint32_t>(payload.size()));
    w.Raw(payload);
    return std::move(w.Data());
}

std::span<std::uint8_t> FrameAssembler::Space(std::size_t atLeast) {
    if (buffer_.size() - end_ < atLeast) {
        Compact();
        if (buffer_.size() - end_ < atLeast) buffer_.resize(end_ + atLeast);
    }
    return {buffer_.data() + end_, buffer_.size() - end_};
}

void FrameAssembler::Commit(std::size_t n) noexcept {
    end_ = std::min(end_ + n, buffer_.size());
}

void FrameAssembler::Append(ByteView bytes) {
    std::span<std::uint8_t> room = Space(bytes.size());
    std::copy(bytes.begin(), bytes.end(), room.begin());
    Commit(bytes.size());
}

void FrameAssembler::Compact() {
    if (begin_ == 0) return;
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
}

FrameAssembler::Result FrameAssembler::Next(FrameView& frame) noexcept {
    if (bad_) return Result::Bad;
    if (end_ - begin_ < kHeaderBytes) return Result::NeedMore;
    const std::uint8_t* header = buffer_.data() + begin_;
    const std::uint16_t kind = static_cast<std::uint16_t>(header[0] | (header[1] << 8));
    const std::uint16_t reserved = static_cast<std::uint16_t>(header[2] | (header[3] << 8));
    const std::uint32_t length = ReadU32(header + 4);
    const std::size_t max = MaxPayload(kind);
    const bool known = max > 0 || static_cast<Kind>(kind) == Kind::KeepAlive;
    if (!known || reserved != 0 || length > max) {
        bad_ = true;
        return Result::Bad;
    }
    if (end_ - begin_ - kHeaderBytes < length) return Result::NeedMore;
    frame.kind = static_cast<Kind>(kind);
    frame.payload = ByteView(header + kHeaderBytes, length);
    begin_ += kHeaderBytes + length;
    if (begin_ == end_) begin_ = end_ = 0;  // the next receive starts at the front again
    return Result::Frame;
}

}  // namespace wire
