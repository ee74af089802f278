// The credential routines that the connect sequence, the login and the audio start share: the
// keyless scramble the server undoes, and the Blowfish decoding of credentials that the page
// hands over enciphered under a key of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/guarded.h"

namespace link {

// "A".."F" and "a".."f" give 10..15; any other character its code minus that of "0", unchecked.
int HexCharToValue(wchar_t c) noexcept;
// The upper-case hex digit of the low four bits.
wchar_t NibbleToHexChar(unsigned value) noexcept;

// Byte c at index i of a text of n bytes becomes (c + n - i) mod 256 in lower-case hex without a
// leading zero: "abc" gives "646464". The bytes are the text's ANSI bytes.
std::wstring ScrambleCredential(std::wstring_view text);

// The page's credential key (SetInfo 115). While one is set, user names and passwords handed to
// the control are hex text of Blowfish-enciphered bytes.
class CredentialKey {
  public:
    // The longest key text taken, in characters.
    static constexpr size_t kMaxKeyLength = 127;

    // Sets the key; an empty key (the cipher needs a byte) or a longer one is refused, leaving the
    // key as it was. False when refused.
    bool Set(std::wstring_view key);
    void Clear() noexcept;
    bool IsSet();

    // A credential as the page gave it, made plain: unchanged while no key is set; otherwise the
    // hex text is decoded into bytes and its first 32 bytes deciphered, up to the first zero.
    // Hex text longer than kMaxCredentialLength characters is refused: nothing.
    static constexpr size_t kMaxCredentialLength = 127;
    std::optional<std::wstring> Decode(std::wstring_view credential);

  private:
    struct State {
        bool set = false;
        std::string key;  // ANSI bytes
    };
    win::Guarded<State> state_;
};

}  // namespace link
