// Fuzzes the stream protocol's wire code natively: whatever bytes arrive, in whatever pieces, the
// frame assembler and every message decoder neither crash nor read beyond their input, and what
// decodes encodes to bytes that decode to the same and encode alike again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/event_log.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace {

// A message that decodes must survive its own encoding unchanged: the encoder writes what the
// decoder took, and the decoder takes what the encoder writes.
template <typename Decode>
void RoundTrip(wire::ByteView payload, Decode decode) {
    if (auto m = decode(payload)) {
        const wire::Bytes once = wire::Encode(*m);
        auto back = decode(once);
        if (!back || wire::Encode(*back) != once) std::abort();
    }
}

template <typename Decode>
void RoundTripEqual(wire::ByteView payload, Decode decode) {
    if (auto m = decode(payload)) {
        if (decode(wire::Encode(*m)) != m) std::abort();
    }
}

void DecodeAll(wire::ByteView payload) {
    RoundTrip(payload, wire::DecodeHello);
    RoundTrip(payload, wire::DecodeChallenge);
    RoundTrip(payload, wire::DecodeProof);
    RoundTrip(payload, wire::DecodeLoginResult);
    RoundTrip(payload, wire::DecodeAttach);
    RoundTrip(payload, wire::DecodeAttachResult);
    RoundTrip(payload, wire::DecodeAudioAttach);
    RoundTrip(payload, wire::DecodeRequest);
    RoundTrip(payload, wire::DecodeReply);
    RoundTrip(payload, wire::DecodeEvent);
    RoundTrip(payload, wire::DecodeVideoFrame);
    RoundTrip(payload, wire::DecodeIOStatus);
    RoundTrip(payload, wire::DecodeConfigReport);
    RoundTripEqual(payload, wire::DecodeDescription);
    RoundTripEqual(payload, wire::DecodeEventLog);
    if (auto a = wire::DecodeAudioFrame(payload)) {
        // The level is the sender's word, passed on as it came; the peak is ours to compute.
        if (wire::PeakLevel(a->samples) > 32768) std::abort();
        const wire::Bytes once = wire::Encode(*a);
        auto back = wire::DecodeAudioFrame(once);
        if (!back || wire::Encode(*back) != once) std::abort();
    }
    if (auto x = wire::DecodeAuxiliary(payload)) {
        // The receiver cuts the data to its code's shape; the shape must agree with itself.
        const wire::AuxiliaryShape shape = wire::AuxiliaryData(x->code);
        if (shape.known && shape.maxBytes != 0 && shape.minBytes > shape.maxBytes) std::abort();
        const wire::Bytes once = wire::Encode(*x);
        auto back = wire::DecodeAuxiliary(once);
        if (!back || wire::Encode(*back) != once) std::abort();
    }
}

}  // namespace

// The first byte chooses how the rest is split, as TCP might split it, and whether it is received
// into the assembler's own space or appended; the rest is taken both as one payload and as a stream
// of frames.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const bool intoSpace = (data[0] & 0x40) != 0;
    wire::ByteView input(data + 1, size - 1);
    DecodeAll(input);
    wire::FrameAssembler frames;
    std::size_t taken = 0;
    for (std::size_t offset = 0; offset < input.size(); offset += piece) {
        const wire::ByteView part = input.subspan(offset, std::min(piece, input.size() - offset));
        if (intoSpace) {
            std::span<std::uint8_t> room = frames.Space(part.size());
            if (room.size() < part.size()) std::abort();
            std::copy(part.begin(), part.end(), room.begin());
            frames.Commit(part.size());
        } else {
            frames.Append(part);
        }
        wire::FrameView frame;
        wire::FrameAssembler::Result result;
        while ((result = frames.Next(frame)) == wire::FrameAssembler::Result::Frame) {
            if (frame.payload.size() > wire::MaxPayload(static_cast<std::uint16_t>(frame.kind))) std::abort();
            taken += wire::kHeaderBytes + frame.payload.size();
            DecodeAll(frame.payload);
        }
        if (result == wire::FrameAssembler::Result::Bad) {
            if (frames.Next(frame) != wire::FrameAssembler::Result::Bad) std::abort();
            break;
        }
        // What is held is exactly what was received and not yet taken.
        if (taken + frames.Buffered() != offset + part.size()) std::abort();
    }
    return 0;
}
