#include "castrelay/wire/datagram.h"

#include <algorithm>
#include <cstring>

namespace castwire {

namespace {

// A frame this far behind the last one delivered of its stream is taken for a restarted sender,
// not for a late repeat.
constexpr std::int32_t kRestartDistance = 1 << 16;
// A frame at most this far ahead of the last one delivered follows it. One further off (frames
// lost for a while, or a datagram that is not the sender's) is delivered but moves the mark only
// once a second frame follows it: a single foreign sequence costs no frame but its own.
constexpr std::int32_t kJumpWindow = 16;

constexpr std::size_t FragmentSize(std::size_t length, std::size_t index) noexcept {
    return index + 1 < FragmentCount(length) ? kFragmentBytes : length - index * kFragmentBytes;
}

bool KnownKind(std::uint8_t kind) noexcept {
    return kind >= static_cast<std::uint8_t>(Kind::Announcement) && kind <= static_cast<std::uint8_t>(Kind::Audio);
}

bool SameFrame(const Header& a, const Header& b) noexcept {
    return a.stream == b.stream && a.kind == b.kind && a.sequence == b.sequence;
}

}  // namespace

std::optional<Header> DecodeHeader(ByteView datagram) noexcept {
    if (datagram.size() < kHeaderBytes || datagram.size() > kMaxDatagramBytes) return std::nullopt;
    wire::Reader r(datagram.first(kHeaderBytes));
    std::array<std::uint8_t, 4> magic;
    r.Raw(magic);
    const std::uint8_t version = r.U8();
    const std::uint8_t kind = r.U8();
    Header h;
    h.index = r.U16();
    h.count = r.U16();
    const std::uint16_t reserved = r.U16();
    h.stream = r.U32();
    h.sequence = r.U32();
    h.length = r.U32();
    if (!r.Finish() || magic != kMagic || version != kVersion || !KnownKind(kind) || reserved != 0 || h.stream == 0 ||
        h.length == 0 || h.length > kMaxFrameBytes || h.count != FragmentCount(h.length) || h.index >= h.count ||
        datagram.size() - kHeaderBytes != FragmentSize(h.length, h.index))
        return std::nullopt;
    h.kind = static_cast<Kind>(kind);
    return h;
}

std::vector<Bytes> Fragment(Kind kind, std::uint32_t stream, std::uint32_t sequence, ByteView frame) {
    std::vector<Bytes> datagrams;
    if (frame.empty() || frame.size() > kMaxFrameBytes || stream == 0) return datagrams;
    const std::size_t count = FragmentCount(frame.size());
    datagrams.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        wire::Writer w;
        w.Data().reserve(kMaxDatagramBytes);
        w.Raw(kMagic);
        w.U8(kVersion);
        w.U8(static_cast<std::uint8_t>(kind));
        w.U16(static_cast<std::uint16_t>(i));
        w.U16(static_cast<std::uint16_t>(count));
        w.U16(0);
        w.U32(stream);
        w.U32(sequence);
        w.U32(static_cast<std::uint32_t>(frame.size()));
        w.Raw(frame.subspan(i * kFragmentBytes, FragmentSize(frame.size(), i)));
        datagrams.push_back(std::move(w.Data()));
    }
    return datagrams;
}

Assembler::Place Assembler::PlaceOf(const Header& h) const noexcept {
    for (const Delivered& d : delivered_) {
        if (d.stream != h.stream || d.kind != h.kind) continue;
        const auto ahead = static_cast<std::int32_t>(h.sequence - d.sequence);
        if (ahead <= 0 && ahead > -kRestartDistance) return Place::Repeat;
        if (ahead > 0 && ahead <= kJumpWindow) return Place::InLine;
        if (!d.jumped) return Place::OutOfLine;
        const auto afterJump = static_cast<std::int32_t>(h.sequence - d.jump);
        if (afterJump == 0) return Place::Repeat;
        return afterJump > 0 && afterJump <= kJumpWindow ? Place::InLine : Place::OutOfLine;
    }
    return Place::InLine;  // the stream's first frame
}

void Assembler::Remember(const Header& h, Place place) {
    auto it = std::find_if(delivered_.begin(), delivered_.end(),
                           [&](const Delivered& d) { return d.stream == h.stream && d.kind == h.kind; });
    Delivered d{h.stream, h.kind, h.sequence};
    if (it != delivered_.end()) {
        if (place == Place::OutOfLine) d = {it->stream, it->kind, it->sequence, true, h.sequence};
        delivered_.erase(it);
    }
    if (delivered_.size() >= limits_.streams && !delivered_.empty()) delivered_.pop_front();
    delivered_.push_back(d);
}

Assembler::~Assembler() {
    Release(pendingBytes_);
}

void Assembler::Release(std::size_t bytes) noexcept {
    pendingBytes_ -= bytes;
    if (shared_) shared_->used -= bytes;
}

bool Assembler::Charge(std::size_t more, std::size_t& keep) {
    const auto fits = [&] {
        return pendingBytes_ + more <= limits_.bytes && (!shared_ || shared_->used.load() + more <= shared_->limit);
    };
    while (!fits()) {
        const std::size_t oldest = keep == 0 ? 1 : 0;
        if (oldest >= pending_.size()) return false;
        GiveUp(oldest);
        if (oldest < keep) --keep;
    }
    pendingBytes_ += more;
    if (shared_) shared_->used += more;
    pending_[keep].charged += more;
    return true;
}

void Assembler::GiveUp(std::size_t at) {
    Release(pending_[at].charged);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(at));
    ++framesLost_;
}

void Assembler::GiveUpOlder(const Header& h) {
    for (std::size_t i = pending_.size(); i-- > 0;) {
        const Header& p = pending_[i].first;
        if (p.stream == h.stream && p.kind == h.kind && static_cast<std::int32_t>(h.sequence - p.sequence) > 0)
            GiveUp(i);
    }
}

Assembler::Result Assembler::Add(ByteView datagram, Frame& out) {
    const std::optional<Header> h = DecodeHeader(datagram);
    if (!h) return Result::Dropped;
    if (PlaceOf(*h) == Place::Repeat) return Result::Dropped;
    const ByteView fragment = datagram.subspan(kHeaderBytes);

    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return SameFrame(p.first, *h); });
    std::size_t at = static_cast<std::size_t>(it - pending_.begin());
    if (it != pending_.end()) {
        if (it->first.length != h->length) {  // contradicts the frame so far: neither can be trusted
            GiveUp(at);
            return Result::Dropped;
        }
        if (it->have[h->index]) return Result::Pending;  // a repeat
        if (pending_[at].bytes.empty()) {                // its second fragment: now it takes its room
            if (!Charge(h->length - pending_[at].charged, at)) {
                GiveUp(at);
                return Result::Dropped;
            }
            Pending& p = pending_[at];
            p.bytes.resize(h->length);
            std::memcpy(p.bytes.data() + std::size_t(p.first.index) * kFragmentBytes, p.early.data(), p.early.size());
            p.early = Bytes();
        }
    } else if (h->count > 1) {
        if (h->length > limits_.bytes || limits_.frames == 0) return Result::Dropped;
        while (!pending_.empty() && pending_.size() >= limits_.frames)
            GiveUp(0);
        Pending p;
        p.first = *h;
        p.early.assign(fragment.begin(), fragment.end());
        p.have.resize(h->count);
        p.have[h->index] = true;
        p.received = 1;
        pending_.push_back(std::move(p));
        at = pending_.size() - 1;
        if (!Charge(fragment.size(), at)) {
            pending_.pop_back();
            return Result::Dropped;
        }
        return Result::Pending;
    }

    if (at == pending_.size()) {  // a frame of one datagram
        whole_.assign(fragment.begin(), fragment.end());
    } else {
        Pending& p = pending_[at];
        std::memcpy(p.bytes.data() + std::size_t(h->index) * kFragmentBytes, fragment.data(), fragment.size());
        p.have[h->index] = true;
        if (++p.received < h->count) return Result::Pending;
        whole_ = std::move(p.bytes);
        Release(p.charged);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const Place place = PlaceOf(*h);
    if (place == Place::InLine) GiveUpOlder(*h);
    Remember(*h, place);
    out = Frame{h->kind, h->stream, h->sequence, whole_};
    return Result::Frame;
}

}  // namespace castwire
