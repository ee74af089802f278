/*
 * Keeps the list of domes, the host's callbacks and one context per dome behind a single lock, and
 * turns commands into frames for the host to send. Create reads the list, and SetContext then
 * gives a dome the host's handle, without which nothing is sent. Command and DialogCommand both go
 * through Encode, which checks the dome's limits and builds the frames, and SendFrames, which
 * hands them over. Host functions are called with the lock released, so they may call back in. A
 * dome's number is its place in the list and loses its meaning when Create or Clear replaces that
 * list.
 */
#include "domesetup/engine.h"

#include <algorithm>
#include <cstring>

namespace domesetup {

namespace {

// Reads no further than `limit`, so a text without a terminator within that length is cut there.
// Null gives an empty string.
std::string Bounded(const char* text, std::size_t limit) {
    if (!text) return {};
    return std::string(text, ::strnlen(text, limit));
}

}  // namespace

// Takes a step either counted from 1 or offset by kSpeedStepBase, and scales it to at most 63,
// rounded to the nearest. The top step gives exactly 63. Zero, negative values and numbers between
// the two ranges count as step 1; anything above the offset range counts as the top step.
int SpeedOfStep(int speed) noexcept {
    int step = 1;
    if (speed >= kSpeedStepBase + 1 && speed <= kSpeedStepBase + kSpeedSteps)
        step = speed - kSpeedStepBase;
    else if (speed >= 1 && speed <= kSpeedSteps)
        step = speed;
    else if (speed > kSpeedStepBase + kSpeedSteps)
        step = kSpeedSteps;
    return (step * 63 + kSpeedSteps / 2) / kSpeedSteps;
}

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

// The flags say which functions are to be replaced; the rest stay. A flagged null takes the
// function away. send, setValue and getValue share one flag and change together.
void Engine::SetCallbacks(const Callbacks& u, bool setCurrent, bool data, bool transact, bool presetName,
                          bool capability, bool ui, bool relayData) {
    auto s = state_.Lock();
    Callbacks& c = s->callbacks;
    if (setCurrent) c.setCurrent = u.setCurrent;
    if (data) {
        c.send = u.send;
        c.setValue = u.setValue;
        c.getValue = u.getValue;
    }
    if (transact) c.transact = u.transact;
    if (presetName) c.presetName = u.presetName;
    if (capability) c.capability = u.capability;
    if (ui) c.ui = u.ui;
    if (relayData) c.data = u.data;
}

void Engine::SetFolders(const char* resourceFolder, const char* ptzFolder) {
    auto s = state_.Lock();
    // Null leaves a folder as it was. A new PTZ folder takes effect at the next Create.
    if (resourceFolder) s->resourceFolder = Bounded(resourceFolder, kMaxFolderChars);
    if (ptzFolder) s->ptzFolder = Bounded(ptzFolder, kMaxFolderChars);
}

Callbacks Engine::GetCallbacks() {
    return state_.Lock()->callbacks;
}

bool Engine::Create() {
    std::string folder = state_.Lock()->ptzFolder;
    std::vector<Dome> domes = ReadDomes(folder);  // file reads outside the lock
    auto s = state_.Lock();
    s->domes = std::move(domes);
    // Runs parallel to the dome list. Context, SetContext and SendFrames check the index against
    // the domes alone, so both must have the same length.
    s->contexts.assign(s->domes.size(), nullptr);
    // The names are filed under dome numbers, which may mean other domes after a new read.
    s->presetNames.clear();
    s->selected = -1;
    s->created = true;
    return true;
}

// Callbacks and folders stay, so Create can follow without setting them again.
void Engine::Clear() {
    auto s = state_.Lock();
    s->domes.clear();
    s->contexts.clear();
    s->presetNames.clear();
    s->selected = -1;
    s->created = false;
}

// Call with the lock held, and use the pointer no longer than that: Create and Clear free what it
// points to.
const Dome* Engine::DomeAt(const State& state, int dome) const {
    if (dome < 0 || static_cast<std::size_t>(dome) >= state.domes.size()) return nullptr;
    return &state.domes[static_cast<std::size_t>(dome)];
}

int Engine::DomeCount() {
    return static_cast<int>(state_.Lock()->domes.size());
}

// Gives a pointer into the dome list, good until the next Create or Clear. The same goes for
// AddressText and AutoName.
const char* Engine::DomeName(int dome, int form) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    if (!d) return nullptr;
    if (form == 1) return d->name.c_str();
    if (form == 2) return d->dialogName.c_str();
    return nullptr;
}

int Engine::FindDialog(const char* dialogName) {
    if (!dialogName) return -1;
    const std::string name = Bounded(dialogName, 256);
    auto s = state_.Lock();
    // The match is exact, including upper and lower case; of equal names the first is found.
    for (std::size_t i = 0; i < s->domes.size(); ++i)
        if (s->domes[i].dialogName == name) return static_cast<int>(i);
    return -1;
}

int Engine::AddressCount(int dome) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    return d ? static_cast<int>(d->addresses.size()) : 0;
}

const char* Engine::AddressText(int dome, int addressIndex) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    if (!d || addressIndex < 0 || static_cast<std::size_t>(addressIndex) >= d->addressTexts.size()) return nullptr;
    return d->addressTexts[static_cast<std::size_t>(addressIndex)].c_str();
}

int Engine::AddressNumberOf(int dome, int addressIndex) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    if (!d || addressIndex < 0 || static_cast<std::size_t>(addressIndex) >= d->addresses.size()) return -1;
    return d->addresses[static_cast<std::size_t>(addressIndex)];
}

void Engine::SetContext(int dome, void* context) {
    auto s = state_.Lock();
    // A null context is allowed and makes SendFrames refuse the dome until another is set.
    if (DomeAt(*s, dome)) s->contexts[static_cast<std::size_t>(dome)] = context;
}

void* Engine::Context(int dome) {
    auto s = state_.Lock();
    return DomeAt(*s, dome) ? s->contexts[static_cast<std::size_t>(dome)] : nullptr;
}

bool Engine::Supports(int dome, int function) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    if (!d) return false;
    switch (function) {
        case kFunctionHome:
            // A family without a home command still has one when the dome file names a preset for
            // it; Encode makes the same substitution.
            return HasCommand(d->family, kHome) || d->homePreset > 0;
        case kFunctionAutoFocus:
            return HasCommand(d->family, kAutoFocus);
        case kFunctionPresets:
            return d->presetCount > 0;
        case kFunctionAutoFunctions:
            return !d->autoFunctions.empty();
        case kFunctionAux:
            return d->auxCount > 0;
        case kFunctionIris:
            return HasCommand(d->family, kIrisOpen);
        case kFunctionOsd:
            return HasCommand(d->family, kMenuOpen);
        default:
            return false;  // kFunctionPosition and the rest: none of these families
    }
}

Family Engine::FamilyOf(int dome) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    return d ? d->family : Family::None;
}

int Engine::PresetCount(int dome) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    return d ? d->presetCount : 0;
}

bool Engine::PtSpeed(int dome) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    return d && d->ptSpeed;
}

int Engine::AutoCount(int dome) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    return d ? static_cast<int>(d->autoFunctions.size()) : 0;
}

const char* Engine::AutoName(int dome, int index) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    if (!d || index < 0 || static_cast<std::size_t>(index) >= d->autoFunctions.size()) return nullptr;
    return d->autoFunctions[static_cast<std::size_t>(index)].name.c_str();
}

bool Engine::SetPresetName(int dome, int addressIndex, int index, const char* name) {
    if (!name) return false;
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    // Measured against kMaxPresets, not the dome's own count. Names beyond that count are stored,
    // but View does not list them.
    if (!d || addressIndex < 0 || static_cast<std::size_t>(addressIndex) >= d->addresses.size() || index < 0 ||
        index >= kMaxPresets)
        return false;
    s->presetNames[{dome, addressIndex}][index] = Bounded(name, kMaxPresetNameChars);
    return true;
}

int Engine::CopyPresetName(int dome, int addressIndex, int index, char* out, int size) {
    if (!out || size <= 0) return 0;
    // Cleared before the search, so the caller gets an empty string when there is no such name.
    out[0] = '\0';
    auto s = state_.Lock();
    auto names = s->presetNames.find({dome, addressIndex});
    if (names == s->presetNames.end()) return 0;
    auto name = names->second.find(index);
    if (name == names->second.end()) return 0;
    // Leaves room for the terminator: "Entrance" into 5 bytes gives "Entr" and returns 4.
    const std::size_t n = std::min(name->second.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, name->second.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

bool Engine::Encode(int dome, int code, int parameter, int addressIndex, int speed63, int lensSpeed, Frames& out) {
    auto s = state_.Lock();
    const Dome* d = DomeAt(*s, dome);
    if (!d || addressIndex < 0 || static_cast<std::size_t>(addressIndex) >= d->addresses.size()) return false;
    Request r;
    r.code = code;
    r.parameter = parameter;
    r.address = d->addresses[static_cast<std::size_t>(addressIndex)];
    r.speed = d->ptSpeed ? speed63 : 63 / 2;  // a dome that takes no speed gets one middle speed
    // Spreads the steps 0 .. 7 over 0 .. 63: step 3 becomes 27, step 7 becomes 63.
    r.lensSpeed = std::clamp(lensSpeed, 0, 7) * 9;
    if (code == kAutoFunction) {
        // Here the parameter is an index from 0 into the auto functions. The preset found there
        // goes out as the dome file gives it, without the check against presetCount below.
        if (parameter < 0 || static_cast<std::size_t>(parameter) >= d->autoFunctions.size()) return false;
        r.code = kGotoPreset;
        r.parameter = d->autoFunctions[static_cast<std::size_t>(parameter)].preset;
    } else if (code == kHome && !HasCommand(d->family, kHome)) {
        if (d->homePreset <= 0) return false;
        r.code = kGotoPreset;
        r.parameter = d->homePreset;
    } else if ((code == kGotoPreset || code == kSetPreset || code == kClearPreset) && parameter > d->presetCount) {
        // Presets count from 1, so the count itself is the last one allowed: with 16 presets, 16
        // passes and 17 is refused.
        return false;
    } else if ((code == kAuxOn || code == kAuxOff) && (parameter > d->auxCount || d->auxCount == 0)) {
        // A dome without auxiliary outputs refuses the command whatever its parameter.
        return false;
    }
    // The qualified name is needed, as this member function hides the free one. An empty result
    // means there is nothing to send for this request.
    out = domesetup::Encode(d->family, r);
    return !out.empty();
}

bool Engine::SendFrames(int dome, const Frames& frames) {
    SendDataFn send;
    void* context;
    {
        // Function and context are copied under one lock, so they belong together, and the lock is
        // gone before the host is called.
        auto s = state_.Lock();
        if (!DomeAt(*s, dome)) return false;
        send = s->callbacks.send;
        context = s->contexts[static_cast<std::size_t>(dome)];
    }
    if (!send || !context || frames.empty()) return false;
    // The two arrays run in step and point into `frames`, so the pointers hold for the length of
    // the call. All frames of a command go out in one send.
    std::vector<const std::uint8_t*> buffers;
    std::vector<int> lengths;
    for (const Frame& f : frames) {
        buffers.push_back(f.data());
        lengths.push_back(static_cast<int>(f.size()));
    }
    return send(context, static_cast<int>(frames.size()), buffers.data(), lengths.data()) != 0;
}

bool Engine::Command(int dome, int code, int parameter, int addressIndex, int speed) {
    Frames frames;
    // Takes a speed step and the caller's address, whereas DialogCommand takes 1 .. 63 and asks
    // the host for the address.
    if (!Encode(dome, code, parameter, addressIndex, SpeedOfStep(speed), 0, frames)) return false;
    return SendFrames(dome, frames);
}

bool Engine::DialogCommand(int dome, int code, int parameter, int speed63, int lensSpeed) {
    void* context = Context(dome);
    GetValueFn get = GetCallbacks().getValue;
    const int addressIndex = context && get ? get(context, kValueAddress) : 0;
    Frames frames;
    if (!Encode(dome, code, parameter, addressIndex, std::clamp(speed63, 1, 63), lensSpeed, frames)) return false;
    return SendFrames(dome, frames);
}

std::optional<DomeView> Engine::View(int dome) {
    void* context = Context(dome);
    GetValueFn get = GetCallbacks().getValue;
    // Asked before the lock is taken, because the host's function may itself call the engine.
    const int addressIndex = context && get ? get(context, kValueAddress) : 0;
    DomeView v;
    {
        auto s = state_.Lock();
        const Dome* d = DomeAt(*s, dome);
        if (!d) return std::nullopt;
        v.index = dome;
        v.name = d->name;
        v.dialogName = d->dialogName;
        v.family = d->family;
        v.presetCount = d->presetCount;
        v.ptSpeed = d->ptSpeed;
        for (const AutoFunction& f : d->autoFunctions)
            v.autoFunctions.push_back(f.name);
        auto names = s->presetNames.find({dome, addressIndex});
        // Adds one entry per preset, empty where no name is set, so that presetNames is as long as
        // presetCount and a preset's index can be used directly.
        for (int i = 0; i < d->presetCount; ++i) {
            std::string name;
            if (names != s->presetNames.end()) {
                auto n = names->second.find(i);
                if (n != names->second.end()) name = n->second;
            }
            v.presetNames.push_back(std::move(name));
        }
    }
    // Supports takes the lock itself, so these calls must stay outside the block above.
    v.home = Supports(dome, kFunctionHome);
    v.autoFocus = Supports(dome, kFunctionAutoFocus);
    v.iris = Supports(dome, kFunctionIris);
    v.aux = Supports(dome, kFunctionAux);
    v.osd = Supports(dome, kFunctionOsd);
    return v;
}

int Engine::Selected() {
    return state_.Lock()->selected;
}

void Engine::Select(int dome) {
    auto s = state_.Lock();
    // A number without a dome clears the selection instead of keeping the old one.
    s->selected = DomeAt(*s, dome) ? dome : -1;
}

}  // namespace domesetup
