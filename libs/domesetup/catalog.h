// The domes of the PTZ folder: the dome list "PTZSetup_new\Info.ini" and one file per dome.
//
// Besides the setup page's sections, a dome file of this library has
//   [PROTOCOL] "Type"        PELCO-D, PELCO-P or VISCA
//              "Home Preset" the preset a family without a home command calls for home (0: none)
//              "Aux"         auxiliary outputs (bounded by the family)
//   [AUTO]     "No", "Name %d", "Preset %d"   auto functions: each calls a preset of the dome's own
// A dome whose file is missing, names no known type or has no usable address is not listed.
#pragma once

#include <string>
#include <vector>

#include "domesetup/frames.h"

namespace domesetup {

struct AutoFunction {
    std::string name;
    int preset = 0;
};

struct Dome {
    std::string name;        // "Dome Name %d": the name the camera setup selects the dome by
    std::string dialogName;  // the control dialog's name and caption
    std::string iniName;     // "Ini Name %d"
    Family family = Family::None;
    std::vector<std::string> addressTexts;  // as the file has them
    std::vector<int> addresses;             // the numbers they stand for
    int presetCount = 16;
    bool ptSpeed = false;
    int homePreset = 0;
    int auxCount = 0;
    std::vector<AutoFunction> autoFunctions;
};

// The number an address text stands for: "0" .. "16" in decimal, anything else in hexadecimal
// (as the setup page shows them: "Addr: %s" and "Addr: 0x%s"); -1 when it is no number.
int AddressNumber(const std::string& text) noexcept;

// Reads the domes below `ptzFolder` (ANSI path, as the host hands it). At most kMaxDomes; an
// entry named twice keeps its first place and the later entry's file.
std::vector<Dome> ReadDomes(const std::string& ptzFolder);

// One dome file; false when it is missing or damaged.
bool ReadDomeFile(const std::string& path, Dome& dome);

}  // namespace domesetup
