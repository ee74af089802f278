// The three exports: RSA-OAEP (SHA-1) under a public key the server hands out, through the
// system's cryptography. The result is the ciphertext in the usual big-endian order of RSA (the
// system's own order is the reverse).
#include "platform/krcrypto.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "win/crypt.h"

namespace krcrypto {

namespace {

// Keys weaker than 2048 bits are refused; 16384 bits is the most the system makes.
constexpr DWORD kMinBits = 2048;
constexpr DWORD kMaxBits = 16384;
// What OAEP with SHA-1 adds to a payload: two hashes and two bytes.
constexpr size_t kOaepOverhead = 2 * 20 + 2;
constexpr DWORD kRsaPublicMagic = 0x31415352;  // "RSA1"

// A result and its bytes in one allocation, handed out as its first member.
struct Block {
    CryptBuffer header;
    uint8_t bytes[kMaxBits / 8];
};
static_assert(offsetof(Block, header) == 0);

// The modulus length in bytes of a well-formed PUBLICKEYBLOB of an RSA exchange key; 0 otherwise.
size_t ModulusBytes(const uint8_t* key, int32_t length) noexcept {
    constexpr size_t kHeader = sizeof(BLOBHEADER) + sizeof(RSAPUBKEY);
    if (!key || length < 0 || static_cast<size_t>(length) < kHeader) return 0;
    BLOBHEADER blob;
    RSAPUBKEY rsa;
    std::memcpy(&blob, key, sizeof blob);
    std::memcpy(&rsa, key + sizeof blob, sizeof rsa);
    if (blob.bType != PUBLICKEYBLOB || blob.bVersion != CUR_BLOB_VERSION || blob.aiKeyAlg != CALG_RSA_KEYX ||
        rsa.magic != kRsaPublicMagic || rsa.bitlen < kMinBits || rsa.bitlen > kMaxBits || rsa.bitlen % 8 != 0)
        return 0;
    const size_t modulus = rsa.bitlen / 8;
    return static_cast<size_t>(length) == kHeader + modulus ? modulus : 0;
}

}  // namespace

extern "C" int __cdecl IsSupportKrCryp(void*) noexcept {
    return win::OpenRsaProvider() ? 1 : 0;
}

extern "C" CryptBuffer* __cdecl KrEncryptByKeyEz(const uint8_t* key, int32_t keyLength, const uint8_t* payload,
                                                 int32_t payloadLength) noexcept {
    const size_t modulus = ModulusBytes(key, keyLength);
    if (modulus == 0 || !payload || payloadLength <= 0 || static_cast<size_t>(payloadLength) + kOaepOverhead > modulus)
        return nullptr;
    try {
        const win::UniqueCryptProvider provider = win::OpenRsaProvider();
        if (!provider) return nullptr;
        win::UniqueCryptKey publicKey;
        if (!::CryptImportKey(provider.Get(), key, static_cast<DWORD>(keyLength), 0, 0, publicKey.Put()))
            return nullptr;
        auto block = std::make_unique<Block>();
        std::memcpy(block->bytes, payload, static_cast<size_t>(payloadLength));
        DWORD length = static_cast<DWORD>(payloadLength);
        if (!::CryptEncrypt(publicKey.Get(), 0, TRUE, CRYPT_OAEP, block->bytes, &length, static_cast<DWORD>(modulus)) ||
            length != modulus)
            return nullptr;
        std::reverse(block->bytes, block->bytes + length);
        block->header.length = static_cast<int32_t>(length);
        block->header.bytes = block->bytes;
        return &block.release()->header;  // owned by the caller until KrFreeCryptBuffer
    } catch (...) {
        return nullptr;
    }
}

extern "C" void __cdecl KrFreeCryptBuffer(CryptBuffer* buffer) noexcept {
    std::unique_ptr<Block> owned(reinterpret_cast<Block*>(buffer));  // the header is the block's first member
}

}  // namespace krcrypto
