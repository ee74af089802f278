#include "wire/bytes.h"

#include <algorithm>
#include <cstring>

namespace wire {

void Writer::U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void Writer::U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
}

void Writer::Text(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    U8(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

void Writer::Block(ByteView bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    Raw(bytes);
}

bool Reader::Take(std::size_t n) noexcept {
    if (!ok_ || input_.size() - offset_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

void Reader::ReadInto(std::uint8_t* out, std::size_t n) noexcept {
    if (!Take(n)) {
        std::memset(out, 0, n);
        return;
    }
    std::memcpy(out, input_.data() + offset_, n);
    offset_ += n;
}

std::uint8_t Reader::U8() noexcept {
    std::uint8_t v = 0;
    ReadInto(&v, 1);
    return v;
}

std::uint16_t Reader::U16() noexcept {
    std::uint8_t b[2];
    ReadInto(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Reader::U32() noexcept {
    std::uint8_t b[4];
    ReadInto(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::string Reader::Text(std::size_t maxBytes) {
    const std::size_t n = U8();
    if (n > maxBytes) ok_ = false;
    if (!Take(n)) return {};
    std::string text(reinterpret_cast<const char*>(input_.data() + offset_), n);
    offset_ += n;
    return text;
}

ByteView Reader::Block(std::size_t maxBytes) noexcept {
    const std::size_t n = U32();
    if (n > maxBytes) ok_ = false;
    if (!Take(n)) return {};
    ByteView block = input_.subspan(offset_, n);
    offset_ += n;
    return block;
}

ByteView Reader::Rest() noexcept {
    if (!ok_) return {};
    ByteView rest = input_.subspan(offset_);
    offset_ = input_.size();
    return rest;
}

}  // namespace wire
