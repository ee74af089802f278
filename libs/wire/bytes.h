// Little-endian building and reading of the wire's payloads. A Reader never reads past its input:
// a read that does not fit marks it failed and yields zeros, and Finish() tells whether every read
// fitted and the input was used up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class Writer {
  public:
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Raw(ByteView bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // A text as a u8 length and its bytes; the caller keeps it within 255 bytes (longer texts are cut).
    void Text(std::string_view text);
    // A block as a u32 length and its bytes.
    void Block(ByteView bytes);

    Bytes& Data() noexcept { return out_; }

  private:
    Bytes out_;
};

class Reader {
  public:
    explicit Reader(ByteView input) noexcept : input_(input) {}

    std::uint8_t U8() noexcept;
    std::uint16_t U16() noexcept;
    std::uint32_t U32() noexcept;
    std::int32_t I32() noexcept { return static_cast<std::int32_t>(U32()); }
    template <std::size_t N>
    void Raw(std::array<std::uint8_t, N>& out) noexcept {
        ReadInto(out.data(), N);
    }
    // A text of at most `maxBytes` bytes; a longer one fails the reader.
    std::string Text(std::size_t maxBytes);
    // A block of at most `maxBytes` bytes, as a view into the input.
    ByteView Block(std::size_t maxBytes) noexcept;
    // Whatever is left, as a view into the input.
    ByteView Rest() noexcept;

    bool Ok() const noexcept { return ok_; }
    // Every read fitted and nothing is left over.
    bool Finish() const noexcept { return ok_ && offset_ == input_.size(); }
    // Marks the input as not understood (a value out of its range).
    void Fail() noexcept { ok_ = false; }

  private:
    bool Take(std::size_t n) noexcept;
    void ReadInto(std::uint8_t* out, std::size_t n) noexcept;

    ByteView input_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace wire
