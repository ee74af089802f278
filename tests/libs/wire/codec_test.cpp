/*
 * Encodes wire messages and decodes them again, then damages the encoded bytes to see the decoders
 * refuse them, and finally drives FrameAssembler with split, malformed and random streams. Encode
 * gives a payload alone; Frame and EncodeFrame add the eight-byte header that FrameAssembler reads
 * and strips. The decoders report a refusal as an empty optional, so results are asserted before
 * they are dereferenced. SampleDescription serves the message tests and, through SampleFrames, the
 * stream test. The random generators have fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "wire/frame.h"
#include "wire/messages.h"

namespace {

using namespace wire;

// Gives lists of unequal lengths and few default values, so that a decoder which drops a count or
// reads fields in another order is unlikely to produce an equal description. A field added to the
// message should get a non-default value here, or the round trip says little about it.
Description SampleDescription() {
    Description d;
    d.serverWord = 7;
    d.serverType = 62;
    d.version = 8300;
    d.hardwareAddress = {1, 2, 3, 4, 5, 6};
    Camera c;
    c.name = "Front door";
    c.guestLimit = 30;
    c.audio = c.ptz = c.codecChoice = true;
    c.imageProcessing = 3;
    c.flags = 8;
    // Codec 15 has two picture sizes and codec 16 has one, so each inner list must carry its own
    // count.
    c.codecs = {{15, {{320, 240}, {720, 480}}}, {16, {{640, 480}}}};
    c.audioCodecs = {{1, {8000, 16000}}};
    c.presets = {"Home", "Gate"};
    d.cameras = {c, c};
    // Both cameras start as copies of one; the changes to the second make their order matter.
    d.cameras[1].name = "Yard";
    d.cameras[1].valid = false;
    d.subCameras = {c};
    d.modules = {{{"In 1", "In 2"}, {"Out 1"}}};
    d.inputDevice = true;
    return d;
}

TEST(WireMessages, RoundTrip) {
    const Description d = SampleDescription();
    EXPECT_EQ(DecodeDescription(Encode(d)), d);

    Request request;
    request.sequence = 9;
    request.op = Op::Command;
    // The negative camera here and the -1 in the arguments must come back with their sign, not as
    // large unsigned numbers.
    request.camera = -2;
    request.args = {140, 7, 0, 0, 0, -1};
    request.data = {1, 2, 3};
    const std::optional<Request> r = DecodeRequest(Encode(request));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sequence, 9u);
    EXPECT_EQ(r->camera, -2);
    EXPECT_EQ(r->args, request.args);
    EXPECT_EQ(r->data, request.data);

    VideoFrame frame;
    frame.camera = 3;
    frame.codec = 15;
    frame.width = 720;
    frame.height = 480;
    // All eight values differ, so two time fields swapped between encoder and decoder would show.
    frame.time = {2024, 5, 3, 17, 12, 30, 45, 999};
    frame.sequence = 77;
    frame.data = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::optional<VideoFrame> f = DecodeVideoFrame(Encode(frame));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->time, frame.time);
    EXPECT_EQ(f->data, frame.data);
    EXPECT_EQ(f->width, 720);

    LoginResult login;
    login.outcome = LoginOutcome::TooManyUsers;
    login.maxUsers = 4;
    login.userCount = 4;
    const std::optional<LoginResult> l = DecodeLoginResult(Encode(login));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->outcome, LoginOutcome::TooManyUsers);
    EXPECT_EQ(l->maxUsers, 4);
}

// Every proper prefix of a message, and the message with a byte more, is refused.
TEST(WireMessages, ShortAndLongPayloadsAreRefused) {
    const Bytes description = Encode(SampleDescription());
    // Starting at 0 puts the empty payload among the refused ones, and the streamed n names the
    // length that was accepted by mistake.
    for (std::size_t n = 0; n < description.size(); ++n)
        EXPECT_FALSE(DecodeDescription(ByteView(description.data(), n))) << n;
    Bytes longer = description;
    longer.push_back(0);
    EXPECT_FALSE(DecodeDescription(longer));

    Hello hello;
    hello.user = "admin";
    const Bytes h = Encode(hello);
    for (std::size_t n = 0; n < h.size(); ++n)
        EXPECT_FALSE(DecodeHello(ByteView(h.data(), n))) << n;
}

TEST(WireMessages, CountsAndSizesBeyondTheLimitsAreRefused) {
    Description d;
    // This relies on Encode writing an oversized list as it stands: the refusal must come from the
    // decoder, which cannot assume that its peer kept to the limits.
    d.cameras.resize(kMaxCameras + 1);
    EXPECT_FALSE(DecodeDescription(Encode(d)));

    // Going back to one camera removes the previous violation, so only the codec count can cause
    // the next refusal.
    d.cameras.resize(1);
    d.cameras[0].codecs.resize(kMaxCodecs + 1);
    EXPECT_FALSE(DecodeDescription(Encode(d)));

    // One codec is within the limit again, which leaves the name, one byte too long, as the only
    // fault.
    d.cameras[0].codecs.resize(1);
    d.cameras[0].name = std::string(kMaxNameBytes + 1, 'x');
    EXPECT_FALSE(DecodeDescription(Encode(d)));

    Hello hello;
    hello.user = std::string(kMaxUserBytes + 1, 'u');
    EXPECT_FALSE(DecodeHello(Encode(hello)));

    VideoFrame frame;
    frame.width = kMaxPictureSide + 1;
    frame.height = 10;
    frame.data = {1};
    EXPECT_FALSE(DecodeVideoFrame(Encode(frame)));

    // A block length that points far beyond the payload.
    Bytes reply = Encode(Reply{});
    // Offset 8 is where the reply's block length starts. The four bytes are little-endian and make
    // 0x7FFFFFFF, or 2147483647, while the payload ends right there, so the length has to be
    // compared with the bytes left before anything is allocated or copied.
    reply[8] = 0xFF;
    reply[9] = 0xFF;
    reply[10] = 0xFF;
    reply[11] = 0x7F;
    EXPECT_FALSE(DecodeReply(reply));
}

TEST(WireMessages, AudioAttachAndPacketsOfWholeSamples) {
    AudioAttach attach;
    attach.token[0] = 0x5A;
    attach.camera = 2;
    attach.direction = AudioDirection::Talk;
    const std::optional<AudioAttach> a = DecodeAudioAttach(Encode(attach));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->token, attach.token);
    EXPECT_EQ(a->camera, 2);
    EXPECT_EQ(a->direction, AudioDirection::Talk);
    Bytes unknownDirection = Encode(attach);
    // Offset 20 holds the encoded direction; the index must move if a field before it changes
    // size.
    unknownDirection[20] = 2;
    EXPECT_FALSE(DecodeAudioAttach(unknownDirection));
    EXPECT_FALSE(DecodeAttach(Encode(attach)));  // the data port's Attach is the token alone

    AudioFrame audio;
    audio.codec = kAudioCodecPcm;
    audio.samples = {0x00, 0x80, 0xFF, 0x7F};  // -32768, 32767
    // The samples are little-endian 16-bit values: 00 80 is -32768 and FF 7F is 32767. The peak is
    // the larger magnitude, 32768, which a signed 16-bit result could not hold.
    EXPECT_EQ(PeakLevel(audio.samples), 32768);
    ASSERT_TRUE(DecodeAudioFrame(Encode(audio)));
    EXPECT_EQ(DecodeAudioFrame(Encode(audio))->samples, audio.samples);
    // Each row breaks one rule. Three bytes are one and a half samples, while the limit plus 2 is
    // still a whole number of samples, so that row tests the size and not the parity. Codec 7
    // comes with four acceptable bytes, which leaves the codec as its only fault.
    struct Case {
        const char* what;
        std::uint16_t codec;
        std::size_t bytes;
    };
    for (const Case& c :
         {Case{"no samples", kAudioCodecPcm, 0}, Case{"half a sample", kAudioCodecPcm, 3},
          Case{"more than a second", kAudioCodecPcm, kMaxAudioSampleBytes + 2}, Case{"another codec", 7, 4}}) {
        // One frame is reused for all rows, so both fields are set anew each time.
        audio.codec = c.codec;
        audio.samples.assign(c.bytes, 0);
        EXPECT_FALSE(DecodeAudioFrame(Encode(audio))) << c.what;
    }
}

// The stream test expects the frames in exactly this order. The keep-alive has no payload, and the
// video's 100000 bytes exceed the largest piece that test appends, 70000, so the video is always
// put together from several pieces.
std::vector<Bytes> SampleFrames() {
    VideoFrame video;
    video.width = video.height = 16;
    video.data.assign(100000, 0xAB);  // spans many receives
    return {Frame(SampleDescription()), EncodeFrame(Kind::KeepAlive, {}), Frame(video), Frame(Event{})};
}

TEST(WireMessages, NoticesRoundTripAndTheirEnvelopesAreStrict) {
    IOStatus status;
    status.type = 16;
    status.time = {2026, 12, 2, 29, 23, 59, 58, 7};
    status.payload = {1, 0, 2, 0};
    const std::optional<IOStatus> s = DecodeIOStatus(Encode(status));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type, 16);
    EXPECT_EQ(s->time, status.time);
    EXPECT_EQ(s->payload, status.payload);

    Auxiliary aux;
    aux.code = 114;
    aux.camera = 3;
    aux.value = -2;
    aux.time = status.time;
    aux.data = {'$', 'G'};
    const std::optional<Auxiliary> a = DecodeAuxiliary(Encode(aux));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 114);
    EXPECT_EQ(a->camera, 3);
    EXPECT_EQ(a->value, -2);
    EXPECT_EQ(a->data, aux.data);

    // The envelope is checked like any payload: short, long, or a block beyond its bound.
    const Bytes s1 = Encode(status), a1 = Encode(aux);
    for (std::size_t n = 0; n < s1.size(); ++n)
        EXPECT_FALSE(DecodeIOStatus(ByteView(s1.data(), n))) << n;
    for (std::size_t n = 0; n < a1.size(); ++n)
        EXPECT_FALSE(DecodeAuxiliary(ByteView(a1.data(), n))) << n;
    Bytes longer = Encode(status);
    longer.push_back(0);
    EXPECT_FALSE(DecodeIOStatus(longer));
    // One byte over the bound is still encoded; the decoder has to refuse it.
    status.payload.assign(kMaxIOStatusBytes + 1, 0);
    EXPECT_FALSE(DecodeIOStatus(Encode(status)));
    aux.data.assign(kMaxAuxiliaryBytes + 1, 0);
    EXPECT_FALSE(DecodeAuxiliary(Encode(aux)));
    aux.data.assign(kMaxAuxiliaryBytes, 0);
    // The envelope's own fields come on top of the data, so the frame limit for this kind must
    // exceed the data bound. Otherwise the largest permitted data could be encoded but would not
    // fit in a frame.
    EXPECT_LE(Encode(aux).size(), MaxPayload(static_cast<std::uint16_t>(Kind::Auxiliary)));

    ConfigReport config;
    config.kind = 1;
    config.payload.assign(20, 0);
    // A single nonzero byte among zeros shows that the content returns at its own place, not
    // merely with the right length.
    config.payload[16] = 7;
    const std::optional<ConfigReport> c = DecodeConfigReport(Encode(config));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, 1);
    EXPECT_EQ(c->payload, config.payload);
    const Bytes c1 = Encode(config);
    for (std::size_t n = 0; n < c1.size(); ++n)
        EXPECT_FALSE(DecodeConfigReport(ByteView(c1.data(), n))) << n;
    config.payload.assign(kMaxConfigReportBytes + 1, 0);
    EXPECT_FALSE(DecodeConfigReport(Encode(config)));
    // At exactly the bound the encoded report must still fit the limit of its frame kind, as with
    // the auxiliary data above.
    config.payload.assign(kMaxConfigReportBytes, 0);
    EXPECT_LE(Encode(config).size(), MaxPayload(static_cast<std::uint16_t>(Kind::ConfigReport)));
}

TEST(WireMessages, EachAuxiliaryCodeHasItsTable) {
    // Equal bounds mean a fixed size: code 124 takes exactly 8 bytes. Codes 131 and 132 take none
    // and are still known, so a zero maximum must not be read as an unknown code.
    struct Case {
        std::uint16_t code;
        std::size_t minBytes, maxBytes;
    };
    for (const Case& c :
         {Case{114, 1, 256}, Case{122, 1, 256}, Case{121, 1, 2060}, Case{126, 1, 2060}, Case{124, 8, 8},
          Case{127, 1, 65536}, Case{130, 144, 144}, Case{131, 0, 0}, Case{132, 0, 0}, Case{133, 20, 20}}) {
        const AuxiliaryShape shape = AuxiliaryData(c.code);
        EXPECT_TRUE(shape.known) << c.code;
        EXPECT_EQ(shape.minBytes, c.minBytes) << c.code;
        EXPECT_EQ(shape.maxBytes, c.maxBytes) << c.code;
        // The general data bound has to cover the largest table, or the decoder would refuse data
        // that the table permits.
        EXPECT_LE(shape.maxBytes, kMaxAuxiliaryBytes);
    }
    // These codes lie just below, between and just above the known ones, with both ends of the
    // 16-bit range added.
    for (std::uint16_t none : {0, 113, 123, 125, 134, 65535})
        EXPECT_FALSE(AuxiliaryData(none).known) << none;
}

TEST(FrameAssembler, TakesFramesHoweverTheyAreSplit) {
    Bytes stream;
    for (const Bytes& f : SampleFrames())
        stream.insert(stream.end(), f.begin(), f.end());
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        // A new assembler for each round keeps leftovers of one split from hiding a fault in the
        // next.
        FrameAssembler frames;
        std::vector<Kind> kinds;
        std::size_t offset = 0;
        while (offset < stream.size()) {
            // Byte by byte in the first round, then pieces of any size.
            const std::size_t n = round == 0 ? 1 : std::min<std::size_t>(1 + random() % 70000, stream.size() - offset);
            frames.Append(ByteView(stream.data() + offset, n));
            offset += n;
            FrameView frame;
            // One piece may complete several frames, since the keep-alive is only a header, so
            // Next is called until it has no more to give. A single call per piece would leave
            // frames waiting in the buffer.
            while (frames.Next(frame) == FrameAssembler::Result::Frame) {
                kinds.push_back(frame.kind);
                if (frame.kind == Kind::Description) {
                    EXPECT_EQ(DecodeDescription(frame.payload), SampleDescription());
                }
                if (frame.kind == Kind::VideoFrame) {
                    const std::optional<VideoFrame> video = DecodeVideoFrame(frame.payload);
                    ASSERT_TRUE(video);
                    EXPECT_EQ(video->data.size(), 100000u);
                }
            }
        }
        EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Description, Kind::KeepAlive, Kind::VideoFrame, Kind::Event}));
        // Nothing may remain once the last frame is taken, neither a stray header nor payload
        // bytes counted twice.
        EXPECT_EQ(frames.Buffered(), 0u);
    }
}

TEST(FrameAssembler, RefusesBadHeadersBeforeTakingTheirPayload) {
    struct Case {
        const char* what;
        std::uint8_t header[8];
    };
    // A header is a little-endian kind in two bytes, two reserved bytes that must be zero, and a
    // little-endian length in four. The video row reads as kind 0x0201 with length 0x00400001, or
    // 4194305, one byte more than 4 MiB.
    const Case cases[] = {
        {"unknown kind", {0x99, 0x99, 0, 0, 0, 0, 0, 0}},
        {"reserved bits", {0x04, 0x00, 0x01, 0, 0, 0, 0, 0}},
        {"absurd length", {0x04, 0x00, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"video beyond its limit", {0x01, 0x02, 0, 0, 0x01, 0x00, 0x40, 0x00}},
        {"payload on a keep-alive", {0x01, 0x03, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        FrameAssembler frames;
        // Only the header is given, so the refusal must come from its eight bytes, without waiting
        // for the payload it announces.
        frames.Append(c.header);
        FrameView frame;
        EXPECT_EQ(frames.Next(frame), FrameAssembler::Result::Bad) << c.what;
        // After a bad header there is no telling where the next frame starts, so the refusal has
        // to last.
        EXPECT_EQ(frames.Next(frame), FrameAssembler::Result::Bad) << c.what << ": stays refused";
        EXPECT_LE(frames.Buffered(), 8u) << c.what;
    }
}

// Random bytes never crash the assembler or a decoder, and never make them hold more than a frame.
TEST(FrameAssembler, SurvivesGarbage) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        Bytes garbage(1 + random() % 400);
        for (std::uint8_t& b : garbage)
            b = static_cast<std::uint8_t>(random());
        if (round % 2) {  // a valid header first, so that the payload decoders see garbage too
            const std::uint16_t kinds[] = {0x0001, 0x0002, 0x0004, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0201};
            const std::uint16_t kind = kinds[random() % std::size(kinds)];
            garbage[0] = static_cast<std::uint8_t>(kind);
            garbage[1] = static_cast<std::uint8_t>(kind >> 8);
            garbage[2] = garbage[3] = 0;
            const std::uint32_t length = static_cast<std::uint32_t>(garbage.size() - 8);
            std::memcpy(&garbage[4], &length, 4);
        }
        FrameAssembler frames;
        frames.Append(garbage);
        FrameView frame;
        // Each payload goes to these decoders whatever its kind, so they also meet bytes meant for
        // another message. Their results are ignored: what counts is that they return.
        while (frames.Next(frame) == FrameAssembler::Result::Frame) {
            DecodeHello(frame.payload);
            DecodeProof(frame.payload);
            DecodeRequest(frame.payload);
            DecodeChallenge(frame.payload);
            DecodeLoginResult(frame.payload);
            DecodeDescription(frame.payload);
            DecodeReply(frame.payload);
            DecodeEvent(frame.payload);
            DecodeVideoFrame(frame.payload);
        }
        EXPECT_LE(frames.Buffered(), garbage.size());
    }
}

}  // namespace
