/*
 * Decodes the device-settings commands of a client, keeps what they set and answers the device's
 * small questions. Command copies a request's bytes into the block its command uses, then either
 * stores the bytes and prints a `saved` line, switches bits in the instant-record, popup or
 * image-feature words, or builds an answer. One mutex guards the saved blocks and those words, and
 * the getters take it too. The questions about the server itself go through Facts, which
 * DeviceFacts builds from the server's State for the request.
 */
#include "device_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "server.h"

namespace devserver {

namespace {

using namespace streamclient;

// Reads a request's data as a Block without trusting its length: missing bytes stay zero and
// surplus bytes are ignored. Two bytes 90 1F read as a 32-bit port give 0x00001F90, which is 8080.
// Block has to be trivially copyable.
template <typename Block>
Block BlockOf(const wire::Request& r) {
    Block block{};
    std::memcpy(&block, r.data.data(), std::min(sizeof block, r.data.size()));
    return block;
}

// The reverse of BlockOf: the block's memory, padding included, becomes the reply's bytes, so the
// block's layout is the wire layout.
template <typename Block>
wire::Bytes BytesOf(const Block& block) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&block);
    return wire::Bytes(p, p + sizeof block);
}

// A text field as the device reads it: up to its first NUL, and never beyond the field.
template <std::size_t N>
std::string TextOf(const char (&field)[N]) {
    // strnlen stops at N, so a field filled to its last byte without a NUL is still read
    // correctly.
    return std::string(field, strnlen(field, N));
}

std::string NetworkLine(const NetworkSettingsBlock& b) {
    switch (static_cast<NetworkKind>(b.kind)) {
        case NetworkKind::StaticAddress:
            return "saved network static " + TextOf(b.address) + " mask " + TextOf(b.mask) + " gateway " +
                   TextOf(b.gateway) + " dns " + TextOf(b.dns1) + " " + TextOf(b.dns2);
        case NetworkKind::PPPoE:
            // The password stays with the device.
            return "saved network pppoe user " + TextOf(b.user);
        case NetworkKind::DHCP:
            return "saved network dhcp";
    }
    // A kind outside the three is still saved by the caller, so its number is printed instead.
    return "saved network kind " + std::to_string(b.kind);
}

std::string VideoLine(const VideoSettingsBlock& b) {
    return "saved video camera " + std::to_string(b.camera) + " type " + std::to_string(b.resolutionType) + " format " +
           std::to_string(b.videoFormat) + " size " + std::to_string(b.width) + "x" + std::to_string(b.height) +
           " fps " + std::to_string(b.frameRate) + " rate-mode " + std::to_string(b.rateMode) + " bit-rate " +
           std::to_string(b.bitRate) + " quality " + std::to_string(b.quality);
}

// Lists the selected cameras only, each as camera:type. With cameras 0 and 3 selected, of types 2
// and 1, and I/O selected with ioEnable 1, the line ends in `cameras 0:2 3:1 io 1`.
std::string MonitorLine(const MonitorSettingsBlock& b) {
    std::string line = "saved monitor mode " + std::to_string(b.mode) + " cameras";
    for (int c = 0; c < kMonitorCameras; ++c)
        if (b.cameraSelected[c]) line += " " + std::to_string(c) + ":" + std::to_string(b.cameraType[c]);
    if (b.ioSelected) line += " io " + std::to_string(b.ioEnable);
    return line;
}

std::string TimeLine(const TimeSettingsBlock& b) {
    // Kinds other than NTP are printed as a set time.
    if (static_cast<TimeKind>(b.kind) == TimeKind::NTP) return "saved time ntp " + TextOf(b.ntpServer);
    char when[32];
    // A normal time takes 19 characters. The fields come unchecked from the client, and six
    // five-digit values with their separators would take 35, so snprintf cuts the text to the
    // buffer.
    std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u:%02u", b.time.wYear, b.time.wMonth, b.time.wDay,
                  b.time.wHour, b.time.wMinute, b.time.wSecond);
    return "saved time sync " + std::string(when) + " zone " + std::to_string(b.timeZone) + " use-zone " +
           std::to_string(b.useTimeZone);
}

}  // namespace

// Answers one command under the lock. Ok, Failed or Denied means the command belongs here; an
// empty result means it does not, and then neither the state nor `out` has been touched.
std::optional<wire::ReplyStatus> DeviceSettings::Command(wire::CommandId id, const wire::Request& r,
                                                         std::uint32_t rights, const Facts& facts, wire::Bytes& out,
                                                         const Print& print) {
    using wire::CommandId;
    using wire::ReplyStatus;
    // Mostly an on/off switch, otherwise a type or module number. The cast turns a negative
    // argument into a large one, so -1 becomes 4294967295 and fails the upper limit of the
    // auxiliary queries.
    const std::uint32_t param = static_cast<std::uint32_t>(r.args[1]);
    const bool cameraKnown = r.camera >= 0 && r.camera < facts.cameras;
    const auto answer = [](bool yes) { return yes ? ReplyStatus::Ok : ReplyStatus::Failed; };
    // Held until the return, so also while `print` and the functions in `facts` run. None of them
    // may call back into this object, since the mutex is not recursive.
    std::lock_guard lock(mutex_);
    // Keeps the data exactly as sent, not the decoded block, so Saved returns the client's own
    // bytes. A later save of the same command and camera replaces the earlier one; commands
    // without a camera use 0.
    const auto save = [&](int camera, const std::string& line) {
        saved_[{static_cast<int>(id), camera}] = r.data;
        print(line);
        return ReplyStatus::Ok;
    };
    switch (id) {
        case CommandId::NetworkSettings:
            return save(0, NetworkLine(BlockOf<NetworkSettingsBlock>(r)));
        case CommandId::HttpPort:
            return save(0, "saved http-port " + std::to_string(BlockOf<std::uint32_t>(r)));
        case CommandId::StreamPorts: {
            const auto b = BlockOf<StreamPortsBlock>(r);
            std::string line = "saved stream-ports";
            for (std::uint16_t port : b.ports)
                line += " " + std::to_string(port);
            return save(0, line);
        }
        case CommandId::ShowLight:
            print("light camera " + std::to_string(r.camera));
            return ReplyStatus::Ok;
        case CommandId::VideoSettings: {
            // The camera is the one named in the block, not the request's own camera field, and it
            // is also the key the block is saved under.
            const auto b = BlockOf<VideoSettingsBlock>(r);
            if (b.camera >= facts.cameras) return ReplyStatus::Failed;
            return save(b.camera, VideoLine(b));
        }
        case CommandId::MonitorSettings:
            return save(0, MonitorLine(BlockOf<MonitorSettingsBlock>(r)));
        case CommandId::TimeSettings:
            return save(0, TimeLine(BlockOf<TimeSettingsBlock>(r)));
        case CommandId::MonitorStart:
        case CommandId::MonitorStop:
            print("saved device-monitor camera " + std::to_string(r.camera) +
                  (id == CommandId::MonitorStart ? " on" : " off"));
            return ReplyStatus::Ok;
        case CommandId::CameraPopup: {
            if (!cameraKnown) return ReplyStatus::Failed;
            // One bit per camera: switching camera 2 on takes popups_ from 0x1 to 0x5, and
            // switching it off brings back 0x1.
            const std::uint32_t bit = 1u << r.camera;
            popups_ = param ? popups_ | bit : popups_ & ~bit;
            print("saved camera-popup camera " + std::to_string(r.camera) + (param ? " on" : " off"));
            return ReplyStatus::Ok;
        }
        case CommandId::ImageProcess: {
            const std::uint32_t feature = BlockOf<std::uint32_t>(r);
            // Exactly one feature per request; a value of 3, both bits together, is refused. The
            // check comes before the map lookup below, which creates an entry for a camera it has
            // not seen.
            if (!cameraKnown || (feature != kDefogFeature && feature != kStabilizerFeature)) return ReplyStatus::Failed;
            std::uint32_t& features = imageFeatures_[r.camera];
            features = param ? features | feature : features & ~feature;
            print("saved image-process camera " + std::to_string(r.camera) +
                  (feature == kDefogFeature ? " defog" : " stabilizer") + (param ? " on" : " off"));
            return ReplyStatus::Ok;
        }
        case CommandId::InstantRecord: {
            // Starting and stopping need different rights, so the one to test depends on the
            // switch.
            if (!(rights & (param ? wire::right::kRecordStart : wire::right::kRecordStop))) return ReplyStatus::Denied;
            const std::uint32_t cameras = BlockOf<InstantRecordBlock>(r).cameras;
            // The block carries a set of cameras, and the others keep their state. With 0x2
            // recording, a start of 0x5 gives 0x7, and a stop of 0x3 then leaves 0x4.
            instant_ = param ? instant_ | cameras : instant_ & ~cameras;
            char line[64];
            std::snprintf(line, sizeof line, "saved instant-record %s cameras 0x%08X", param ? "start" : "stop",
                          static_cast<unsigned>(cameras));
            print(line);
            return ReplyStatus::Ok;
        }
        case CommandId::ZigbeeReset:
            print("saved zigbee-reset camera " + std::to_string(r.camera) + " delete " + std::to_string(param));
            return ReplyStatus::Ok;
        case CommandId::ZigbeeInfo:
        case CommandId::ITBoxInfo: {
            auto b = BlockOf<AuxiliaryInfoBlock>(r);
            // The reply is the client's own block with only the status changed. A refusal is told
            // in that status, while the command itself still returns Ok.
            b.status = param > kMaxAuxiliaryParam ? kAuxiliaryRefused : 0;
            out = BytesOf(b);
            print(std::string(id == CommandId::ZigbeeInfo ? "answered zigbee" : "answered itbox") + " camera " +
                  std::to_string(r.camera) + " param " + std::to_string(param) + " value " + std::to_string(b.value) +
                  " status " + std::to_string(b.status));
            return ReplyStatus::Ok;
        }
        case CommandId::StoredGPSData:
        case CommandId::StoredZigbeeData: {
            const bool gps = id == CommandId::StoredGPSData;
            auto b = BlockOf<StoredDataBlock>(r);
            // The type is sent twice, as the argument and inside the block, and both must agree.
            // Argument 0 with command 0 on the GPS query answers 12; argument 0 with command 1 is
            // refused with an answer of 0.
            const bool known = param <= kMaxAuxiliaryParam && b.command == static_cast<std::int32_t>(param);
            b.status = known ? 0 : kAuxiliaryRefused;
            b.answer = known ? (gps ? kStoredGPSRecords : kStoredZigbeeRecords) : 0;
            out = BytesOf(b);
            print(std::string(gps ? "answered stored-gps" : "answered stored-zigbee") + " camera " +
                  std::to_string(b.camera) + " command " + std::to_string(b.command) + " status " +
                  std::to_string(b.status));
            return ReplyStatus::Ok;
        }
        case CommandId::VideoLost:
            // For these questions Ok means yes and Failed means no, so an unknown camera reads as
            // a no. Testing cameraKnown first keeps a bad number from reaching the lookup.
            return answer(cameraKnown && facts.videoLost(r.camera));
        case CommandId::InputPin:
            // Here the argument is the module and the camera field is the pin, so cameraKnown does
            // not apply; inputActive checks both ranges itself.
            return answer(facts.inputActive(static_cast<int>(param), r.camera));
        case CommandId::CameraRecording:
            // Counts recording by the server as well as instant recording requested here.
            return answer(cameraKnown && (facts.recording(r.camera) || (instant_ >> r.camera & 1u)));
        default:
            return std::nullopt;
    }
}

wire::Bytes DeviceSettings::Saved(wire::CommandId id, int camera) const {
    std::lock_guard lock(mutex_);
    const auto kept = saved_.find({static_cast<int>(id), camera});
    return kept == saved_.end() ? wire::Bytes{} : kept->second;
}

std::uint32_t DeviceSettings::InstantRecording() const {
    std::lock_guard lock(mutex_);
    return instant_;
}

std::uint32_t DeviceSettings::Popups() const {
    std::lock_guard lock(mutex_);
    return popups_;
}

std::uint32_t DeviceSettings::ImageFeatures(int camera) const {
    std::lock_guard lock(mutex_);
    // Looked up with find, so that asking about a camera never adds an entry for it.
    const auto kept = imageFeatures_.find(camera);
    return kept == imageFeatures_.end() ? 0 : kept->second;
}

}  // namespace devserver

// ---- The server's side ----

namespace devserver {

// The functions refer to `state` rather than copy it, so the facts must not outlive it. Those for
// video loss and recording do not check the camera; Command calls them only after its own check.
DeviceSettings::Facts DevServer::DeviceFacts(const State& state) {
    DeviceSettings::Facts facts;
    facts.cameras = kCameras;
    facts.videoLost = [&state](int camera) { return state.videoLost[camera]; };
    facts.inputActive = [&state](int module, int pin) {
        // Each module's inputs are one word with 16 pins: 0x4 means that pin 2 alone is active.
        // The range tests come first, because both numbers arrive from the client.
        return module >= 0 && module < kModules && pin >= 0 && pin < 16 && ((state.inputs[module] >> pin) & 1u) != 0;
    };
    facts.recording = [&state](int camera) { return ((state.recording.cameras >> camera) & 1u) != 0; };
    return facts;
}

}  // namespace devserver
