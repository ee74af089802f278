// Text in the ANSI code page, where a record or a peer fixes bytes: read bounded by the array it
// lies in, written without a terminator of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace core {

// The bytes up to the first zero, or the whole span when it holds none.
std::wstring FromAnsi(std::span<const char> bytes);
std::string ToAnsi(std::wstring_view text);

}  // namespace core
