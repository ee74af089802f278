#include "wire/messages.h"

#include <algorithm>

namespace wire {

namespace {

// Camera flag bits of a Description.
constexpr std::uint8_t kCameraValid = 0x01;
constexpr std::uint8_t kCameraAudio = 0x02;
constexpr std::uint8_t kCameraMicrophone = 0x04;
constexpr std::uint8_t kCameraPtz = 0x08;
constexpr std::uint8_t kCameraCodecChoice = 0x10;
constexpr std::uint8_t kCameraSpeakerCodecChoice = 0x20;
constexpr std::uint8_t kCameraMicrophoneCodecChoice = 0x40;

template <std::size_t N>
void Put(Writer& w, const std::array<std::uint8_t, N>& bytes) {
    w.Raw(ByteView(bytes.data(), N));
}

// A count of at most `max` items: one byte on the wire.
std::size_t GetCount(Reader& r, std::size_t max) {
    const std::size_t n = r.U8();
    if (n > max) r.Fail();
    return r.Ok() ? n : 0;
}

void PutCount(Writer& w, std::size_t n) {
    w.U8(static_cast<std::uint8_t>(n));
}

void PutAudioCodecs(Writer& w, const std::vector<AudioCodec>& codecs) {
    PutCount(w, codecs.size());
    for (const AudioCodec& c : codecs) {
        w.I32(c.id);
        PutCount(w, c.values.size());
        for (std::int32_t v : c.values)
            w.I32(v);
    }
}

std::vector<AudioCodec> GetAudioCodecs(Reader& r) {
    std::vector<AudioCodec> codecs(GetCount(r, kMaxAudioCodecs));
    for (AudioCodec& c : codecs) {
        c.id = r.I32();
        c.values.resize(GetCount(r, kMaxAudioValues));
        for (std::int32_t& v : c.values)
            v = r.I32();
    }
    return codecs;
}

void PutCamera(Writer& w, const Camera& c) {
    w.Text(c.name);
    w.I32(c.guestLimit);
    w.I32(c.deviceType);
    std::uint8_t bits = 0;
    if (c.valid) bits |= kCameraValid;
    if (c.audio) bits |= kCameraAudio;
    if (c.microphone) bits |= kCameraMicrophone;
    if (c.ptz) bits |= kCameraPtz;
    if (c.codecChoice) bits |= kCameraCodecChoice;
    if (c.speakerCodecChoice) bits |= kCameraSpeakerCodecChoice;
    if (c.microphoneCodecChoice) bits |= kCameraMicrophoneCodecChoice;
    w.U8(bits);
    w.U32(c.imageProcessing);
    w.U32(c.flags);
    PutCount(w, c.codecs.size());
    for (const VideoCodec& codec : c.codecs) {
        w.I32(codec.id);
        PutCount(w, codec.resolutions.size());
        for (const Resolution& res : codec.resolutions) {
            w.U16(res.width);
            w.U16(res.height);
        }
    }
    PutAudioCodecs(w, c.audioCodecs);
    PutAudioCodecs(w, c.microphoneCodecs);
    PutCount(w, c.presets.size());
    for (const std::string& p : c.presets)
        w.Text(p);
}

Camera GetCamera(Reader& r) {
    Camera c;
    c.name = r.Text(kMaxNameBytes);
    c.guestLimit = r.I32();
    c.deviceType = r.I32();
    const std::uint8_t bits = r.U8();
    if (bits & 0x80) r.Fail();
    c.valid = bits & kCameraValid;
    c.audio = bits & kCameraAudio;
    c.microphone = bits & kCameraMicrophone;
    c.ptz = bits & kCameraPtz;
    c.codecChoice = bits & kCameraCodecChoice;
    c.speakerCodecChoice = bits & kCameraSpeakerCodecChoice;
    c.microphoneCodecChoice = bits & kCameraMicrophoneCodecChoice;
    c.imageProcessing = r.U32();
    c.flags = r.U32();
    c.codecs.resize(GetCount(r, kMaxCodecs));
    for (VideoCodec& codec : c.codecs) {
        codec.id = r.I32();
        codec.resolutions.resize(GetCount(r, kMaxResolutions));
        for (Resolution& res : codec.resolutions) {
            res.width = r.U16();
            res.height = r.U16();
        }
    }
    c.audioCodecs = GetAudioCodecs(r);
    c.microphoneCodecs = GetAudioCodecs(r);
    c.presets.resize(GetCount(r, kMaxPresets));
    for (std::string& p : c.presets)
        p = r.Text(kMaxPresetNameBytes);
    return c;
}

void PutNames(Writer& w, const std::vector<std::string>& names) {
    PutCount(w, names.size());
    for (const std::string& n : names)
        w.Text(n);
}

std::vector<std::string> GetNames(Reader& r, std::size_t maxCount, std::size_t maxBytes) {
    std::vector<std::string> names(GetCount(r, maxCount));
    for (std::string& n : names)
        n = r.Text(maxBytes);
    return names;
}

bool GetBool(Reader& r) {
    const std::uint8_t v = r.U8();
    if (v > 1) r.Fail();
    return v == 1;
}

void ExpectZero16(Reader& r) {
    if (r.U16() != 0) r.Fail();
}

template <typename T>
std::optional<T> Finished(const Reader& r, T&& value) {
    if (!r.Finish()) return std::nullopt;
    return std::optional<T>(std::forward<T>(value));
}

}  // namespace

void PutTime(Writer& w, const Time& t) {
    for (std::uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds})
        w.U16(v);
}

Time GetTime(Reader& r) {
    Time t;
    for (std::uint16_t* v : {&t.year, &t.month, &t.dayOfWeek, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds})
        *v = r.U16();
    return t;
}

Bytes Encode(const Hello& m) {
    Writer w;
    w.U16(m.protocol);
    w.U16(0);
    w.U32(m.clientVersion);
    w.U32(m.flags);
    w.I32(m.camera);
    w.Text(m.user);
    Put(w, m.clientNonce);
    return std::move(w.Data());
}

std::optional<Hello> DecodeHello(ByteView payload) {
    Reader r(payload);
    Hello m;
    m.protocol = r.U16();
    ExpectZero16(r);
    m.clientVersion = r.U32();
    m.flags = r.U32();
    m.camera = r.I32();
    m.user = r.Text(kMaxUserBytes);
    r.Raw(m.clientNonce);
    return Finished(r, std::move(m));
}

Bytes Encode(const Challenge& m) {
    Writer w;
    w.U32(m.serverVersion);
    Put(w, m.serverNonce);
    return std::move(w.Data());
}

std::optional<Challenge> DecodeChallenge(ByteView payload) {
    Reader r(payload);
    Challenge m;
    m.serverVersion = r.U32();
    r.Raw(m.serverNonce);
    return Finished(r, std::move(m));
}

Bytes Encode(const Proof& m) {
    Writer w;
    Put(w, m.mac);
    return std::move(w.Data());
}

std::optional<Proof> DecodeProof(ByteView payload) {
    Reader r(payload);
    Proof m;
    r.Raw(m.mac);
    return Finished(r, std::move(m));
}

Bytes Encode(const LoginResult& m) {
    Writer w;
    w.U8(static_cast<std::uint8_t>(m.outcome));
    w.U8(0);
    w.U16(m.maxUsers);
    w.U16(m.userCount);
    w.U16(0);
    Put(w, m.token);
    return std::move(w.Data());
}

std::optional<LoginResult> DecodeLoginResult(ByteView payload) {
    Reader r(payload);
    LoginResult m;
    const std::uint8_t outcome = r.U8();
    if (outcome > static_cast<std::uint8_t>(LoginOutcome::BadRequest)) r.Fail();
    m.outcome = static_cast<LoginOutcome>(outcome);
    if (r.U8() != 0) r.Fail();
    m.maxUsers = r.U16();
    m.userCount = r.U16();
    ExpectZero16(r);
    r.Raw(m.token);
    return Finished(r, std::move(m));
}

Bytes Encode(const Description& m) {
    Writer w;
    w.U32(m.serverWord);
    w.I32(m.serverType);
    w.U32(m.version);
    Put(w, m.hardwareAddress);
    PutCount(w, m.cameras.size());
    for (const Camera& c : m.cameras)
        PutCamera(w, c);
    PutCount(w, m.subCameras.size());
    for (const Camera& c : m.subCameras)
        PutCamera(w, c);
    PutCount(w, m.modules.size());
    for (const IOModule& module : m.modules) {
        PutNames(w, module.inputs);
        PutNames(w, module.outputs);
    }
    w.U8(m.inputDevice ? 1 : 0);
    w.U8(m.outputDevice ? 1 : 0);
    return std::move(w.Data());
}

std::optional<Description> DecodeDescription(ByteView payload) {
    Reader r(payload);
    Description m;
    m.serverWord = r.U32();
    m.serverType = r.I32();
    m.version = r.U32();
    r.Raw(m.hardwareAddress);
    m.cameras.resize(GetCount(r, kMaxCameras));
    for (Camera& c : m.cameras)
        c = GetCamera(r);
    m.subCameras.resize(GetCount(r, kMaxCameras));
    for (Camera& c : m.subCameras)
        c = GetCamera(r);
    m.modules.resize(GetCount(r, kMaxModules));
    for (IOModule& module : m.modules) {
        module.inputs = GetNames(r, kMaxPins, kMaxPinNameBytes);
        module.outputs = GetNames(r, kMaxPins, kMaxPinNameBytes);
    }
    m.inputDevice = GetBool(r);
    m.outputDevice = GetBool(r);
    return Finished(r, std::move(m));
}

Bytes Encode(const Attach& m) {
    Writer w;
    Put(w, m.token);
    return std::move(w.Data());
}

std::optional<Attach> DecodeAttach(ByteView payload) {
    Reader r(payload);
    Attach m;
    r.Raw(m.token);
    return Finished(r, std::move(m));
}

Bytes Encode(const AttachResult& m) {
    Writer w;
    w.U8(m.result);
    return std::move(w.Data());
}

std::optional<AttachResult> DecodeAttachResult(ByteView payload) {
    Reader r(payload);
    AttachResult m;
    m.result = r.U8();
    return Finished(r, std::move(m));
}

Bytes Encode(const AudioAttach& m) {
    Writer w;
    Put(w, m.token);
    w.I32(m.camera);
    w.U8(static_cast<std::uint8_t>(m.direction));
    w.U8(0);
    w.U16(0);
    return std::move(w.Data());
}

std::optional<AudioAttach> DecodeAudioAttach(ByteView payload) {
    Reader r(payload);
    AudioAttach m;
    r.Raw(m.token);
    m.camera = r.I32();
    const std::uint8_t direction = r.U8();
    if (direction > static_cast<std::uint8_t>(AudioDirection::Talk)) r.Fail();
    m.direction = static_cast<AudioDirection>(direction);
    if (r.U8() != 0) r.Fail();
    ExpectZero16(r);
    return Finished(r, std::move(m));
}

Bytes Encode(const Request& m) {
    Writer w;
    w.U32(m.sequence);
    w.U16(static_cast<std::uint16_t>(m.op));
    w.U16(0);
    w.I32(m.camera);
    for (std::int32_t a : m.args)
        w.I32(a);
    w.Block(m.data);
    return std::move(w.Data());
}

std::optional<Request> DecodeRequest(ByteView payload) {
    Reader r(payload);
    Request m;
    m.sequence = r.U32();
    m.op = static_cast<Op>(r.U16());  // an op the server does not know is answered Unsupported
    ExpectZero16(r);
    m.camera = r.I32();
    for (std::int32_t& a : m.args)
        a = r.I32();
    ByteView data = r.Block(kMaxBlockBytes);
    m.data.assign(data.begin(), data.end());
    return Finished(r, std::move(m));
}

Bytes Encode(const Reply& m) {
    Writer w;
    w.U32(m.sequence);
    w.U8(static_cast<std::uint8_t>(m.status));
    w.U8(0);
    w.U16(0);
    w.Block(m.data);
    return std::move(w.Data());
}

std::optional<Reply> DecodeReply(ByteView payload) {
    Reader r(payload);
    Reply m;
    m.sequence = r.U32();
    const std::uint8_t status = r.U8();
    if (status > static_cast<std::uint8_t>(ReplyStatus::Busy)) r.Fail();
    m.status = static_cast<ReplyStatus>(status);
    if (r.U8() != 0) r.Fail();
    ExpectZero16(r);
    ByteView data = r.Block(kMaxBlockBytes);
    m.data.assign(data.begin(), data.end());
    return Finished(r, std::move(m));
}

Bytes Encode(const Event& m) {
    Writer w;
    w.U16(static_cast<std::uint16_t>(m.code));
    w.U16(0);
    w.I32(m.camera);
    w.I32(m.value);
    w.Text(m.text);
    return std::move(w.Data());
}

std::optional<Event> DecodeEvent(ByteView payload) {
    Reader r(payload);
    Event m;
    m.code = static_cast<EventCode>(r.U16());  // a code the client does not know is ignored
    ExpectZero16(r);
    m.camera = r.I32();
    m.value = r.I32();
    m.text = r.Text(kMaxEventTextBytes);
    return Finished(r, std::move(m));
}

Bytes Encode(const VideoFrame& m) {
    Writer w;
    w.Data().reserve(36 + m.data.size());
    w.I32(m.camera);
    w.U16(m.codec);
    w.U8(m.keyFrame ? 1 : 0);
    w.U8(0);
    w.U16(m.width);
    w.U16(m.height);
    PutTime(w, m.time);
    w.U32(m.sequence);
    w.Raw(m.data);
    return std::move(w.Data());
}

std::optional<VideoFrame> DecodeVideoFrame(ByteView payload) {
    Reader r(payload);
    VideoFrame m;
    m.camera = r.I32();
    m.codec = r.U16();
    m.keyFrame = GetBool(r);
    if (r.U8() != 0) r.Fail();
    m.width = r.U16();
    m.height = r.U16();
    if (m.width == 0 || m.height == 0 || m.width > kMaxPictureSide || m.height > kMaxPictureSide) r.Fail();
    m.time = GetTime(r);
    m.sequence = r.U32();
    ByteView data = r.Rest();
    if (data.empty()) r.Fail();
    m.data.assign(data.begin(), data.end());
    return Finished(r, std::move(m));
}

Bytes Encode(const AudioFrame& m) {
    Writer w;
    w.I32(m.camera);
    w.U16(m.codec);
    w.U16(0);
    PutTime(w, m.time);
    w.I32(m.level);
    w.Raw(m.samples);
    return std::move(w.Data());
}

std::optional<AudioFrame> DecodeAudioFrame(ByteView payload) {
    Reader r(payload);
    AudioFrame m;
    m.camera = r.I32();
    m.codec = r.U16();
    ExpectZero16(r);
    m.time = GetTime(r);
    m.level = r.I32();
    ByteView samples = r.Rest();
    if (m.codec != kAudioCodecPcm || samples.empty() || samples.size() > kMaxAudioSampleBytes || samples.size() % 2)
        r.Fail();
    m.samples.assign(samples.begin(), samples.end());
    return Finished(r, std::move(m));
}

Bytes Encode(const IOStatus& m) {
    Writer w;
    w.I32(m.type);
    PutTime(w, m.time);
    w.Block(m.payload);
    return std::move(w.Data());
}

std::optional<IOStatus> DecodeIOStatus(ByteView payload) {
    Reader r(payload);
    IOStatus m;
    m.type = r.I32();
    m.time = GetTime(r);
    ByteView data = r.Block(kMaxIOStatusBytes);
    m.payload.assign(data.begin(), data.end());
    return Finished(r, std::move(m));
}

Bytes Encode(const ConfigReport& m) {
    Writer w;
    w.I32(m.kind);
    w.Block(m.payload);
    return std::move(w.Data());
}

std::optional<ConfigReport> DecodeConfigReport(ByteView payload) {
    Reader r(payload);
    ConfigReport m;
    m.kind = r.I32();
    ByteView data = r.Block(kMaxConfigReportBytes);
    m.payload.assign(data.begin(), data.end());
    return Finished(r, std::move(m));
}

Bytes Encode(const Auxiliary& m) {
    Writer w;
    w.U16(m.code);
    w.U16(0);
    w.I32(m.camera);
    w.I32(m.value);
    PutTime(w, m.time);
    w.Block(m.data);
    return std::move(w.Data());
}

std::optional<Auxiliary> DecodeAuxiliary(ByteView payload) {
    Reader r(payload);
    Auxiliary m;
    m.code = r.U16();
    ExpectZero16(r);
    m.camera = r.I32();
    m.value = r.I32();
    m.time = GetTime(r);
    ByteView data = r.Block(kMaxAuxiliaryBytes);
    m.data.assign(data.begin(), data.end());
    return Finished(r, std::move(m));
}

AuxiliaryShape AuxiliaryData(std::uint16_t code) noexcept {
    switch (code) {
        case 114:
        case 122:
            return {1, 256, true};
        case 121:
        case 126:
            return {1, 2060, true};
        case 124:
            return {8, 8, true};
        case 127:
            return {1, 64 * 1024, true};
        case 130:
            return {6 * 24, 6 * 24, true};
        case 131:
        case 132:
            return {0, 0, true};
        case 133:
            return {20, 20, true};
        default:
            return {};
    }
}

std::int32_t PeakLevel(ByteView samples) noexcept {
    std::int32_t peak = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(samples[i] | (samples[i + 1] << 8));
        peak = std::max(peak, s < 0 ? -static_cast<std::int32_t>(s) : static_cast<std::int32_t>(s));
    }
    return peak;
}

}  // namespace wire
