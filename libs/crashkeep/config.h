// The settings file's values, read strictly: a value that is not a whole decimal number in range is
// treated as missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace crashkeep {

std::optional<int32_t> ParseSetting(std::string_view text) noexcept;

// The integer under `key` of the section, or nothing when it is missing or malformed.
std::optional<int32_t> ReadSetting(const char* iniPath, const wchar_t* key) noexcept;

}  // namespace crashkeep
