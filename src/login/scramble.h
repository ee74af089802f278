// The keyless scramble of credentials that the server undoes, and the hex digits it and the
// credential decoding share. It hides a password from a casual look at the wire or a file; it is
// not encryption.
#pragma once

#include <string>
#include <string_view>

namespace login {

// "A".."F" and "a".."f" give 10..15; any other character its code minus that of "0", unchecked.
int HexCharToValue(wchar_t c) noexcept;
// The upper-case hex digit of the low four bits.
wchar_t NibbleToHexChar(unsigned value) noexcept;

// Byte c at index i of a text of n bytes becomes (c + n - i) mod 256 in lower-case hex without a
// leading zero: "abc" gives "646464". The bytes are the text's ANSI bytes.
std::wstring ScrambleCredential(std::wstring_view text);

}  // namespace login
