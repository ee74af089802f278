// The manifest's signature, checked through the system's cryptography against the installation's
// public key: RSA PKCS #1 v1.5 with SHA-256. The key is the base64 text of a DER
// SubjectPublicKeyInfo on one line (the body of a "PUBLIC KEY" PEM file), at least 2048 bits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace updater {

enum class SignatureCheck { Valid, NoKey, Invalid };

// `signature` is big-endian, as signing tools write it. NoKey when `publicKeyBase64` is empty or
// not a usable RSA key.
SignatureCheck VerifySignature(std::string_view publicKeyBase64, std::span<const std::uint8_t> message,
                               std::span<const std::uint8_t> signature) noexcept;

// SHA-256 through the same provider; false when it is not available.
bool Sha256(std::span<const std::uint8_t> bytes, std::array<std::uint8_t, 32>& out) noexcept;

}  // namespace updater
