// The messages of the protocol, one struct per frame kind, with their encoders and decoders. A
// decoder answers nothing for a payload that is short, too long, or holds a count or text beyond
// the limits below; the receiver then ends the link.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/bytes.h"
#include "wire/frame.h"

namespace wire {

inline constexpr std::uint16_t kProtocolVersion = 1;

// The command port's preamble. The server speaks first with one u32: its version for a recorder,
// or one of these magics followed by three u32 words (reserved, device id, version) for a device.
inline constexpr std::uint32_t kDeviceGreeting = 0x62526F4B;  // "KoRb"
inline constexpr std::uint32_t kHubGreeting = 0x5276534B;     // "KSvR"
// Then the client names the connection it opens, as one u32.
enum class LinkType : std::uint32_t {
    LoginChannel = 1,  // the control's own login side channel; not framed
    Stream = 2,        // login, commands and stream requests; video on the data port
    Control = 3,       // login, commands and server notices
};

// Limits of what a peer may send.
inline constexpr std::size_t kMaxUserBytes = 63;
inline constexpr std::size_t kMaxNameBytes = 35;  // camera names
inline constexpr std::size_t kMaxPinNameBytes = 35;
inline constexpr std::size_t kMaxPresetNameBytes = 64;
inline constexpr std::size_t kMaxEventTextBytes = 255;
inline constexpr std::size_t kMaxCameras = 64;
inline constexpr std::size_t kMaxCodecs = 8;
inline constexpr std::size_t kMaxResolutions = 20;
inline constexpr std::size_t kMaxAudioCodecs = 8;
inline constexpr std::size_t kMaxAudioValues = 8;
inline constexpr std::size_t kMaxPresets = 32;
inline constexpr std::size_t kMaxModules = 9;
inline constexpr std::size_t kMaxPins = 16;
inline constexpr std::size_t kMaxBlockBytes = 128 * 1024;
// The RS-485 pass-through: bytes sent in one request, and bytes of a port's reply.
inline constexpr std::size_t kMaxSerialBytes = 512;
inline constexpr std::size_t kMaxSerialReplyBytes = 500;
inline constexpr std::uint16_t kMaxPictureSide = 4096;
// A firmware image: at most this many bytes, sent in pieces of at most kMaxFirmwareChunkBytes.
inline constexpr std::size_t kMaxFirmwareBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxFirmwareChunkBytes = 64 * 1024;

using Nonce = std::array<std::uint8_t, 32>;
using Digest = std::array<std::uint8_t, 32>;
using Token = std::array<std::uint8_t, 16>;

// The frame time, as the server's clock gave it.
struct Time {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    bool operator==(const Time&) const = default;
};
// A time on the wire: its eight fields as u16, in the order above.
void PutTime(Writer& w, const Time& t);
Time GetTime(Reader& r);

// Client: the first frame of a framed connection on the command port.
struct Hello {
    static constexpr Kind kKind = Kind::Hello;
    std::uint16_t protocol = kProtocolVersion;
    std::uint32_t clientVersion = 0;
    std::uint32_t flags = 0;  // HelloFlag bits
    std::int32_t camera = 0;  // the camera a stream link starts with
    std::string user;
    Nonce clientNonce{};
};
namespace hello_flag {
inline constexpr std::uint32_t kNarrowBandwidth = 1;  // not a LAN
inline constexpr std::uint32_t kVerifiedLogin = 2;    // the login went through word verification
}  // namespace hello_flag

// Server: the answer to Hello.
struct Challenge {
    static constexpr Kind kKind = Kind::Challenge;
    std::uint32_t serverVersion = 0;
    Nonce serverNonce{};
};

// Client: the proof of the password (see login.h).
struct Proof {
    static constexpr Kind kKind = Kind::Proof;
    Digest mac{};
};

enum class LoginOutcome : std::uint8_t {
    Accepted = 0,
    Refused = 1,  // unknown user or wrong proof: the two are not told apart
    TooManyUsers = 2,
    BadRequest = 3,  // a Hello the server did not understand
};

// Server: the outcome of the login. On acceptance a Description follows.
struct LoginResult {
    static constexpr Kind kKind = Kind::LoginResult;
    LoginOutcome outcome = LoginOutcome::Refused;
    std::uint16_t maxUsers = 0;
    std::uint16_t userCount = 0;
    Token token{};  // names the login on the data and audio ports; zero unless accepted
};

struct Resolution {
    std::uint16_t width = 0, height = 0;
    bool operator==(const Resolution&) const = default;
};
struct VideoCodec {
    std::int32_t id = 0;
    std::vector<Resolution> resolutions;
    bool operator==(const VideoCodec&) const = default;
};
struct AudioCodec {
    std::int32_t id = 0;
    std::vector<std::int32_t> values;
    bool operator==(const AudioCodec&) const = default;
};
struct Camera {
    std::string name;
    std::int32_t guestLimit = -255;  // seconds; -255: no limit
    std::int32_t deviceType = 0;
    bool valid = true;
    bool audio = false;
    bool microphone = false;
    bool ptz = false;
    bool codecChoice = false;
    bool speakerCodecChoice = false;
    bool microphoneCodecChoice = false;
    std::uint32_t imageProcessing = 0;
    std::uint32_t flags = 0;
    std::vector<VideoCodec> codecs;
    std::vector<AudioCodec> audioCodecs;
    std::vector<AudioCodec> microphoneCodecs;
    std::vector<std::string> presets;
    bool operator==(const Camera&) const = default;
};
struct IOModule {
    std::vector<std::string> inputs;  // pin names
    std::vector<std::string> outputs;
    bool operator==(const IOModule&) const = default;
};

// Server: what the server is and has.
struct Description {
    static constexpr Kind kKind = Kind::Description;
    std::uint32_t serverWord = 0;
    std::int32_t serverType = 0;
    std::uint32_t version = 0;
    std::array<std::uint8_t, 6> hardwareAddress{};
    std::vector<Camera> cameras;
    std::vector<Camera> subCameras;  // the second camera list
    std::vector<IOModule> modules;
    bool inputDevice = false;
    bool outputDevice = false;
    bool operator==(const Description&) const = default;
};

// Client: the first frame on the data and audio ports.
struct Attach {
    static constexpr Kind kKind = Kind::Attach;
    Token token{};
};
// Server: 0 when the token names a logged-in link of the right kind.
struct AttachResult {
    static constexpr Kind kKind = Kind::AttachResult;
    std::uint8_t result = 1;
};
namespace attach_result {
inline constexpr std::uint8_t kAccepted = 0;
inline constexpr std::uint8_t kRefused = 1;  // no logged-in stream link has the token (or it has a data connection)
inline constexpr std::uint8_t kNoAudio = 2;  // audio port: the camera has no audio, or no microphone
inline constexpr std::uint8_t kDenied = 3;   // audio port: the account lacks the microphone right
}  // namespace attach_result

// The audio port carries 8 kHz 16-bit mono PCM, little-endian, in packets of whole samples.
inline constexpr std::uint16_t kAudioCodecPcm = 1;  // an AudioFrame's codec: 8 kHz 16-bit mono PCM
// A camera's audio codec list names codecs by the control's kinds and rate types (its codec
// combo's texts): the PCM that AudioFrames carry is kind 0 at 128 kbit/s, rate type 14.
inline constexpr std::int32_t kAudioKindPcm = 0;
inline constexpr std::int32_t kAudioRate128k = 14;
inline constexpr int kAudioSampleRate = 8000;
inline constexpr std::size_t kAudioBytesPerSecond = kAudioSampleRate * 2;
inline constexpr std::size_t kMaxAudioSampleBytes = kAudioBytesPerSecond;  // one second per packet at most

enum class AudioDirection : std::uint8_t {
    Listen = 0,  // the server sends the camera's sound
    Talk = 1,    // the client sends the microphone's sound
};
// Client: the first frame on the audio port: the stream link's token, the camera, the direction.
struct AudioAttach {
    static constexpr Kind kKind = Kind::Attach;
    Token token{};
    std::int32_t camera = 0;
    AudioDirection direction = AudioDirection::Listen;
};

enum class Op : std::uint16_t {
    Command = 1,  // args: command id, param; data: the command's block
    Play = 2,
    Pause = 3,
    Resume = 4,
    ChangeCamera = 5,            // camera
    ChangeSubCamera = 6,         // camera of the second list
    ChangeQuality = 7,           // args: quality
    ChangeResolution = 8,        // args: width, height
    ChangeCodec = 9,             // args: codec
    ChangeCodecResolution = 10,  // args: codec, width, height
    KeyFrame = 11,
    Monitor = 12,  // args: flags, on
    PTZ = 13,      // args: command, speed, param
    Output = 14,   // args: five values
    Audio = 15,    // args: on
    Serial = 16,   // args: port, reply bytes wanted; data: the bytes for the camera's RS-485 port
    // A firmware image, on a control link of its own: Begin, the image in order, End.
    FirmwareBegin = 17,  // args: the image's bytes; data: its SHA-256 digest
    FirmwareChunk = 18,  // args: the offset of the bytes, those received so far; data: 1 to kMaxFirmwareChunkBytes
    FirmwareEnd = 19,    // the server checks the image and keeps it (Ok) or drops it (Failed)
};
inline constexpr std::size_t kRequestArgs = 6;

// Client: anything asked of the server; each request gets exactly one Reply with its sequence.
struct Request {
    static constexpr Kind kKind = Kind::Request;
    std::uint32_t sequence = 0;
    Op op = Op::Command;
    std::int32_t camera = 0;
    std::array<std::int32_t, kRequestArgs> args{};
    Bytes data;
};

enum class ReplyStatus : std::uint8_t {
    Ok = 0,
    Failed = 1,       // the server could not do it (a camera it has not, a size it does not offer)
    Denied = 2,       // the account lacks the right
    Unsupported = 3,  // the server does not know the request
    Busy = 4,         // PTZ: another client holds control of the camera (an Event tells the wait)
};
struct Reply {
    static constexpr Kind kKind = Kind::Reply;
    std::uint32_t sequence = 0;
    ReplyStatus status = ReplyStatus::Ok;
    Bytes data;
};

enum class EventCode : std::uint16_t {
    VideoLost = 1,         // camera; value 1 lost, 0 back
    CodecChanged = 2,      // camera; value the codec now sent
    Closing = 3,           // the server ends the link
    UserCount = 4,         // value the users now logged in
    PTZHeld = 5,           // camera; value the seconds the hold lasts without a word from the holder
    PTZWaiting = 6,        // camera; value the seconds until the holder's hold runs out at the earliest
    PTZTakenBack = 7,      // camera; the holder fell silent and lost control
    OutputHeld = 8,        // value the seconds this link holds the outputs without a further request
    OutputWaiting = 9,     // value the seconds until the holder's hold runs out at the earliest
    OutputTakenBack = 10,  // the holder fell silent and lost the outputs
    InputAlarm = 11,       // camera the module, value the pin, text the pin's name
    InputNormal = 12,      // likewise: the input is back to normal
    Motion = 13,           // camera; motion detected
    MotionEnded = 14,      // camera
};
struct Event {
    static constexpr Kind kKind = Kind::Event;
    EventCode code = EventCode::VideoLost;
    std::int32_t camera = 0;
    std::int32_t value = 0;
    std::string text;
};

// Server, to a link that subscribed: an I/O status record. The decoder takes any type and up to
// kMaxIOStatusBytes of payload; what a type's table holds is the receiver's to check, so that a
// record it does not understand is dropped alone and the link goes on.
inline constexpr std::size_t kMaxIOStatusBytes = 256;
struct IOStatus {
    static constexpr Kind kKind = Kind::IOStatus;
    std::int32_t type = 0;
    Time time;
    Bytes payload;
};

// Server, to every logged-in link: a report for the remote configuration of its kind (0: the
// server's status block, 1: a change of its configuration) with up to kMaxConfigReportBytes.
inline constexpr std::size_t kMaxConfigReportBytes = 64;
struct ConfigReport {
    static constexpr Kind kKind = Kind::ConfigReport;
    std::int32_t kind = 0;
    Bytes payload;
};

// Server, to a link that subscribed: auxiliary data of a camera (GPS, Zigbee, counters, the
// wireless scan, the SD card, scene changes). `code` is the client's extended-event code; what the
// data of each code holds is in AuxiliaryData below. As with IOStatus, a code or size that breaks
// its table is dropped by the receiver alone.
inline constexpr std::size_t kMaxAuxiliaryBytes = 72 * 1024;
struct Auxiliary {
    static constexpr Kind kKind = Kind::Auxiliary;
    std::uint16_t code = 0;
    std::int32_t camera = 0;
    std::int32_t value = 0;
    Time time;
    Bytes data;
};

// What an auxiliary code's data may be: at least `minBytes`; a longer one is cut to `maxBytes`
// (0: the value alone carries it, and any data is ignored). `known` is false for a code that is none.
struct AuxiliaryShape {
    std::size_t minBytes = 0;
    std::size_t maxBytes = 0;
    bool known = false;
};
// 114 GPS and 122 Zigbee: the bytes (1 to 256); 121 and 126, stored in the device: 1 to 2060 bytes;
// 124 people count: i32 in, i32 out; 127 scene change: the detector's report, 1 byte to 64 KiB;
// 130 wireless scan: six 24-byte texts (address, mode, ESSID, encryption, channel, quality);
// 131 scan finished: value the access points; 132 SD card: value the status; 133 counter: i32
// status, i32 in, i32 out, i32 and i32 two further values.
AuxiliaryShape AuxiliaryData(std::uint16_t code) noexcept;

// Data port: one compressed picture.
struct VideoFrame {
    static constexpr Kind kKind = Kind::VideoFrame;
    std::int32_t camera = 0;
    std::uint16_t codec = 0;
    bool keyFrame = true;
    std::uint16_t width = 0, height = 0;
    Time time;
    std::uint32_t sequence = 0;
    Bytes data;  // a JPEG file
};

// Audio port, from the server while listening and from the client while talking: one packet of
// samples (kAudioCodecPcm, 1 to kMaxAudioSampleBytes, an even count). `level` is the packet's peak.
struct AudioFrame {
    static constexpr Kind kKind = Kind::AudioFrame;
    std::int32_t camera = 0;
    std::uint16_t codec = 0;
    Time time;
    std::int32_t level = 0;
    Bytes samples;
};

Bytes Encode(const Hello& m);
Bytes Encode(const Challenge& m);
Bytes Encode(const Proof& m);
Bytes Encode(const LoginResult& m);
Bytes Encode(const Description& m);
Bytes Encode(const Attach& m);
Bytes Encode(const AttachResult& m);
Bytes Encode(const AudioAttach& m);
Bytes Encode(const Request& m);
Bytes Encode(const Reply& m);
Bytes Encode(const Event& m);
Bytes Encode(const VideoFrame& m);
Bytes Encode(const AudioFrame& m);
Bytes Encode(const IOStatus& m);
Bytes Encode(const Auxiliary& m);
Bytes Encode(const ConfigReport& m);

// The peak magnitude of 16-bit little-endian samples (0 to 32768).
std::int32_t PeakLevel(ByteView samples) noexcept;

std::optional<Hello> DecodeHello(ByteView payload);
std::optional<Challenge> DecodeChallenge(ByteView payload);
std::optional<Proof> DecodeProof(ByteView payload);
std::optional<LoginResult> DecodeLoginResult(ByteView payload);
std::optional<Description> DecodeDescription(ByteView payload);
std::optional<Attach> DecodeAttach(ByteView payload);
std::optional<AttachResult> DecodeAttachResult(ByteView payload);
std::optional<AudioAttach> DecodeAudioAttach(ByteView payload);
std::optional<Request> DecodeRequest(ByteView payload);
std::optional<Reply> DecodeReply(ByteView payload);
std::optional<Event> DecodeEvent(ByteView payload);
std::optional<VideoFrame> DecodeVideoFrame(ByteView payload);
std::optional<AudioFrame> DecodeAudioFrame(ByteView payload);
std::optional<IOStatus> DecodeIOStatus(ByteView payload);
std::optional<Auxiliary> DecodeAuxiliary(ByteView payload);
std::optional<ConfigReport> DecodeConfigReport(ByteView payload);

// A message as a whole frame of its kind.
template <typename Message>
Bytes Frame(const Message& m) {
    return EncodeFrame(Message::kKind, Encode(m));
}

}  // namespace wire
