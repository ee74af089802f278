// The wire code: frames survive the trip through datagrams, and hostile sequences of datagrams cost
// at most their own frame, in bounded memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "castrelay/wire/datagram.h"
#include "castrelay/wire/media.h"

namespace {

using castwire::Assembler;
using castwire::Bytes;
using castwire::Kind;

// Checks that frames cut into datagrams come back whole, and that bad datagrams are shed without
// harm to their neighbours. Content makes predictable bytes, Datagrams cuts them up with
// castwire::Fragment, and Feed pushes the pieces through an Assembler and collects the frames that
// complete. A table of cases covers order and damage; further tests cover the memory limits, a
// budget shared by several assemblers, what Fragment refuses, and the encoding of announcements,
// video and audio.
constexpr std::uint32_t kStream = 0x1234;

// A frame's bytes, different for each sequence and size.
Bytes Content(std::uint32_t sequence, std::size_t size) {
    // The bytes depend on position and sequence, not on size. i * 31 alone repeats every 256
    // bytes; i / 251 shifts the later ones, so for sequence 1 byte 0 is 7 but byte 256 is 8, and
    // misplaced data shows.
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(i * 31 + sequence * 7 + i / 251);
    return b;
}

std::vector<Bytes> Datagrams(std::uint32_t sequence, std::size_t size, std::uint32_t stream = kStream,
                             Kind kind = Kind::Video) {
    return castwire::Fragment(kind, stream, sequence, Content(sequence, size));
}

struct Delivered {
    std::uint32_t stream;
    std::uint32_t sequence;
    Bytes bytes;
};

// Pending and Dropped are both passed over, so a test sees which frames completed and in what
// order. The bytes are copied to outlive the loop's Frame.
std::vector<Delivered> Feed(Assembler& a, const std::vector<Bytes>& datagrams) {
    std::vector<Delivered> out;
    for (const Bytes& d : datagrams) {
        Assembler::Frame f;
        if (a.Add(d, f) == Assembler::Result::Frame)
            out.push_back({f.stream, f.sequence, Bytes(f.bytes.begin(), f.bytes.end())});
    }
    return out;
}

void Append(std::vector<Bytes>& to, const std::vector<Bytes>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// delivered and sizes run in parallel: the test checks the count against delivered and then
// indexes both, so a new case needs a size for each sequence. The datagrams come from a function,
// built when the case runs.
struct Case {
    const char* name;
    std::function<std::vector<Bytes>()> datagrams;
    std::vector<std::uint32_t> delivered;  // sequences, in order, of stream kStream unless said
    std::vector<std::size_t> sizes;        // each delivered frame's size (its bytes are Content's)
};

const std::vector<Case> kCases = {
    {"in order",
     [] {
         std::vector<Bytes> d;
         Append(d, Datagrams(1, 1));
         Append(d, Datagrams(2, 1400));
         Append(d, Datagrams(3, 1401));
         Append(d, Datagrams(4, 100000));
         return d;
     },
     {1, 2, 3, 4},
     {1, 1400, 1401, 100000}},
    {"fragments reversed",
     [] {
         std::vector<Bytes> d = Datagrams(1, 9000);
         std::reverse(d.begin(), d.end());
         return d;
     },
     {1},
     {9000}},
    {"every datagram twice, and the whole frame again",
     [] {
         std::vector<Bytes> d;
         // A repeated fragment must not count as progress towards completion, and the whole frame
         // sent again after its delivery must not be delivered twice.
         for (const Bytes& b : Datagrams(1, 5000))
             d.insert(d.end(), {b, b});
         Append(d, Datagrams(1, 5000));
         return d;
     },
     {1},
     {5000}},
    {"a lost fragment costs its frame only",
     [] {
         std::vector<Bytes> d = Datagrams(1, 5000);
         d.erase(d.begin() + 1);
         Append(d, Datagrams(2, 5000));
         return d;
     },
     {2},
     {5000}},
    {"frames interleaved, the later one complete first",
     [] {
         std::vector<Bytes> one = Datagrams(1, 3000), two = Datagrams(2, 3000), d;
         d = {one[0], two[0], two[1], one[1], two[2], one[2]};
         return d;
     },
     {2},
     {3000}},  // 1 is behind a delivered frame by then
    {"an older frame after a newer one",
     [] {
         std::vector<Bytes> d = Datagrams(5, 10);
         Append(d, Datagrams(4, 10));
         Append(d, Datagrams(6, 10));
         return d;
     },
     {5, 6},
     {10, 10}},
    {"a truncated datagram, and one with a byte too many",
     [] {
         std::vector<Bytes> d = Datagrams(1, 3000);
         // Frame 1 has its middle fragment one byte short, frame 2 its last one byte long. Neither
         // may be padded or trimmed into a delivery.
         d[1].pop_back();
         std::vector<Bytes> e = Datagrams(2, 3000);
         e[2].push_back(0);
         Append(d, e);
         Append(d, Datagrams(3, 3000));
         return d;
     },
     {3},
     {3000}},
    {"foreign datagrams",
     [] {
         std::vector<Bytes> d;
         // Each is a good datagram of sequence 1 with one header field spoilt. The intact sequence
         // 1 at the end must still arrive, so a refused datagram may not mark its sequence as
         // used.
         Bytes magic = Datagrams(1, 10)[0];
         magic[0] = 'X';
         Bytes version = Datagrams(1, 10)[0];
         version[4] = 2;
         Bytes kind = Datagrams(1, 10)[0];
         kind[5] = 9;
         Bytes reserved = Datagrams(1, 10)[0];
         reserved[10] = 1;
         Bytes empty, shortHeader(castwire::kHeaderBytes - 1, 0), noStream = Datagrams(1, 10)[0];
         noStream[12] = noStream[13] = noStream[14] = noStream[15] = 0;
         d = {magic, version, kind, reserved, empty, shortHeader, noStream, Bytes(65000, 'O')};
         Append(d, Datagrams(1, 10));
         return d;
     },
     {1},
     {10}},
    {"a count that does not match the length",
     [] {
         std::vector<Bytes> d = Datagrams(1, 3000);
         // All fragments carry the same wrong count and so agree with one another. The length
         // gives them away: 3000 bytes make three datagrams, not 255 or more.
         for (Bytes& b : d)
             b[8] = 0xFF;  // count 0x..FF
         Append(d, Datagrams(2, 3000));
         return d;
     },
     {2},
     {3000}},
    {"one foreign sequence far ahead costs no other frame",
     [] {
         std::vector<Bytes> d = Datagrams(1, 3000);
         Append(d, Datagrams(60001, 10));  // the stream's id, a bogus sequence
         // 60001 is itself delivered, yet 2 to 5 must still pass: one sequence far ahead is not
         // enough to move the stream's position.
         for (std::uint32_t s = 2; s <= 5; ++s)
             Append(d, Datagrams(s, 3000));
         return d;
     },
     {1, 60001, 2, 3, 4, 5},
     {3000, 10, 3000, 3000, 3000, 3000}},
    {"a real jump after a long loss is followed once a second frame confirms it",
     [] {
         std::vector<Bytes> d = Datagrams(1, 10);
         // 500 is delivered but leaves the position in doubt until 501 confirms it. From then on 3
         // counts as old and is dropped, while 502 goes through.
         for (std::uint32_t s : {500u, 501u, 3u, 502u})
             Append(d, Datagrams(s, 10));
         return d;
     },
     {1, 500, 501, 502},
     {10, 10, 10, 10}},
    {"a fragment that contradicts its frame's length",
     [] {
         std::vector<Bytes> d = Datagrams(1, 3000);
         // Content gives both frames the same leading bytes, so it is the declared length that
         // contradicts, not the data.
         d[1] = Datagrams(1, 2900)[1];   // same stream and sequence, another length
         Append(d, Datagrams(1, 3000));  // the sender's repeat of the frame is put together afresh
         Append(d, Datagrams(2, 3000));
         return d;
     },
     {1, 2},
     {3000, 3000}},
};

TEST(CastAssembler, HostileSequencesCostAtMostTheirFrame) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case: they share a stream and start at low sequences, which an assembler
        // already used could take for old ones.
        Assembler a;
        const std::vector<Delivered> got = Feed(a, c.datagrams());
        ASSERT_EQ(got.size(), c.delivered.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].sequence, c.delivered[i]);
            EXPECT_EQ(got[i].bytes, Content(c.delivered[i], c.sizes[i]));
        }
    }
}

TEST(CastAssembler, StreamsAndKindsAreAssembledApart) {
    Assembler a;
    std::vector<Bytes> one = Datagrams(1, 3000, 1), two = Datagrams(1, 3000, 2),
                       audio = Datagrams(1, 3000, 1, Kind::Audio);
    // All three frames have sequence 1 and equal bytes, so a mix-up shows in count and order. The
    // audio completes at the seventh datagram, stream 2 at the eighth, and stream 1's video at the
    // ninth, which the earlier audio must not make look old.
    const std::vector<Delivered> got =
        Feed(a, {one[0], two[0], audio[0], one[1], two[1], audio[1], audio[2], two[2], one[2]});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].stream, 1u);
    EXPECT_EQ(got[1].stream, 2u);
    EXPECT_EQ(got[2].stream, 1u);
    for (const Delivered& d : got)
        EXPECT_EQ(d.bytes, Content(1, 3000));
}

TEST(CastAssembler, FramesThatNeverCompleteStayWithinTheLimits) {
    const Assembler::Limits limits{4, 1024 * 1024, 8};
    Assembler a(limits);
    // First fragments of frames as large as they come, and of frames that fit, of many streams.
    const Bytes huge = castwire::Fragment(Kind::Video, 1, 1, Bytes(castwire::kMaxFrameBytes, 1))[0];
    const Bytes large = castwire::Fragment(Kind::Video, 1, 1, Bytes(300000, 2))[0];
    // Rewrites the stream in bytes 12 to 15 and the sequence in 16 to 19, lowest byte first:
    // sequence 200 becomes C8 00 00 00. It changes its own copy.
    const auto retag = [](Bytes d, std::uint32_t stream, std::uint32_t sequence) {
        for (int i = 0; i < 4; ++i) {
            d[12 + i] = static_cast<std::uint8_t>(stream >> (8 * i));
            d[16 + i] = static_cast<std::uint8_t>(sequence >> (8 * i));
        }
        return d;
    };
    // Thirteen streams take turns, and no frame gets a second fragment. The huge frame must be
    // refused at once; the large one is accepted each time, which with at most four kept means
    // older partial frames must give way.
    for (std::uint32_t i = 1; i <= 200; ++i) {
        Assembler::Frame f;
        EXPECT_EQ(a.Add(retag(huge, i % 13 + 1, i), f), Assembler::Result::Dropped);
        EXPECT_EQ(a.Add(retag(large, i % 13 + 1, i), f), Assembler::Result::Pending);
        EXPECT_LE(a.FramesInAssembly(), limits.frames);
        EXPECT_LE(a.BytesInAssembly(), limits.bytes);
    }
    EXPECT_GT(a.FramesLost(), 0u);
    // And a frame that fits still gets through.
    const std::vector<Delivered> got = Feed(a, Datagrams(1, 200000, 99));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, Content(1, 200000));
    EXPECT_LE(a.FramesInAssembly(), limits.frames);
}

// A reception's joins share one budget; a frame takes its room only once a second fragment has come.
TEST(CastAssembler, ManyJoinsOfPartialFramesStayWithinTheirSharedBudget) {
    // Declared before the joins because they hold a pointer to it and return their bytes when
    // destroyed. The inner scope makes that happen before the last check.
    Assembler::Budget budget(16 * 1024 * 1024);
    {
        std::vector<std::unique_ptr<Assembler>> joins;
        for (int i = 0; i < 32; ++i)
            joins.push_back(std::make_unique<Assembler>(Assembler::Limits{}, &budget));
        const std::size_t big = castwire::kMaxFrameBytes;
        for (std::uint32_t sequence = 1; sequence <= 4; ++sequence)
            for (std::uint32_t j = 0; j < joins.size(); ++j) {
                const std::vector<Bytes> d = Datagrams(sequence, big, j + 1);
                Assembler::Frame f;
                // The result is not checked, since whether a join finds room depends on what the
                // others hold. The second fragment is the one that asks for the whole frame's
                // room, so the budget is checked after each.
                joins[j]->Add(d[0], f);
                EXPECT_LE(budget.used.load(), budget.limit);
                joins[j]->Add(d[1], f);
                EXPECT_LE(budget.used.load(), budget.limit);
            }
        std::size_t held = 0;
        for (const auto& a : joins)
            held += a->BytesInAssembly();
        EXPECT_EQ(held, budget.used.load());

        // First fragments alone, as many as the joins keep, take a fragment's bytes each.
        Assembler::Budget small(64 * 1024);
        Assembler lone(Assembler::Limits{}, &small);
        // Charged by declared length, these frames would go far past the eight fragments' bytes
        // allowed below. The default Limits must permit eight frames.
        for (std::uint32_t sequence = 1; sequence <= 8; ++sequence) {
            Assembler::Frame f;
            EXPECT_EQ(lone.Add(Datagrams(sequence, big, 77)[0], f), Assembler::Result::Pending);
        }
        EXPECT_EQ(lone.FramesInAssembly(), 8u);
        EXPECT_LE(small.used.load(), 8 * castwire::kFragmentBytes);

        // A join that leaves gives its room back to the others, whose frames then get through.
        joins.front() = std::make_unique<Assembler>(Assembler::Limits{}, &budget);
        // The assignment above has destroyed the old assembler and freed its share before this
        // frame asks for room. The new one has no history, so it can start at sequence 9.
        const std::vector<Delivered> got = Feed(*joins.front(), Datagrams(9, 100000, 1));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes, Content(9, 100000));
    }
    EXPECT_EQ(budget.used.load(), 0u);  // every join gone, every byte returned
}

// A refusal is an empty vector, here for no bytes, stream 0 and one byte over the limit. The limit
// itself is allowed and fills exactly kMaxFragments datagrams.
TEST(CastAssembler, NothingIsSplitThatCannotBeSent) {
    EXPECT_TRUE(castwire::Fragment(Kind::Video, kStream, 1, {}).empty());
    EXPECT_TRUE(castwire::Fragment(Kind::Video, 0, 1, Content(1, 10)).empty());
    EXPECT_TRUE(castwire::Fragment(Kind::Video, kStream, 1, Bytes(castwire::kMaxFrameBytes + 1)).empty());
    const std::vector<Bytes> most = castwire::Fragment(Kind::Video, kStream, 1, Bytes(castwire::kMaxFrameBytes));
    EXPECT_EQ(most.size(), castwire::kMaxFragments);
    for (const Bytes& d : most)
        EXPECT_LE(d.size(), castwire::kMaxDatagramBytes);
}

TEST(CastMedia, FramesDecodeToWhatWasEncodedAndNothingElse) {
    castwire::Announcement a;
    a.text = "47204720583658369144";
    a.time = {2024, 5, 3, 17, 10, 20, 30, 400};
    a.mediaGroup = "224.1.1.2";
    a.mediaPort = 1234;
    a.channels = {{"front", "door", 320, 240, 0x34504D4B}, {"back", "", 640, 480, 0x47504A4D}};
    const Bytes encoded = castwire::Encode(a);
    EXPECT_EQ(castwire::DecodeAnnouncement(encoded), a);
    // Each proper prefix, from no bytes to one short, must be refused, and so must one byte extra:
    // the decoder has to use up its input exactly.
    for (std::size_t cut = 0; cut < encoded.size(); ++cut)
        EXPECT_FALSE(castwire::DecodeAnnouncement(castwire::ByteView(encoded).first(cut)));
    Bytes longer = encoded;
    longer.push_back(0);
    EXPECT_FALSE(castwire::DecodeAnnouncement(longer));
    a.channels.resize(castwire::kMaxChannels + 1);
    EXPECT_EQ(castwire::DecodeAnnouncement(castwire::Encode(a))->channels.size(), castwire::kMaxChannels);

    const Bytes data = Content(3, 777);
    castwire::VideoFrame v;
    v.text = "cam";
    v.fourcc = 0x47504A4D;
    v.width = 640;
    v.height = 480;
    v.formatExtra = -5;
    v.keyFrame = true;
    v.sourceFlag = 1;
    v.source = "source";
    v.data = data;
    const Bytes video = castwire::Encode(v);
    const std::optional<castwire::VideoFrame> back = castwire::DecodeVideoFrame(video);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "cam");
    EXPECT_EQ(back->source, "source");
    EXPECT_EQ(back->formatExtra, -5);
    EXPECT_TRUE(back->keyFrame);
    EXPECT_EQ(Bytes(back->data.begin(), back->data.end()), data);
    v.data = {};
    EXPECT_FALSE(castwire::DecodeVideoFrame(castwire::Encode(v)));  // a frame without picture

    castwire::AudioPacket p;
    p.text = "cam";
    p.source = 1;
    p.format[1] = 14;
    p.format[2] = 9;
    p.data = data;
    const Bytes audio = castwire::Encode(p);
    const std::optional<castwire::AudioPacket> sound = castwire::DecodeAudioPacket(audio);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format[2], 9);
    EXPECT_EQ(Bytes(sound->data.begin(), sound->data.end()), data);
    // Source 1 passed above; 2 is outside what the decoder accepts, though the rest of the packet
    // is unchanged.
    p.source = 2;
    EXPECT_FALSE(castwire::DecodeAudioPacket(castwire::Encode(p)));
}

}  // namespace
