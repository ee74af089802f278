/*
 * Turns the INI files under the PTZ folder into plain values through the Windows profile
 * functions. Nothing is kept between calls, so each call reads the files again. ReadDomeList and
 * LoadDomeFile start from the same list file: a name the first returns is the key by which the
 * second finds that dome's own file. Counts are clamped before they bound a loop.
 */
#include "ptz/setup_ini.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/domesetup.h"

namespace ptz {

namespace {

constexpr wchar_t kDomeSection[] = L"DOME";

std::wstring ListPath(const std::wstring& folder) {
    return folder + L"\\" + domesetup::kDomeListFile;
}

// A value of at most `maxChars` characters; empty when the key is missing.
std::wstring ReadText(const std::wstring& path, const wchar_t* section, const std::wstring& key,
                      int maxChars = kMaxIniValueChars) {
    std::array<wchar_t, kMaxIniValueChars + 1> buffer{};
    // The size passed to Windows includes the terminator: for 9 characters it is 10, and a longer
    // value is cut to 9.
    const int size = std::clamp(maxChars, 0, kMaxIniValueChars) + 1;
    const DWORD n =
        ::GetPrivateProfileStringW(section, key.c_str(), L"", buffer.data(), static_cast<DWORD>(size), path.c_str());
    return std::wstring(buffer.data(), std::min<DWORD>(n, static_cast<DWORD>(size - 1)));
}

int ReadInt(const std::wstring& path, const wchar_t* section, const wchar_t* key, int fallback) {
    // The call returns a UINT; the cast turns a fallback of -1 back into -1.
    return static_cast<int>(::GetPrivateProfileIntW(section, key, fallback, path.c_str()));
}

// A count of entries, 0 when negative, at most `most`.
int ReadCount(const std::wstring& path, const wchar_t* section, const wchar_t* key, int most) {
    return std::clamp(ReadInt(path, section, key, 0), 0, most);
}

// The space is part of the key: Numbered(L"BAUD", 2) gives "BAUD 2".
std::wstring Numbered(const wchar_t* key, int n) {
    return std::wstring(key) + L" " + std::to_wstring(n);
}

}  // namespace

bool IsDomeListed(std::wstring_view shortName, int32_t serverType) {
    // Matches the marker anywhere in the short name, not just at its start.
    const bool camera = shortName.find(L"IPCAM_") != std::wstring_view::npos;
    switch (serverType) {
        case kServerTypeIPCamera:
            return shortName == L"IPCAM_Korvane_VISCA" || !camera;
        case kServerType500:
        case kServerType504:
            return !camera && shortName != L"DMAX";
        default:
            return !camera;
    }
}

std::vector<std::wstring> ReadDomeList(const std::wstring& ptzFolder, int32_t serverType) {
    std::vector<std::wstring> names;
    if (ptzFolder.empty()) return names;
    const std::wstring path = ListPath(ptzFolder);
    const int count = ReadCount(path, kDomeSection, L"No", kMaxListedDomes);
    // Needed because the loop below starts at 0 and would look for an entry 0 even with a count of
    // 0.
    if (count == 0) return names;
    // The list's numbers start at 1; an entry 0 is taken too when a file has one.
    for (int n = 0; n <= count; ++n) {
        const std::wstring shortName = ReadText(path, kDomeSection, Numbered(L"Dome Name Short", n));
        // A gap in the numbering costs only its own entry here, while LoadDomeFile gives up at an
        // empty name.
        if (shortName.empty() || !IsDomeListed(shortName, serverType)) continue;
        std::wstring name = ReadText(path, kDomeSection, Numbered(L"Dome Name", n));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// The codes are not list positions: code 0 is Even, at position 2, and code 3 is Odd, at position
// 1.
std::optional<ParityPosition> ParityOfCode(int code) noexcept {
    switch (code) {
        case 0:
            return ParityPosition::Even;
        case 1:
        case 2:
            return ParityPosition::None;
        case 3:
            return ParityPosition::Odd;
        case 4:
            return ParityPosition::Space;
        default:
            return std::nullopt;
    }
}

std::wstring AddressText(std::wstring_view value) {
    // Compares text, not numbers: "9" gives "Addr: 9", but "09" gives "Addr: 0x09".
    for (int a = 0; a <= 16; ++a)
        if (value == std::to_wstring(a)) return L"Addr: " + std::wstring(value);
    return L"Addr: 0x" + std::wstring(value);
}

std::optional<DomeFile> LoadDomeFile(const std::wstring& ptzFolder, std::wstring_view domeName) {
    if (domeName.empty() || ptzFolder.empty()) return std::nullopt;
    const std::wstring list = ListPath(ptzFolder);
    const int domes = ReadCount(list, kDomeSection, L"No", kMaxListedDomes);
    if (domes == 0) return std::nullopt;
    std::wstring fileName;
    // A match does not end the scan, so a later duplicate replaces the file name, and an empty
    // name after the match still gives nothing.
    for (int n = 1; n <= domes; ++n) {
        const std::wstring name = ReadText(list, kDomeSection, Numbered(L"Dome Name", n));
        if (name.empty()) return std::nullopt;
        if (name != domeName) continue;
        const std::wstring ini = ReadText(list, kDomeSection, Numbered(L"Ini Name", n));
        if (ini.empty()) return std::nullopt;
        fileName = ini + L".ini";
    }
    if (fileName.empty()) return std::nullopt;
    const std::wstring path = ptzFolder + L"\\" + domesetup::kSetupFolder + L"\\" + fileName;

    DomeFile dome;
    const int bauds = ReadCount(path, L"BAUD RATE", L"No", kMaxBaudRates);
    for (int k = 1; k <= bauds; ++k) {
        std::wstring baud = ReadText(path, L"BAUD RATE", Numbered(L"BAUD", k));
        if (baud.empty()) return dome;  // incomplete: nothing after the baud rates is read
        dome.baudRates.push_back(std::move(baud));
    }
    // Also reached with a baud count of 0, so an empty baud list can be complete.
    dome.complete = true;
    dome.ptSpeed = ReadInt(path, L"Is SUPPLE", L"PT SPEED", 0) != 0;
    if (dome.ptSpeed) dome.speedSteps = ReadCount(path, L"REMOTE PT SPEED", L"Speed No", kMaxSpeedSteps);
    const int addresses = ReadCount(path, L"ADDR", L"No", kMaxDomeAddresses);
    // A missing address still adds an entry, "Addr: 0x", so address k stays at position k - 1;
    // camera records store that position.
    for (int k = 1; k <= addresses; ++k)
        dome.addresses.push_back(AddressText(ReadText(path, L"ADDR", Numbered(L"Addr String", k), kMaxAddressChars)));
    // ParityOfCode knows no -1, so a file without the key leaves the page's parity selection
    // alone.
    dome.parityCode = ReadInt(path, L"PARITY", L"No", -1);
    // ReadCount would turn a missing key into 0; here it gives 16, and only a present value can
    // give 0.
    dome.presetCount = std::clamp(ReadInt(path, L"PRESET", L"No", kDefaultDomePresets), 0, kMaxDomePresets);
    return dome;
}

}  // namespace ptz
