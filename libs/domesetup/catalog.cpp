/*
 * Builds the list of domes from ini files: ReadDomes walks the numbered entries of Info.ini, and
 * ReadDomeFile fills one Dome from the file each entry names. The protocol is read first, because
 * its limits decide which addresses, presets and counts are accepted. A bad entry is skipped and
 * the rest of the list is kept. Nothing is remembered between calls.
 */
#include "domesetup/catalog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/domesetup.h"

namespace domesetup {

namespace {

// [DOME] entries looked at; the list itself holds kMaxDomes.
constexpr int kMaxEntries = 1024;

// n leaves out the terminator, so a value is cut to limit - 1 characters. A missing key or file
// gives an empty string.
std::string ReadText(const std::string& file, const char* section, const std::string& key, DWORD limit = 256) {
    std::string value(limit, '\0');
    const DWORD n = ::GetPrivateProfileStringA(section, key.c_str(), "", value.data(), limit, file.c_str());
    value.resize(n);
    return value;
}

// The fallback is for a missing key or file; a value that is not a number reads as 0.
int ReadInt(const std::string& file, const char* section, const char* key, int fallback) {
    return static_cast<int>(::GetPrivateProfileIntA(section, key, fallback, file.c_str()));
}

std::string Numbered(const char* format, int n) {
    char key[64];
    std::snprintf(key, sizeof(key), format, n);
    return key;
}

// Letter case doesn't matter. An unknown or empty type gives None, which ReadDomeFile refuses.
Family FamilyOf(const std::string& type) {
    if (::lstrcmpiA(type.c_str(), "PELCO-D") == 0) return Family::PelcoD;
    if (::lstrcmpiA(type.c_str(), "PELCO-P") == 0) return Family::PelcoP;
    if (::lstrcmpiA(type.c_str(), "VISCA") == 0) return Family::Visca;
    return Family::None;
}

bool FileExists(const std::string& path) {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Reads "10" as 10 and "16" as 16, but "17" as hexadecimal, 23. A leading zero also means
// hexadecimal: "010" is 16. Empty text, more than 8 characters, a negative number or trailing
// characters, as in "5x", give -1.
int AddressNumber(const std::string& text) noexcept {
    if (text.empty() || text.size() > 8) return -1;
    // "0" .. "16" exactly are decimal.
    bool small = false;
    for (int v = 0; v <= 16 && !small; ++v)
        small = text == std::to_string(v);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, small ? 10 : 16);
    if (!end || *end != '\0' || v < 0) return -1;
    return static_cast<int>(v);
}

// On false the dome may be partly filled, so the caller must drop it, as ReadDomes does.
bool ReadDomeFile(const std::string& path, Dome& dome) {
    if (!FileExists(path)) return false;
    dome.family = FamilyOf(ReadText(path, "PROTOCOL", "Type"));
    if (dome.family == Family::None) return false;
    const Limits limits = LimitsOf(dome.family);

    dome.addressTexts.clear();
    dome.addresses.clear();
    const int addressCount = std::clamp(ReadInt(path, "ADDR", "No", 0), 0, kMaxAddresses);
    for (int k = 1; k <= addressCount; ++k) {
        std::string text = ReadText(path, "ADDR", Numbered("Addr String %d", k), 10);  // 9 characters
        const int number = AddressNumber(text);
        // One address out of range refuses the whole file, unlike a bad auto function below.
        if (number < limits.minAddress || number > limits.maxAddress) return false;
        // The two lists grow together: addressTexts[i] is the text of addresses[i].
        dome.addressTexts.push_back(std::move(text));
        dome.addresses.push_back(number);
    }
    if (dome.addresses.empty()) return false;

    dome.presetCount = std::clamp(ReadInt(path, "PRESET", "No", 16), 0, std::min(limits.maxPreset, kMaxPresets));
    dome.ptSpeed = ReadInt(path, "Is SUPPLE", "PT SPEED", 0) != 0;
    dome.homePreset = ReadInt(path, "PROTOCOL", "Home Preset", 0);
    // An out-of-range home preset becomes 0, the same value as a missing one.
    if (dome.homePreset < 0 || dome.homePreset > limits.maxPreset) dome.homePreset = 0;
    dome.auxCount = std::clamp(ReadInt(path, "PROTOCOL", "Aux", 0), 0, limits.maxAux);

    dome.autoFunctions.clear();
    const int autoCount = std::clamp(ReadInt(path, "AUTO", "No", 0), 0, kMaxAutoFunctions);
    for (int k = 1; k <= autoCount; ++k) {
        AutoFunction f;
        f.name = ReadText(path, "AUTO", Numbered("Name %d", k), 33);
        f.preset = ReadInt(path, "AUTO", Numbered("Preset %d", k).c_str(), 0);
        if (f.name.empty() || f.preset < 1 || f.preset > limits.maxPreset) continue;  // a broken line only
        dome.autoFunctions.push_back(std::move(f));
    }
    return true;
}

std::vector<Dome> ReadDomes(const std::string& ptzFolder) {
    std::vector<Dome> domes;
    if (ptzFolder.empty()) return domes;
    const std::string setup = ptzFolder + "\\PTZSetup_new\\";
    const std::string list = setup + "Info.ini";
    const int count = std::clamp(ReadInt(list, "DOME", "No", 0), 0, kMaxEntries);
    // Entries count from 1. A gap in the numbers reads as an empty name and is skipped, and the
    // later entries are still read.
    for (int n = 1; n <= count; ++n) {
        Dome dome;
        dome.name = ReadText(list, "DOME", Numbered("Dome Name %d", n), kMaxPresetNameChars + 1);
        dome.iniName = ReadText(list, "DOME", Numbered("Ini Name %d", n), MAX_PATH);
        // A bare file name only: the list names files of its own folder.
        if (dome.name.empty() || dome.iniName.empty() || dome.iniName.find_first_of("\\/:") != std::string::npos ||
            dome.iniName.find("..") != std::string::npos)
            continue;
        if (!ReadDomeFile(setup + dome.iniName + ".ini", dome)) continue;
        dome.dialogName = "PTZ - " + dome.name;
        // A later entry with exactly the same name takes the earlier one's place in the list. This
        // works even when kMaxDomes is reached, when new names are dropped, so the loop goes on to
        // the last entry.
        auto same = std::find_if(domes.begin(), domes.end(), [&](const Dome& d) { return d.name == dome.name; });
        if (same != domes.end())
            *same = std::move(dome);
        else if (domes.size() < static_cast<std::size_t>(kMaxDomes))
            domes.push_back(std::move(dome));
    }
    return domes;
}

}  // namespace domesetup
