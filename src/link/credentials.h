// The Blowfish decoding of credentials that the page hands over enciphered under a key of its
// own. The keyless scramble that the login and the audio start share is in login/scramble.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/guarded.h"

namespace link {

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
