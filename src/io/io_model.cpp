#include "io/io_model.h"

#include <algorithm>

#include "win/text.h"

namespace io {

namespace {

using streamclient::ServerInfo;
using streamclient::ServerIOModule;
using streamclient::ServerIOPinEntry;

const ServerIOModule* Module(const ServerInfo* info, int module) noexcept {
    if (module < 0 || module >= ModuleCountOf(info) || !info->io->modules) return nullptr;
    return &info->io->modules[module];
}

int PinCount(int32_t count, const ServerIOPinEntry* pins) noexcept {
    return pins ? std::clamp(count, 0, kMaxPins) : 0;
}

std::wstring PinName(int32_t count, const ServerIOPinEntry* pins, int pin) {
    if (pin < 0 || pin >= PinCount(count, pins)) return {};
    return win::FromAnsi(pins[pin].name);
}

}  // namespace

bool HasInputDevice(const ServerInfo* info) noexcept {
    return info && info->io && info->inputDevice != 0;
}
bool HasOutputDevice(const ServerInfo* info) noexcept {
    return info && info->io && info->outputDevice != 0;
}

int ModuleCountOf(const ServerInfo* info) noexcept {
    return info && info->io && info->io->modules ? std::clamp(info->io->moduleCount, 0, kMaxModules) : 0;
}

int InputCountOf(const ServerInfo* info, int module) noexcept {
    const ServerIOModule* m = Module(info, module);
    return m ? PinCount(m->inputCount, m->inputs) : 0;
}

int OutputCountOf(const ServerInfo* info, int module) noexcept {
    const ServerIOModule* m = Module(info, module);
    return m ? PinCount(m->outputCount, m->outputs) : 0;
}

std::wstring InputNameOf(const ServerInfo* info, int module, int pin) {
    const ServerIOModule* m = Module(info, module);
    return m ? PinName(m->inputCount, m->inputs, pin) : std::wstring();
}

std::wstring OutputNameOf(const ServerInfo* info, int module, int pin) {
    const ServerIOModule* m = Module(info, module);
    return m ? PinName(m->outputCount, m->outputs, pin) : std::wstring();
}

bool IOModel::InputDevice() {
    return info_.With([](const ServerInfo* info) { return HasInputDevice(info); });
}
bool IOModel::OutputDevice() {
    return info_.With([](const ServerInfo* info) { return HasOutputDevice(info); });
}
int IOModel::ModuleCount() {
    return info_.With([](const ServerInfo* info) { return ModuleCountOf(info); });
}
int IOModel::InputPinCount(int module) {
    return info_.With([module](const ServerInfo* info) { return InputCountOf(info, module); });
}
int IOModel::OutputPinCount(int module) {
    return info_.With([module](const ServerInfo* info) { return OutputCountOf(info, module); });
}
std::wstring IOModel::InputPinName(int module, int pin) {
    return info_.With([module, pin](const ServerInfo* info) { return InputNameOf(info, module, pin); });
}
std::wstring IOModel::OutputPinName(int module, int pin) {
    return info_.With([module, pin](const ServerInfo* info) { return OutputNameOf(info, module, pin); });
}

uint32_t IOModel::CapabilityBits(bool deviceMode, bool hasIORight) {
    const bool inputs = InputDevice();
    const bool outputs = OutputDevice();
    uint32_t bits = (inputs ? kCapInputs : 0) | (outputs ? kCapOutputs : 0);
    if (deviceMode ? inputs && outputs : hasIORight) bits |= kCapControl;
    return bits;
}

}  // namespace io
