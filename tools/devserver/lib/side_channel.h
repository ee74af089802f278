// The development server's end of the login side channel (connection type 1 on the command
// port): the session id, the data connection that names it, the ready words, and the requests
// (verification query, public key, encryption mode, the plain, encrypted and extended logins, the
// account change, the password hint). Its bytes are described in docs/protocol.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wire/bytes.h"

namespace devserver::side {

// Session ids are at least this, so that the u32 a side channel's data connection starts with
// cannot be taken for the first four bytes of a frame (a u16 kind and a zero u16) on the data port.
inline constexpr std::uint32_t kFirstSessionId = 0x10000;

// Request codes.
enum Code : std::uint8_t {
    kLogout = 0x03,
    kLogin = 0x07,
    kQueryVerification = 0x13,
    kPublicKey = 0x41,
    kLoginEncrypted = 0x42,
    kEncryptMode = 0x43,
    kLoginEx = 0x44,
    kPasswordHint = 0x45,
};

// The versions from which a server knows a request.
inline constexpr std::uint32_t kEncryptionVersion = 6900;  // 0x41, 0x42, 0x43
inline constexpr std::uint32_t kExtendedVersion = 8032;    // 0x44, 0x45, and "FAQ" in the handshake
bool Knows(std::uint32_t version, std::uint8_t code) noexcept;

// Result codes of 0x44.
inline constexpr std::uint16_t kAccepted = 0;
inline constexpr std::uint16_t kRefused = 1;         // unknown user, wrong password or check byte
inline constexpr std::uint16_t kBadNewAccount = 2;   // a change to an empty or too long password or hint
inline constexpr std::uint16_t kMustChange = 65518;  // the password must be changed first

// A login payload: text 1 (the scrambled password), text 2 (the user name), `zeros` zero bytes,
// and the check-byte pair when there is one. Nothing when it is not exactly that.
struct LoginFields {
    std::string text1;
    std::string text2;
    std::optional<std::uint8_t> check;
};
std::optional<LoginFields> ParseLogin(wire::ByteView payload, std::size_t zeros);

// An account-change payload: four texts and the check-byte pair.
struct ChangeFields {
    std::string text1;  // the scrambled old password
    std::string text2;  // the user name
    std::string text3;  // the new password
    std::string text4;  // the new hint
    std::uint8_t check = 0;
};
std::optional<ChangeFields> ParseChange(wire::ByteView payload);

// The control's keyless scramble of a credential's ANSI bytes: byte c at index i of n becomes
// (c + n - i) mod 256 in lower-case hex without a leading zero. The server compares scrambled
// forms; the scramble is not encryption.
std::string Scramble(std::string_view bytes);

}  // namespace devserver::side
