#include "crashkeep/config.h"

#include <windows.h>

#include <charconv>
#include <string>

#include "platform/crashkeep.h"

namespace crashkeep {

std::optional<int32_t> ParseSetting(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int32_t> ReadSetting(const char* iniPath, const wchar_t* key) noexcept {
    // The section and keys are plain ASCII: their narrow forms are the same letters.
    auto narrow = [](const wchar_t* wide) {
        std::string text;
        for (; *wide; ++wide)
            text += static_cast<char>(*wide);
        return text;
    };
    try {
        char value[32]{};
        const DWORD length = ::GetPrivateProfileStringA(narrow(kConfigSection).c_str(), narrow(key).c_str(), "", value,
                                                        sizeof value, iniPath);
        // A value that filled the buffer was cut: no number of ours is that long.
        if (length >= sizeof value - 1) return std::nullopt;
        return ParseSetting({value, length});
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace crashkeep
