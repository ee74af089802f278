#include "link/credentials.h"

#include <array>
#include <span>

#include "win/text.h"
#include "login/blowfish.h"
#include "login/scramble.h"

namespace link {

namespace {

// The enciphered part of a credential: four blocks.
constexpr size_t kCipherBytes = 32;
constexpr size_t kBufferBytes = 128;

}  // namespace

bool CredentialKey::Set(std::wstring_view key) {
    key = key.substr(0, key.find(L'\0'));  // the key is the text up to its end
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    std::string bytes = win::ToAnsi(key);
    if (bytes.empty() || bytes.size() > kMaxKeyLength) return false;
    auto state = state_.Lock();
    state->set = true;
    state->key = std::move(bytes);
    return true;
}

void CredentialKey::Clear() noexcept {
    auto state = state_.Lock();
    state->set = false;
    state->key.clear();
}

bool CredentialKey::IsSet() {
    return state_.Lock()->set;
}

std::optional<std::wstring> CredentialKey::Decode(std::wstring_view credential) {
    std::string key;
    {
        auto state = state_.Lock();
        if (!state->set) return std::wstring(credential);
        key = state->key;
    }
    if (credential.empty()) return std::wstring();
    if (credential.size() > kMaxCredentialLength) return std::nullopt;

    // Pairs of hex digits from the start; an odd last digit pairs with the terminating zero.
    std::array<uint8_t, kBufferBytes> bytes{};
    for (size_t i = 0; i < credential.size(); i += 2) {
        wchar_t low = i + 1 < credential.size() ? credential[i + 1] : L'\0';
        bytes[i / 2] =
            static_cast<uint8_t>(login::HexCharToValue(credential[i]) * 16 + (login::HexCharToValue(low) & 15));
    }

    login::Blowfish cipher;
    if (!cipher.Initialize({reinterpret_cast<const uint8_t*>(key.data()), key.size()})) return std::nullopt;
    std::array<uint8_t, kCipherBytes + 1> plain{};  // one more: the text always ends
    cipher.Decode(std::span(bytes).first(kCipherBytes), std::span(plain).first(kCipherBytes), kCipherBytes);
    return win::FromAnsi({reinterpret_cast<const char*>(plain.data()), kCipherBytes});
}

}  // namespace link
