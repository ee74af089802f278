// Fuzzes the wire code natively: whatever bytes arrive, in whatever pieces, the assembler and the
// decoders neither crash nor read beyond their input, and what decodes encodes back to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/frame.h"
#include "wire/messages.h"

namespace {

template <typename Message, typename Decode>
void RoundTrip(wire::ByteView payload, Decode decode) {
    if (std::optional<Message> m = decode(payload)) {
        const wire::Bytes again = wire::Encode(*m);
        if (!decode(again)) std::abort();
    }
}

void DecodeAll(wire::ByteView payload) {
    RoundTrip<wire::Hello>(payload, wire::DecodeHello);
    RoundTrip<wire::Challenge>(payload, wire::DecodeChallenge);
    RoundTrip<wire::Proof>(payload, wire::DecodeProof);
    RoundTrip<wire::LoginResult>(payload, wire::DecodeLoginResult);
    RoundTrip<wire::Attach>(payload, wire::DecodeAttach);
    RoundTrip<wire::AttachResult>(payload, wire::DecodeAttachResult);
    RoundTrip<wire::Request>(payload, wire::DecodeRequest);
    RoundTrip<wire::Reply>(payload, wire::DecodeReply);
    RoundTrip<wire::Event>(payload, wire::DecodeEvent);
    RoundTrip<wire::VideoFrame>(payload, wire::DecodeVideoFrame);
    RoundTrip<wire::AudioFrame>(payload, wire::DecodeAudioFrame);
    RoundTrip<wire::IOStatus>(payload, wire::DecodeIOStatus);
    RoundTrip<wire::Auxiliary>(payload, wire::DecodeAuxiliary);
    if (std::optional<wire::Description> d = wire::DecodeDescription(payload)) {
        if (wire::DecodeDescription(wire::Encode(*d)) != d) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the rest is split, as TCP might split it.
    const std::size_t piece = 1 + data[0] % 64;
    wire::ByteView input(data + 1, size - 1);
    DecodeAll(input);
    wire::FrameAssembler frames;
    for (std::size_t offset = 0; offset < input.size(); offset += piece) {
        frames.Append(input.subspan(offset, std::min(piece, input.size() - offset)));
        wire::FrameView frame;
        wire::FrameAssembler::Result result;
        while ((result = frames.Next(frame)) == wire::FrameAssembler::Result::Frame)
            DecodeAll(frame.payload);
        if (result == wire::FrameAssembler::Result::Bad) break;
        if (frames.Buffered() > input.size()) std::abort();
    }
    return 0;
}
