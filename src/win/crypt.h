// Owning handles of the system's cryptography (CryptoAPI) for the encryption library and the
// development server.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "win/handle.h"

namespace win {

struct CryptProviderTraits {
    using Type = HCRYPTPROV;
    static Type Invalid() noexcept { return 0; }
    static void Close(Type h) noexcept { ::CryptReleaseContext(h, 0); }
};

struct CryptKeyTraits {
    using Type = HCRYPTKEY;
    static Type Invalid() noexcept { return 0; }
    static void Close(Type h) noexcept { ::CryptDestroyKey(h); }
};

using UniqueCryptProvider = Unique<CryptProviderTraits>;
using UniqueCryptKey = Unique<CryptKeyTraits>;

// A provider of RSA with OAEP that keeps no key container: its keys live as long as their handles.
inline UniqueCryptProvider OpenRsaProvider() noexcept {
    UniqueCryptProvider provider;
    if (!::CryptAcquireContextW(provider.Put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        provider.Release();  // left 0 on failure
    return provider;
}

}  // namespace win
