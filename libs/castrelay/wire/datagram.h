// The datagrams of a multicast stream: a 24-byte header and one fragment of a frame (an
// announcement, a compressed video frame or an audio packet). A frame larger than one fragment is
// split over several datagrams, which a receiver puts together again in an Assembler.
//   offset 0  4 bytes magic "OMCR"
//   offset 4  u8  version (1)
//   offset 5  u8  kind (Kind)
//   offset 6  u16 fragment index (0 to count - 1)
//   offset 8  u16 fragment count (what the frame's length takes)
//   offset 10 u16 reserved (0)
//   offset 12 u32 stream id (not 0; the sender's channel, fresh each time one is opened)
//   offset 16 u32 frame sequence (counted per stream and kind)
//   offset 20 u32 frame length (1 to kMaxFrameBytes)
//   offset 24 the fragment: kFragmentBytes for every fragment but the last, which holds the rest
// Free of windows.h: it also builds natively, for fuzzing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "wire/bytes.h"

namespace castwire {

using wire::Bytes;
using wire::ByteView;

inline constexpr std::array<std::uint8_t, 4> kMagic{'O', 'M', 'C', 'R'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 24;
// A fragment and its header fit an Ethernet frame with room to spare for IP and UDP.
inline constexpr std::size_t kFragmentBytes = 1400;
inline constexpr std::size_t kMaxDatagramBytes = kHeaderBytes + kFragmentBytes;
inline constexpr std::size_t kMaxFrameBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxFragments = (kMaxFrameBytes + kFragmentBytes - 1) / kFragmentBytes;

enum class Kind : std::uint8_t { Announcement = 1, Video = 2, Audio = 3 };

struct Header {
    Kind kind = Kind::Announcement;
    std::uint16_t index = 0;
    std::uint16_t count = 0;
    std::uint32_t stream = 0;
    std::uint32_t sequence = 0;
    std::uint32_t length = 0;
};

// The fragments a frame of `length` bytes takes.
constexpr std::size_t FragmentCount(std::size_t length) noexcept {
    return (length + kFragmentBytes - 1) / kFragmentBytes;
}

// The header of a datagram that is one of ours and agrees with itself (its size included), or nothing.
std::optional<Header> DecodeHeader(ByteView datagram) noexcept;

// The datagrams of one frame, in order; none for an empty frame, a frame above kMaxFrameBytes or
// stream id 0.
std::vector<Bytes> Fragment(Kind kind, std::uint32_t stream, std::uint32_t sequence, ByteView frame);

// Puts frames together from the datagrams of any number of streams, however they arrive. Lost,
// repeated, reordered, truncated or foreign datagrams cost at most the frame they belong to: a
// datagram that is not ours or contradicts its frame's first one is dropped (the latter with its
// frame); a frame of a stream whose newer frame is complete is given up; when a new frame would
// exceed the limits, the oldest incomplete ones are given up first. A frame's buffer is taken only
// once a second fragment of it has come; until then it holds its first fragment alone. A repeat of a frame already
// delivered is dropped. A frame far ahead of its stream's last is delivered, but the stream goes on
// from it only once a second frame follows it, so one forged sequence costs no other frame.
class Assembler {
  public:
    struct Limits {
        std::size_t frames = 8;               // frames in assembly at once
        std::size_t bytes = 8 * 1024 * 1024;  // their bytes together
        std::size_t streams = 64;             // streams whose last delivered frame is remembered
    };

    // Bytes in assembly shared by several assemblers (a reception's joins), each charging what it
    // holds; it must outlive them.
    struct Budget {
        explicit Budget(std::size_t limit) : limit(limit) {}
        const std::size_t limit;
        std::atomic<std::size_t> used{0};
    };

    struct Frame {
        Kind kind;
        std::uint32_t stream;
        std::uint32_t sequence;
        ByteView bytes;  // valid until the next Add
    };

    enum class Result { Pending, Frame, Dropped };

    Assembler() = default;
    explicit Assembler(Limits limits, Budget* shared = nullptr) : limits_(limits), shared_(shared) {}
    ~Assembler();
    Assembler(const Assembler&) = delete;
    Assembler& operator=(const Assembler&) = delete;

    // One datagram as it arrived. Frame: `out` holds a whole frame.
    Result Add(ByteView datagram, Frame& out);

    std::size_t FramesInAssembly() const noexcept { return pending_.size(); }
    std::size_t BytesInAssembly() const noexcept { return pendingBytes_; }
    // Frames given up so far.
    std::size_t FramesLost() const noexcept { return framesLost_; }

  private:
    struct Pending {
        Header first;  // the frame's first datagram to arrive; the others must agree
        Bytes early;   // its fragment, until a second one comes
        Bytes bytes;   // the whole frame's room, from the second fragment on
        std::vector<bool> have;
        std::size_t received = 0;
        std::size_t charged = 0;  // bytes counted against the limits
    };
    struct Delivered {
        std::uint32_t stream;
        Kind kind;
        std::uint32_t sequence;  // the last frame delivered in line
        bool jumped = false;     // a frame far ahead of it was delivered since:
        std::uint32_t jump = 0;  // its sequence, which a frame following it confirms
    };
    // Where a frame stands against its stream's last delivered one.
    enum class Place { Repeat, InLine, OutOfLine };

    Place PlaceOf(const Header& h) const noexcept;
    void Remember(const Header& h, Place place);
    void GiveUp(std::size_t at);
    // Counts `more` bytes for the frame at `keep`, giving up older frames of this assembler while
    // the limits would be exceeded; false (nothing counted) when that is not enough. `keep` follows
    // the frame as others go.
    bool Charge(std::size_t more, std::size_t& keep);
    void Release(std::size_t bytes) noexcept;
    void GiveUpOlder(const Header& h);

    Limits limits_;
    Budget* shared_ = nullptr;
    std::vector<Pending> pending_;  // oldest first
    std::size_t pendingBytes_ = 0;
    std::deque<Delivered> delivered_;  // most recently used last
    Bytes whole_;                      // the frame handed out last
    std::size_t framesLost_ = 0;
};

}  // namespace castwire
