// Writes the fuzz targets' seed inputs: a few valid encodings of each kind, made by the wire code's
// own encoders and laid out as each target reads its input.
//   seeds DIR   (writes DIR/wire, DIR/block and DIR/cast)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "castrelay/wire/datagram.h"
#include "castrelay/wire/media.h"
#include "wire/commands.h"
#include "wire/event_log.h"
#include "wire/messages.h"

namespace {

namespace fs = std::filesystem;
using wire::Bytes;

// The folder is made first because an ofstream does not create missing directories. Binary mode
// keeps a 0x0A in a seed from being widened to two bytes where text streams translate line ends.
void Save(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Puts the parts end to end with nothing between them, so a reader can find where one stops only
// if the part carries its own length, as a frame does, or comes last.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The wire target: a byte that splits the input, then one payload or a stream of frames.
void WireSeeds(const fs::path& dir) {
    wire::Hello hello;
    hello.user = "admin";
    wire::Description description;
    wire::Camera camera;
    camera.name = "Entrance";
    camera.codecs = {{1, {{720, 480}, {352, 240}}}};
    camera.audioCodecs = {{wire::kAudioKindPcm, {wire::kAudioRate128k}}};
    camera.presets = {"Door"};
    description.cameras = {camera};
    description.modules = {{{"Door contact"}, {"Siren"}}};
    wire::Request request;
    request.op = wire::Op::Command;
    request.args = {10, 0};
    wire::Event event;
    event.code = wire::EventCode::InputAlarm;
    event.text = "Door contact";
    wire::VideoFrame video;
    video.width = 720;
    video.height = 480;
    video.data = {0xFF, 0xD8, 0xFF, 0xD9};
    wire::AudioFrame audio;
    audio.codec = wire::kAudioCodecPcm;
    audio.samples = {0x00, 0x10, 0x00, 0xF0};
    audio.level = wire::PeakLevel(audio.samples);
    wire::Auxiliary aux;
    aux.code = 124;
    aux.data = Bytes(8, 1);
    wire::EventLog log;
    log.next = 3;
    log.entries = {{1, {}, wire::LogKind::Login, wire::kNoCamera, "admin"}, {2, {}, wire::LogKind::Alarm, 0, "Door"}};
    wire::IOStatus io;
    io.type = 1;
    io.payload = Bytes(16, 0);
    wire::ConfigReport report;
    report.payload = Bytes(8, 2);

    // The first byte is the wire target's split: 1 + 5 % 64 makes pieces of 6 bytes, and with bit
    // 0x40 clear they are appended.
    Save(dir, "login",
         Join({{0x05},
               wire::Frame(hello),
               wire::Frame(wire::Challenge{}),
               wire::Frame(wire::Proof{}),
               wire::Frame(wire::LoginResult{})}));
    // Encode gives the bare payload, which the target hands straight to the decoders; the seeds
    // made with Frame reach them through the assembler instead. 0x3F makes pieces of 64 bytes, the
    // largest there are.
    Save(dir, "description", Join({{0x3F}, wire::Encode(description)}));
    // 0x47 has bit 0x40 set, so these frames are received through Space and Commit, in pieces of 1
    // + 71 % 64 = 8 bytes.
    Save(dir, "commands",
         Join({{0x47},
               wire::Frame(description),
               wire::Frame(request),
               wire::Frame(wire::Reply{}),
               wire::Frame(event),
               wire::Frame(io),
               wire::Frame(report)}));
    Save(dir, "data",
         Join({{0x0B},
               wire::Frame(wire::Attach{}),
               wire::Frame(wire::AttachResult{}),
               wire::Frame(video),
               wire::EncodeFrame(wire::Kind::KeepAlive, {})}));
    Save(dir, "audio", Join({{0x0D}, wire::Encode(wire::AudioAttach{}), wire::Frame(audio)}));
    Save(dir, "aux", Join({{0x01}, wire::Frame(aux), wire::EncodeFrame(wire::Kind::EventLog, wire::Encode(log))}));
    Save(dir, "log", Join({{0x20}, wire::Encode(log)}));
}

// The block target: a command's index in the table, the split, the caller's block and the answer.
void BlockSeeds(const fs::path& dir) {
    for (std::size_t i = 0; i < std::size(wire::kCommandBlocks); ++i) {
        const wire::CommandBlock& b = wire::kCommandBlocks[i];
        Bytes caller;
        if (b.shape == wire::BlockShape::Sized)
            caller = {16, 0, 0, 0};
        else if (b.shape == wire::BlockShape::Headed)
            caller = {0, 0, 0, 0, wire::kHeadBytes, 0, 0, 0};
        else if (b.shape == wire::BlockShape::Text)
            caller = {'n', 'o', 't', 'e', 0};
        // Grows the block with zeros up to the command's request size, but not beyond 256 bytes,
        // and never cuts what its shape put there: a request size of 1000 gives 256 bytes, while a
        // text block whose request size is 2 keeps its 5.
        caller.resize(std::max<std::size_t>(caller.size(), std::min<std::uint32_t>(b.requestBytes, 256)));
        const Bytes reply(std::min<std::uint32_t>(b.replyBytes, 256), 0x5A);
        // At most 256 after the resize, so two bytes hold it, low byte first: 256 is written as 00
        // 01.
        const auto split = static_cast<std::uint16_t>(caller.size());
        // Keep the seeds few: one of each shape, and every whole reply.
        if (b.shape == wire::BlockShape::Fixed && !b.whole && i % 8 != 0) continue;
        // The file is named by the command's id but its first byte is the index in the table, so
        // seeds have to be written again after the table is reordered.
        Save(dir, "command-" + std::to_string(static_cast<int>(b.id)),
             Join({{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(split),
                    static_cast<std::uint8_t>(split >> 8)},
                   caller,
                   reply}));
    }
    Save(dir, "log-query", wire::EncodeLogQuery({5, 10, 1u << 4, 0}));
    Bytes firmware = {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0};  // a 256-byte image: its size, then its head
    // After the 8 bytes in front come 32 of head, zero but for those set at its offsets 0, 8 and
    // 16. The rest of the 256 bytes that the size announces is not in the seed.
    firmware.resize(8 + 32);
    firmware[8] = 2;
    firmware[16] = 0x11;
    firmware[24] = 7;
    Save(dir, "firmware", firmware);
}

// Puts a two-byte word, low byte first, before each datagram: 8 bytes give 08 00, or 08 80 for the
// second assembler. The top bit is the choice of assembler, so a datagram has to be shorter than
// 32768 bytes.
Bytes Datagrams(const std::vector<Bytes>& all, bool second = false) {
    Bytes out;
    for (const Bytes& d : all) {
        const std::size_t word = d.size() | (second ? 0x8000 : 0);
        out.push_back(static_cast<std::uint8_t>(word));
        out.push_back(static_cast<std::uint8_t>(word >> 8));
        out.insert(out.end(), d.begin(), d.end());
    }
    return out;
}

// The cast target: datagrams, each after its u16 length.
void CastSeeds(const fs::path& dir) {
    castwire::Announcement a;
    a.text = "Lobby";
    a.mediaGroup = "239.255.0.1";
    a.mediaPort = 5004;
    a.channels = {{"Entrance", "720x480", 720, 480, 0x47504A4D}};
    const Bytes frame(3000, 0x42);
    castwire::VideoFrame v;
    v.text = "Lobby";
    v.width = 720;
    v.height = 480;
    v.keyFrame = true;
    v.source = "Entrance";
    v.data = frame;
    castwire::AudioPacket p;
    p.text = "Lobby";
    const Bytes samples(320, 0);
    p.data = samples;
    Save(dir, "announcement", Datagrams(castwire::Fragment(castwire::Kind::Announcement, 1, 0, castwire::Encode(a))));
    Save(dir, "video", Datagrams(castwire::Fragment(castwire::Kind::Video, 2, 7, castwire::Encode(v))));
    Save(dir, "audio", Datagrams(castwire::Fragment(castwire::Kind::Audio, 3, 1, castwire::Encode(p)), true));
    // Both begin with 0xFF, so the target builds real fragments from them: stream 1 + 1 % 3 = 2,
    // sequence 2 % 5 = 2. They differ only in the index byte, 1 and then 0, so a frame of two or
    // more fragments gets its second one first.
    Save(dir, "forged", Datagrams({{0xFF, 1, 2, 0x10, 0x0B, 1, 1, 0x42}, {0xFF, 1, 2, 0x10, 0x0B, 0, 1, 0x42}}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    // Each target has a folder of its own, which also keeps seeds of the same name apart: both the
    // wire and the cast seeds include one called audio.
    WireSeeds(dir / "wire");
    BlockSeeds(dir / "block");
    CastSeeds(dir / "cast");
    return 0;
}
