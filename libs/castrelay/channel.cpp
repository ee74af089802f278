/*
 * Turns the caller's records into wire messages and sends them through one socket. Each public
 * send method checks its record, fills the wire form and encodes it without holding the lock.
 * SendFrame then takes the lock, numbers the message, cuts it into datagrams and sends them in
 * order. The stream id drawn in Open is given to every message of the channel.
 */
#include "channel.h"

#include <atomic>
#include <cstring>

#include "castrelay/wire/media.h"
#include "sockets.h"
#include "win/random.h"

namespace castrelay {

namespace {

castwire::Time ToTime(const SYSTEMTIME& t) noexcept {
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::uint32_t NewStreamId() noexcept {
    // Two channels of one process, opened at once, differ by the count; two processes, by the id.
    static std::atomic<std::uint32_t> opened{0};
    // Both factors are odd, so different counts, or different process ids, stay different when the
    // product wraps at 32 bits.
    const std::uint32_t mix = (opened.fetch_add(1) + 1) * 0x9E3779B9u ^ ::GetCurrentProcessId() * 2654435761u;
    std::uint32_t id = 0;
    // Zero is not given out. Should the random bytes fail and the ticks cancel out mix, the loop
    // runs until the tick count moves on.
    while (id == 0) {
        std::uint8_t bytes[4] = {};
        if (!win::RandomBytes(bytes)) {
            const DWORD ticks = ::GetTickCount();
            std::memcpy(bytes, &ticks, sizeof bytes);
        }
        // The top byte is widened first: shifted as an int, 0x80 and above would reach the sign
        // bit.
        id = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
        id ^= mix;
    }
    return id;
}

}  // namespace

std::unique_ptr<Channel> Channel::Open(const MulticastEndpoint& endpoint) {
    const std::optional<GroupAddress> address = ReadEndpoint(endpoint);
    if (!address || endpoint.ttl < 0 || endpoint.ttl > 255) return nullptr;
    win::UniqueSocket socket = OpenSender(*address, endpoint.ttl, endpoint.loop != 0);
    if (!socket) return nullptr;
    return std::make_unique<Channel>(std::move(socket), NewStreamId());
}

bool Channel::SendFrame(castwire::Kind kind, castwire::ByteView frame) {
    std::lock_guard lock(mutex_);
    // Each kind counts by itself, starting at 1, and must be a valid index into sequences_. The
    // number is used up even when Fragment returns nothing.
    const std::uint32_t sequence = ++sequences_[static_cast<std::size_t>(kind)];
    const std::vector<castwire::Bytes> datagrams = castwire::Fragment(kind, stream_, sequence, frame);
    if (datagrams.empty()) return false;
    bool sent = true;
    for (const castwire::Bytes& d : datagrams) {
        // A datagram the system would not take costs its frame; the rest is sent all the same.
        if (::send(socket_.Get(), reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()), 0) !=
            static_cast<int>(d.size()))
            sent = false;
    }
    return sent;
}

bool Channel::SendDescriptor(const MulticastDescriptor& d) {
    // An empty list is valid, and its pointer may then be null.
    if (d.channelCount < 0 || d.channelCount > kMaxChannels || (d.channelCount > 0 && !d.channels)) return false;
    castwire::Announcement a;
    a.text = FieldText(d.text, castwire::kMaxStreamText);
    a.time = ToTime(d.time);
    a.mediaGroup = FieldText(d.media.group, castwire::kMaxShortText);
    // A media port out of range does not stop the announcement: 70000 goes out as 0.
    a.mediaPort = d.media.port > 0 && d.media.port <= 65535 ? static_cast<std::uint16_t>(d.media.port) : 0;
    for (std::int32_t i = 0; i < d.channelCount; ++i) {
        const MulticastChannelEntry& e = d.channels[i];
        a.channels.push_back({FieldText(e.name), FieldText(e.text), e.width, e.height, e.fourcc});
    }
    return SendFrame(castwire::Kind::Announcement, castwire::Encode(a));
}

bool Channel::SendVideo(const MulticastFramePacket& p) {
    // Tested while the length is still signed, because a negative one cast to size_t would become
    // huge.
    if (!p.data || p.length < 1 || p.length > kMaxFrameBytes) return false;
    castwire::VideoFrame f;
    f.text = FieldText(p.text, castwire::kMaxStreamText);
    f.fourcc = p.fourcc;
    f.width = p.width;
    f.height = p.height;
    f.formatExtra = p.formatExtra;
    f.keyFrame = p.keyFrame != 0;
    f.time = ToTime(p.time);
    f.sourceFlag = p.sourceFlag;
    f.source = FieldText(p.source);
    f.data = {p.data, static_cast<std::size_t>(p.length)};
    return SendFrame(castwire::Kind::Video, castwire::Encode(f));
}

bool Channel::SendAudio(const MulticastAudioPacket& p) {
    if (!p.data || p.length < 1 || p.length > kMaxAudioBytes) return false;
    // Checked before the value is narrowed to one byte for the wire.
    if (p.source != AudioSource::Speaker && p.source != AudioSource::Microphone) return false;
    castwire::AudioPacket a;
    a.text = FieldText(p.text, castwire::kMaxStreamText);
    a.source = static_cast<std::uint8_t>(p.source);
    a.camera = p.camera;
    for (int i = 0; i < 3; ++i)
        a.format[i] = p.format[i];
    a.time = ToTime(p.time);
    a.data = {p.data, static_cast<std::size_t>(p.length)};
    return SendFrame(castwire::Kind::Audio, castwire::Encode(a));
}

}  // namespace castrelay
