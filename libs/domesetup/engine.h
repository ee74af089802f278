// The state of one copy of the library: the host's callbacks, the domes, each dome's context and
// preset names, and the command engine. One lock covers it all; no callback runs under it.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domesetup/catalog.h"
#include "platform/domesetup.h"
#include "win/guarded.h"

namespace domesetup {

struct Callbacks {
    SetCurrentFn setCurrent = nullptr;
    SendDataFn send = nullptr;
    SetValueFn setValue = nullptr;
    GetValueFn getValue = nullptr;
    SerialTransactFn transact = nullptr;
    PresetNameFn presetName = nullptr;
    CapabilityBitFn capability = nullptr;
    RelayFn ui = nullptr;
    RelayFn data = nullptr;
};

// What a dialog needs to know of its dome, copied out of the engine.
struct DomeView {
    int index = -1;
    std::string name, dialogName;
    Family family = Family::None;
    int presetCount = 0;
    bool ptSpeed = false;
    bool home = false, autoFocus = false, iris = false, aux = false, osd = false;
    std::vector<std::string> autoFunctions;
    std::vector<std::string> presetNames;  // of the address the host gives, presetCount long
};

class Engine {
  public:
    static Engine& Instance();

    void SetCallbacks(const Callbacks& update, bool setCurrent, bool data, bool transact, bool presetName,
                      bool capability, bool ui, bool relayData);
    void SetFolders(const char* resourceFolder, const char* ptzFolder);
    Callbacks GetCallbacks();
    bool Create();  // New: reads the domes
    void Clear();   // Delete

    int DomeCount();
    // Null for an unknown dome; valid until the next Create or Clear.
    const char* DomeName(int dome, int form);
    int FindDialog(const char* dialogName);
    int AddressCount(int dome);
    const char* AddressText(int dome, int addressIndex);
    int AddressNumberOf(int dome, int addressIndex);
    void SetContext(int dome, void* context);
    void* Context(int dome);

    bool Supports(int dome, int function);
    Family FamilyOf(int dome);
    int PresetCount(int dome);
    bool PtSpeed(int dome);
    int AutoCount(int dome);
    const char* AutoName(int dome, int index);
    bool SetPresetName(int dome, int addressIndex, int index, const char* name);
    int CopyPresetName(int dome, int addressIndex, int index, char* out, int size);

    // SetCommand: the command layer's speed. Sends the frames through the dome's context; true
    // when there was something to send and the host took it.
    bool Command(int dome, int code, int parameter, int addressIndex, int speed);
    // The dialogs' commands: pan-tilt speed 1 .. 63, lens speed 0 .. 7 (0 standard).
    bool DialogCommand(int dome, int code, int parameter, int speed63, int lensSpeed);

    std::optional<DomeView> View(int dome);

    int Selected();
    void Select(int dome);

  private:
    struct State {
        Callbacks callbacks;
        std::string resourceFolder, ptzFolder;
        std::vector<Dome> domes;
        std::vector<void*> contexts;
        // Preset names by (dome, address index), then preset index.
        std::map<std::pair<int, int>, std::map<int, std::string>> presetNames;
        int selected = -1;
        bool created = false;
    };

    const Dome* DomeAt(const State& state, int dome) const;
    bool SendFrames(int dome, const Frames& frames);
    bool Encode(int dome, int code, int parameter, int addressIndex, int speed63, int lensSpeed, Frames& out);

    win::Guarded<State> state_;
};

// The five steps of the command layer's speed as a pan-tilt speed of 1 .. 63.
int SpeedOfStep(int speed) noexcept;

}  // namespace domesetup
