#include "castrelay/wire/media.h"

#include <algorithm>

namespace castwire {

namespace {

// A text within `limit` bytes; the encoders are handed texts cut to their limits already.
void PutText(wire::Writer& w, const std::string& text, std::size_t limit) {
    w.Text(std::string_view(text).substr(0, limit));
}

}  // namespace

Bytes Encode(const Announcement& m) {
    wire::Writer w;
    w.U32(kAnnouncementVersion);
    PutText(w, m.text, kMaxStreamText);
    wire::PutTime(w, m.time);
    PutText(w, m.mediaGroup, kMaxShortText);
    w.U16(m.mediaPort);
    w.U16(0);
    const std::size_t count = std::min(m.channels.size(), kMaxChannels);
    w.U8(static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Announcement::Channel& c = m.channels[i];
        PutText(w, c.name, kMaxShortText);
        PutText(w, c.text, kMaxShortText);
        w.I32(c.width);
        w.I32(c.height);
        w.U32(c.fourcc);
    }
    return std::move(w.Data());
}

std::optional<Announcement> DecodeAnnouncement(ByteView frame) {
    wire::Reader r(frame);
    Announcement m;
    if (r.U32() != kAnnouncementVersion) return std::nullopt;
    m.text = r.Text(kMaxStreamText);
    m.time = wire::GetTime(r);
    m.mediaGroup = r.Text(kMaxShortText);
    m.mediaPort = r.U16();
    if (r.U16() != 0) return std::nullopt;
    const std::size_t count = r.U8();
    if (count > kMaxChannels) return std::nullopt;
    for (std::size_t i = 0; i < count && r.Ok(); ++i) {
        Announcement::Channel c;
        c.name = r.Text(kMaxShortText);
        c.text = r.Text(kMaxShortText);
        c.width = r.I32();
        c.height = r.I32();
        c.fourcc = r.U32();
        m.channels.push_back(std::move(c));
    }
    if (!r.Finish()) return std::nullopt;
    return m;
}

Bytes Encode(const VideoFrame& m) {
    wire::Writer w;
    w.Data().reserve(128 + m.data.size());
    PutText(w, m.text, kMaxStreamText);
    w.U32(m.fourcc);
    w.I32(m.width);
    w.I32(m.height);
    w.I32(m.formatExtra);
    w.U8(m.keyFrame ? 1 : 0);
    w.U8(0);
    w.U16(0);
    wire::PutTime(w, m.time);
    w.I32(m.sourceFlag);
    PutText(w, m.source, kMaxShortText);
    w.Raw(m.data);
    return std::move(w.Data());
}

std::optional<VideoFrame> DecodeVideoFrame(ByteView frame) {
    wire::Reader r(frame);
    VideoFrame m;
    m.text = r.Text(kMaxStreamText);
    m.fourcc = r.U32();
    m.width = r.I32();
    m.height = r.I32();
    m.formatExtra = r.I32();
    const std::uint8_t key = r.U8();
    const std::uint8_t zero = r.U8();
    const std::uint16_t zero2 = r.U16();
    m.time = wire::GetTime(r);
    m.sourceFlag = r.I32();
    m.source = r.Text(kMaxShortText);
    m.data = r.Rest();
    if (!r.Ok() || key > 1 || zero != 0 || zero2 != 0 || m.data.empty()) return std::nullopt;
    m.keyFrame = key == 1;
    return m;
}

Bytes Encode(const AudioPacket& m) {
    wire::Writer w;
    w.Data().reserve(64 + m.data.size());
    PutText(w, m.text, kMaxStreamText);
    w.U8(m.source);
    w.U8(0);
    w.U16(0);
    w.I32(m.camera);
    for (std::int32_t v : m.format)
        w.I32(v);
    wire::PutTime(w, m.time);
    w.Raw(m.data);
    return std::move(w.Data());
}

std::optional<AudioPacket> DecodeAudioPacket(ByteView frame) {
    wire::Reader r(frame);
    AudioPacket m;
    m.text = r.Text(kMaxStreamText);
    m.source = r.U8();
    const std::uint8_t zero = r.U8();
    const std::uint16_t zero2 = r.U16();
    m.camera = r.I32();
    for (std::int32_t& v : m.format)
        v = r.I32();
    m.time = wire::GetTime(r);
    m.data = r.Rest();
    if (!r.Ok() || m.source > 1 || zero != 0 || zero2 != 0 || m.data.empty() || m.data.size() > kMaxAudioBytes)
        return std::nullopt;
    return m;
}

}  // namespace castwire
