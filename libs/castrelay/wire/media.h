// The frames a multicast stream carries, each put into datagrams by Fragment (datagram.h): a
// relay's announcement, a compressed video frame and an audio packet. Texts are a u8 length and
// that many bytes (no terminator), within the limits below; times are eight u16 words as in a
// SYSTEMTIME. A frame decodes only when it is exactly what its kind holds.
// Free of windows.h: it also builds natively, for fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "castrelay/wire/datagram.h"
#include "wire/messages.h"

namespace castwire {

using wire::Time;

inline constexpr std::uint32_t kAnnouncementVersion = 1001;
inline constexpr std::size_t kMaxStreamText = 39;  // the descriptor's text[40]
inline constexpr std::size_t kMaxShortText = 31;   // the other texts, text[32]
inline constexpr std::size_t kMaxChannels = 16;
inline constexpr std::size_t kMaxAudioBytes = 64 * 1024;

// Once a second on the announce group: what the relay sends, and where.
struct Announcement {
    struct Channel {
        std::string name;
        std::string text;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint32_t fourcc = 0;
        bool operator==(const Channel&) const = default;
    };
    std::string text;  // the stream's name
    Time time;         // the relay's local time
    std::string mediaGroup;
    std::uint16_t mediaPort = 0;
    std::vector<Channel> channels;  // at most kMaxChannels
    bool operator==(const Announcement&) const = default;
};

struct VideoFrame {
    std::string text;  // the stream's name
    std::uint32_t fourcc = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t formatExtra = 0;
    bool keyFrame = false;
    Time time;
    std::int32_t sourceFlag = 0;
    std::string source;
    ByteView data;  // at least one byte; decoded, a view into the frame
};

struct AudioPacket {
    std::string text;         // the stream's name
    std::uint8_t source = 0;  // 0 speaker, 1 microphone
    std::int32_t camera = 0;
    std::int32_t format[3]{};
    Time time;
    ByteView data;  // 1 to kMaxAudioBytes; decoded, a view into the frame
};

Bytes Encode(const Announcement& m);
Bytes Encode(const VideoFrame& m);
Bytes Encode(const AudioPacket& m);

std::optional<Announcement> DecodeAnnouncement(ByteView frame);
std::optional<VideoFrame> DecodeVideoFrame(ByteView frame);
std::optional<AudioPacket> DecodeAudioPacket(ByteView frame);

}  // namespace castwire
