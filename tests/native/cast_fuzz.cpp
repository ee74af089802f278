// Fuzzes the multicast wire code natively: whatever datagrams arrive, the header decoder, the
// assembler and the frame decoders neither crash nor read beyond their input, memory in assembly
// stays within its limits (an assembler's own and the budget two of them share), and what decodes
// encodes back to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "castrelay/wire/datagram.h"
#include "castrelay/wire/media.h"

namespace {

void DecodeFrame(castwire::ByteView frame) {
    if (auto a = castwire::DecodeAnnouncement(frame)) {
        if (castwire::DecodeAnnouncement(castwire::Encode(*a)) != a) std::abort();
    }
    if (auto v = castwire::DecodeVideoFrame(frame)) {
        const castwire::Bytes again = castwire::Encode(*v);
        auto back = castwire::DecodeVideoFrame(again);
        if (!back || castwire::Encode(*back) != again) std::abort();
    }
    if (auto p = castwire::DecodeAudioPacket(frame)) {
        const castwire::Bytes again = castwire::Encode(*p);
        auto back = castwire::DecodeAudioPacket(again);
        if (!back || castwire::Encode(*back) != again) std::abort();
    }
}

void CheckHeader(castwire::ByteView datagram) {
    if (auto h = castwire::DecodeHeader(datagram)) {
        if (h->stream == 0 || h->length == 0 || h->length > castwire::kMaxFrameBytes || h->index >= h->count ||
            h->count != castwire::FragmentCount(h->length))
            std::abort();
    }
}

}  // namespace

// The input is a sequence of datagrams, each a u16 length and its bytes; the length's top bit sends
// the datagram to the second of two assemblers that share a budget. A datagram whose first byte
// is 0xFF is a real fragment header followed by fuzzed fragment bytes, so that assembly is reached
// often.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const castwire::Assembler::Limits limits{4, 256 * 1024, 4};
    castwire::Assembler::Budget budget(384 * 1024);
    {
        castwire::Assembler first(limits, &budget), second(limits, &budget);
        std::size_t offset = 0;
        while (offset + 2 <= size) {
            const std::size_t word = data[offset] | (data[offset + 1] << 8);
            castwire::Assembler& assembler = (word & 0x8000) != 0 ? second : first;
            const std::size_t n = std::min<std::size_t>(word & 0x7FFF, size - offset - 2);
            castwire::ByteView datagram(data + offset + 2, n);
            offset += 2 + n;
            DecodeFrame(datagram);
            castwire::Bytes made;
            if (n >= 8 && datagram[0] == 0xFF) {
                // stream, sequence and a length of up to 16 fragments from the fuzz bytes
                const std::uint32_t stream = 1 + datagram[1] % 3, sequence = datagram[2] % 5;
                const std::size_t length = 1 + ((datagram[3] | (datagram[4] << 8)) % (16 * castwire::kFragmentBytes));
                const std::size_t index = datagram[5] % castwire::FragmentCount(length);
                const castwire::Kind kind = static_cast<castwire::Kind>(1 + datagram[6] % 3);
                std::vector<castwire::Bytes> all =
                    castwire::Fragment(kind, stream, sequence, castwire::Bytes(length, datagram[7]));
                made = all[index];
                datagram = made;
            }
            CheckHeader(datagram);
            castwire::Assembler::Frame frame;
            if (assembler.Add(datagram, frame) == castwire::Assembler::Result::Frame) DecodeFrame(frame.bytes);
            if (assembler.FramesInAssembly() > limits.frames || assembler.BytesInAssembly() > limits.bytes)
                std::abort();
            if (budget.used != first.BytesInAssembly() + second.BytesInAssembly() || budget.used > budget.limit)
                std::abort();
        }
    }
    if (budget.used != 0) std::abort();
    return 0;
}
