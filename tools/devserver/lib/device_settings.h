// What the development server keeps of an IP device's settings (network, ports, video per camera,
// monitoring, clock, camera popups, instant recording, image features), and how it answers the device's small
// questions (video lost, an input pin, recording) and its auxiliary-data queries. Each block that
// is saved is printed as one `saved ...` line; secrets are never printed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/device_blocks.h"
#include "wire/commands.h"
#include "wire/messages.h"

namespace devserver {

// The records the devices hold: what the stored-data queries answer for commands 0 and 1.
inline constexpr std::int32_t kStoredGPSRecords = 12;
inline constexpr std::int32_t kStoredZigbeeRecords = 7;
// The starts and types the auxiliary queries accept; a device refuses others with status 1.
inline constexpr std::uint32_t kMaxAuxiliaryParam = 1;
inline constexpr std::uint32_t kAuxiliaryRefused = 1;
// The image features a camera switches on request, by the type that names them.
inline constexpr std::uint32_t kDefogFeature = 1;
inline constexpr std::uint32_t kStabilizerFeature = 2;

class DeviceSettings {
  public:
    // What the questions are answered from: the server's own state at the time of the request.
    struct Facts {
        int cameras = 0;  // the server's
        std::function<bool(int camera)> videoLost;
        std::function<bool(int module, int pin)> inputActive;
        std::function<bool(int camera)> recording;
    };
    using Print = std::function<void(const std::string& line)>;

    // A command of the device settings; nothing when `id` is not one of them. `rights` is the
    // account's rights word; the table's own right has been checked already.
    std::optional<wire::ReplyStatus> Command(wire::CommandId id, const wire::Request& request, std::uint32_t rights,
                                             const Facts& facts, wire::Bytes& out, const Print& print);

    // The block last saved by `id` (for `camera`, where the block is a camera's); empty when none.
    wire::Bytes Saved(wire::CommandId id, int camera = 0) const;
    // The cameras recording on request, bit c for camera c.
    std::uint32_t InstantRecording() const;
    // The cameras shown on the server's screen, likewise.
    std::uint32_t Popups() const;
    // The image features switched on for `camera` (kDefogFeature, kStabilizerFeature).
    std::uint32_t ImageFeatures(int camera) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, wire::Bytes> saved_;  // by command and camera
    std::uint32_t instant_ = 0;
    std::uint32_t popups_ = 0;
    std::map<int, std::uint32_t> imageFeatures_;  // by camera
};

}  // namespace devserver
