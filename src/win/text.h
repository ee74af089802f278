// Text crosses out of UTF-16 here only: into UTF-8 for our own wire, and into ANSI bytes, bounded
// and always terminated, where a record fixes a byte array.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace win {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Copies `text` into `out` in the ANSI code page, cut to fit with its terminating zero; the rest of
// `out` is left as it was. Returns the bytes written before the zero; nothing is written when `out`
// is empty.
std::size_t CopyAnsi(std::wstring_view text, std::span<char> out) noexcept;

// The text of an ANSI byte array: the bytes up to the first zero, or all of them when there is none.
std::wstring FromAnsi(std::span<const char> bytes);
// A text's ANSI bytes, without a terminator, where the bytes themselves are what counts (a key, a
// scrambled credential).
std::string ToAnsi(std::wstring_view text);

}  // namespace win
