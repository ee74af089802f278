// The server's inputs and outputs as its login describes them: up to nine modules of up to sixteen
// inputs and sixteen outputs, with their names. The description is the client library's and is read
// in place under the server-information lock; nothing is copied or kept, so a later login to a
// server with more modules reads its own description. Every count is cut to the control's tables
// and every index is checked against the count the server gave.
#pragma once

#include <cstdint>
#include <string>

#include "core/server_information.h"
#include "platform/io_records.h"
#include "platform/server_info.h"

namespace io {

inline constexpr int kMaxModules = streamclient::kMaxIOModules;
inline constexpr int kMaxPins = streamclient::kMaxIOPins;

// The I/O control dialog's capability bits.
inline constexpr uint32_t kCapInputs = 0x1;
inline constexpr uint32_t kCapOutputs = 0x10;
inline constexpr uint32_t kCapControl = 0x100;

// The queries on one description; null, or a description without its I/O part, reads as a server
// without I/O.
bool HasInputDevice(const streamclient::ServerInfo* info) noexcept;
bool HasOutputDevice(const streamclient::ServerInfo* info) noexcept;
int ModuleCountOf(const streamclient::ServerInfo* info) noexcept;              // 0..kMaxModules
int InputCountOf(const streamclient::ServerInfo* info, int module) noexcept;   // 0..kMaxPins
int OutputCountOf(const streamclient::ServerInfo* info, int module) noexcept;  // 0..kMaxPins
std::wstring InputNameOf(const streamclient::ServerInfo* info, int module, int pin);
std::wstring OutputNameOf(const streamclient::ServerInfo* info, int module, int pin);

class IOModel {
  public:
    explicit IOModel(core::ServerInformation& info) noexcept : info_(info) {}

    bool InputDevice();
    bool OutputDevice();
    int ModuleCount();
    int InputPinCount(int module);
    int OutputPinCount(int module);
    std::wstring InputPinName(int module, int pin);
    std::wstring OutputPinName(int module, int pin);
    // kCapInputs and kCapOutputs as present; kCapControl in device mode with both, in server mode
    // with the user's I/O right.
    uint32_t CapabilityBits(bool deviceMode, bool hasIORight);

  private:
    core::ServerInformation& info_;
};

}  // namespace io
