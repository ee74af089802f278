#include "server_key.h"

#include <algorithm>
#include <mutex>

namespace devserver {

namespace {

constexpr DWORD kBits = 2048;

}  // namespace

std::unique_ptr<ServerKey> ServerKey::Make() {
    auto k = std::make_unique<ServerKey>();
    k->provider_ = win::OpenRsaProvider();
    if (!k->provider_) return nullptr;
    if (!::CryptGenKey(k->provider_.Get(), AT_KEYEXCHANGE, (kBits << 16) | CRYPT_EXPORTABLE, k->key_.Put()))
        return nullptr;
    DWORD length = 0;
    if (!::CryptExportKey(k->key_.Get(), 0, PUBLICKEYBLOB, 0, nullptr, &length)) return nullptr;
    k->publicBlob_.resize(length);
    if (!::CryptExportKey(k->key_.Get(), 0, PUBLICKEYBLOB, 0, k->publicBlob_.data(), &length)) return nullptr;
    k->publicBlob_.resize(length);
    k->modulusBytes_ = kBits / 8;
    return k;
}

const ServerKey* ServerKey::Shared() {
    static std::once_flag once;
    static std::unique_ptr<ServerKey> shared;
    std::call_once(once, [] { shared = Make(); });
    return shared.get();
}

std::optional<std::vector<std::uint8_t>> ServerKey::Decrypt(std::span<const std::uint8_t> ciphertext) const {
    if (ciphertext.size() != modulusBytes_) return std::nullopt;
    std::vector<std::uint8_t> bytes(ciphertext.rbegin(), ciphertext.rend());  // CryptoAPI's order
    DWORD length = static_cast<DWORD>(bytes.size());
    std::lock_guard lock(mutex_);
    if (!::CryptDecrypt(key_.Get(), 0, TRUE, CRYPT_OAEP, bytes.data(), &length)) return std::nullopt;
    bytes.resize(length);
    return bytes;
}

}  // namespace devserver
