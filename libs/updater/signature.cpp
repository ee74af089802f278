#include "updater/signature.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "win/crypt.h"

namespace updater {

namespace {

constexpr DWORD kMinBits = 2048;

struct CryptHashTraits {
    using Type = HCRYPTHASH;
    static Type Invalid() noexcept { return 0; }
    static void Close(Type h) noexcept { ::CryptDestroyHash(h); }
};
using UniqueCryptHash = win::Unique<CryptHashTraits>;

struct LocalFreeDeleter {
    void operator()(void* p) const noexcept { ::LocalFree(p); }
};

// The key of the text, imported into `provider`; none when the text is not an RSA key of at least
// kMinBits.
win::UniqueCryptKey ImportKey(HCRYPTPROV provider, std::string_view base64) noexcept {
    win::UniqueCryptKey key;
    if (base64.empty() || base64.size() > 8192) return key;
    const std::string text(base64);
    DWORD length = 0;
    if (!::CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &length,
                                nullptr, nullptr))
        return key;
    std::vector<BYTE> der(length);
    if (!::CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, der.data(), &length,
                                nullptr, nullptr))
        return key;
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD infoLength = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(), length, CRYPT_DECODE_ALLOC_FLAG,
                               nullptr, &info, &infoLength))
        return key;
    const std::unique_ptr<CERT_PUBLIC_KEY_INFO, LocalFreeDeleter> owned(info);
    if (std::string_view(info->Algorithm.pszObjId ? info->Algorithm.pszObjId : "") != szOID_RSA_RSA) return key;
    if (!::CryptImportPublicKeyInfo(provider, X509_ASN_ENCODING, info, key.Put())) {
        key.Release();
        return key;
    }
    DWORD bits = 0, size = sizeof bits;
    if (!::CryptGetKeyParam(key.Get(), KP_KEYLEN, reinterpret_cast<BYTE*>(&bits), &size, 0) || bits < kMinBits)
        key.Reset();
    return key;
}

}  // namespace

SignatureCheck VerifySignature(std::string_view publicKeyBase64, std::span<const std::uint8_t> message,
                               std::span<const std::uint8_t> signature) noexcept {
    try {
        const win::UniqueCryptProvider provider = win::OpenRsaProvider();
        if (!provider) return SignatureCheck::NoKey;
        const win::UniqueCryptKey key = ImportKey(provider.Get(), publicKeyBase64);
        if (!key) return SignatureCheck::NoKey;
        if (signature.empty() || signature.size() > 2048) return SignatureCheck::Invalid;
        UniqueCryptHash hash;
        if (!::CryptCreateHash(provider.Get(), CALG_SHA_256, 0, 0, hash.Put())) return SignatureCheck::Invalid;
        if (!::CryptHashData(hash.Get(), message.data(), static_cast<DWORD>(message.size()), 0))
            return SignatureCheck::Invalid;
        // The system's order is little-endian.
        std::vector<BYTE> reversed(signature.rbegin(), signature.rend());
        return ::CryptVerifySignatureW(hash.Get(), reversed.data(), static_cast<DWORD>(reversed.size()), key.Get(),
                                       nullptr, 0)
                   ? SignatureCheck::Valid
                   : SignatureCheck::Invalid;
    } catch (...) {
        return SignatureCheck::Invalid;
    }
}

bool Sha256(std::span<const std::uint8_t> bytes, std::array<std::uint8_t, 32>& out) noexcept {
    const win::UniqueCryptProvider provider = win::OpenRsaProvider();
    if (!provider) return false;
    UniqueCryptHash hash;
    if (!::CryptCreateHash(provider.Get(), CALG_SHA_256, 0, 0, hash.Put())) return false;
    if (!::CryptHashData(hash.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), 0)) return false;
    DWORD length = static_cast<DWORD>(out.size());
    return ::CryptGetHashParam(hash.Get(), HP_HASHVAL, out.data(), &length, 0) && length == out.size();
}

}  // namespace updater
