#include "login/encryption.h"

#include "platform/krcrypto.h"
#include "win/library.h"

namespace login {

namespace {

constexpr wchar_t kLibraryFile[] = L"KrCrypto.dll";

// The library and its three entry points, for as long as the object lives.
struct KrCrypto {
    KrCrypto() : library(win::Library::Load(kLibraryFile)) {
        library.Require(win::Entry{krcrypto::kIsSupportName, &isSupport}, win::Entry{krcrypto::kEncryptName, &encrypt},
                        win::Entry{krcrypto::kFreeName, &free});
    }
    explicit operator bool() const noexcept { return static_cast<bool>(library); }

    win::Library library;
    krcrypto::IsSupportFn isSupport = nullptr;
    krcrypto::EncryptFn encrypt = nullptr;
    krcrypto::FreeFn free = nullptr;
};

}  // namespace

bool CanEncrypt() noexcept {
    try {
        const KrCrypto kr;
        return kr && kr.isSupport(nullptr) != 0;
    } catch (...) {
        return false;
    }
}

std::optional<std::vector<uint8_t>> Encrypt(std::span<const uint8_t> key, std::span<const uint8_t> payload) {
    const KrCrypto kr;
    if (!kr) return std::nullopt;
    krcrypto::CryptBuffer* result =
        kr.encrypt(key.data(), static_cast<int32_t>(key.size()), payload.data(), static_cast<int32_t>(payload.size()));
    if (!result) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    try {
        if (result->length > 0 && result->bytes) bytes.emplace(result->bytes, result->bytes + result->length);
    } catch (...) {
        kr.free(result);
        throw;
    }
    kr.free(result);
    return bytes;
}

}  // namespace login
