// Frames: after the command port's preamble, everything on every link is a sequence of frames, an
// 8-byte header and a payload:
//   offset 0  u16 kind      (one of Kind; any other value is garbage)
//   offset 2  u16 reserved  (0)
//   offset 4  u32 length    (payload bytes, at most the kind's limit)
// A receiver feeds what the socket gives into a FrameAssembler, however TCP splits it, and takes
// whole frames out. A header that breaks these rules ends the link: nothing is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wire/bytes.h"

namespace wire {

enum class Kind : std::uint16_t {
    // client to server
    Hello = 0x0001,
    Proof = 0x0002,
    Attach = 0x0003,
    Request = 0x0004,
    // server to client
    Challenge = 0x0101,
    LoginResult = 0x0102,
    Description = 0x0103,
    Reply = 0x0104,
    Event = 0x0105,
    AttachResult = 0x0106,
    IOStatus = 0x0107,
    Auxiliary = 0x0108,
    EventLog = 0x0109,
    ConfigReport = 0x010A,
    VideoFrame = 0x0201,
    AudioFrame = 0x0202,
    // either way
    KeepAlive = 0x0301,
};

inline constexpr std::size_t kHeaderBytes = 8;

// The largest payload of a kind; 0 for a value that is no kind.
std::size_t MaxPayload(std::uint16_t kind) noexcept;

// A whole frame as bytes to send.
Bytes EncodeFrame(Kind kind, ByteView payload);

struct FrameView {
    Kind kind;
    ByteView payload;  // valid until the assembler is used again
};

class FrameAssembler {
  public:
    enum class Result { NeedMore, Frame, Bad };

    // Room for at least `atLeast` more bytes, to receive into; then Commit what arrived.
    std::span<std::uint8_t> Space(std::size_t atLeast = 16 * 1024);
    void Commit(std::size_t n) noexcept;
    // Bytes received elsewhere.
    void Append(ByteView bytes);

    // The next whole frame, if one is there. Once it has answered Bad it always does.
    Result Next(FrameView& frame) noexcept;

    // Bytes held beyond the frames taken.
    std::size_t Buffered() const noexcept { return end_ - begin_; }

  private:
    void Compact();

    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;  // first byte not yet taken
    std::size_t end_ = 0;    // one past the last byte received
    bool bad_ = false;
};

}  // namespace wire
