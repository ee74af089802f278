// KrCrypto.dll: encrypts the login side channel's login and account requests under a public key
// that the server hands out for each request.
//
// Binary contract, both sides built by the same 32-bit compiler: the three exports are extern "C"
// and __cdecl, so they keep their plain names in the export table and are found by name at run
// time; nothing is thrown across the boundary.
//
// The key the server hands out is an RSA public key as a CryptoAPI PUBLICKEYBLOB (BLOBHEADER,
// RSAPUBKEY, modulus little-endian) of 2048 to 16384 bits; the payload is encrypted with RSA-OAEP
// (SHA-1), so its length is the modulus length and a 2048-bit key carries up to 214 bytes. The
// result is the ciphertext in RSA's usual big-endian order, the reverse of CryptoAPI's own.
#pragma once

#include <cstdint>

namespace krcrypto {

// A result of the library, released with KrFreeCryptBuffer.
struct CryptBuffer {
    int32_t length;
    uint8_t* bytes;
};
static_assert(sizeof(CryptBuffer) == 8);

inline constexpr char kIsSupportName[] = "IsSupportKrCryp";
inline constexpr char kEncryptName[] = "KrEncryptByKeyEz";
inline constexpr char kFreeName[] = "KrFreeCryptBuffer";

extern "C" {
// Non-zero when the library can encrypt; `reserved` is null.
int __cdecl IsSupportKrCryp(void* reserved) noexcept;
// The payload encrypted under the key, or null when the key or the payload is refused.
CryptBuffer* __cdecl KrEncryptByKeyEz(const uint8_t* key, int32_t keyLength, const uint8_t* payload,
                                      int32_t payloadLength) noexcept;
// Releases a result; null is ignored.
void __cdecl KrFreeCryptBuffer(CryptBuffer* buffer) noexcept;
}
using IsSupportFn = decltype(&IsSupportKrCryp);
using EncryptFn = decltype(&KrEncryptByKeyEz);
using FreeFn = decltype(&KrFreeCryptBuffer);

}  // namespace krcrypto
