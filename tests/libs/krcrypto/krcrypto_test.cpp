// KrCrypto.dll through its exports, as the control finds them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/krcrypto.h"
#include "server_key.h"
#include "win/library.h"

namespace {

using Bytes = std::vector<uint8_t>;

class KrCrypto : public ::testing::Test {
  protected:
    // Making an RSA key is slow, so one serves the whole suite. The tests only read it, which
    // keeps them independent of their order.
    static void SetUpTestSuite() { key_ = devserver::ServerKey::Make(); }
    static void TearDownTestSuite() { key_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(library_.Require(win::Entry{krcrypto::kIsSupportName, &isSupport_},
                                     win::Entry{krcrypto::kEncryptName, &encrypt_},
                                     win::Entry{krcrypto::kFreeName, &free_}));
        ASSERT_NE(key_, nullptr);
    }

    // The payload encrypted under `key`, or nothing when the library refuses.
    std::optional<Bytes> Encrypt(const Bytes& key, const Bytes& payload) {
        // The result belongs to the library, so its bytes are copied out and the buffer goes back
        // through the library's own free function.
        krcrypto::CryptBuffer* result = encrypt_(key.data(), static_cast<int32_t>(key.size()), payload.data(),
                                                 static_cast<int32_t>(payload.size()));
        if (!result) return std::nullopt;
        Bytes bytes(result->bytes, result->bytes + result->length);
        free_(result);
        return bytes;
    }

    static inline std::unique_ptr<devserver::ServerKey> key_;
    // Googletest builds a new fixture for each test, so the library is loaded for each. The
    // pointers below belong to this load and must not outlive it.
    win::Library library_ = win::Library::Load(L"KrCrypto.dll");
    krcrypto::IsSupportFn isSupport_ = nullptr;
    krcrypto::EncryptFn encrypt_ = nullptr;
    krcrypto::FreeFn free_ = nullptr;
};

TEST_F(KrCrypto, CarriesTheLongestLoginPayloadUnderATwoThousandBitKey) {
    EXPECT_NE(isSupport_(nullptr), 0);
    Bytes payload(200);
    // Seven is odd, so the 200 values are all different modulo 256, and a moved or lost byte would
    // show.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    const std::optional<Bytes> first = Encrypt(key_->PublicBlob(), payload);
    const std::optional<Bytes> second = Encrypt(key_->PublicBlob(), payload);
    ASSERT_TRUE(first && second);
    // One block as long as the 2048-bit modulus.
    EXPECT_EQ(first->size(), 256u);
    EXPECT_NE(*first, *second);  // OAEP pads with fresh random bytes
    EXPECT_EQ(key_->Decrypt(*first), payload);
    EXPECT_EQ(key_->Decrypt(*second), payload);
}

TEST_F(KrCrypto, RefusesWhatDoesNotFitAndKeysThatAreNotWellFormed) {
    const Bytes& good = key_->PublicBlob();
    // OAEP spends two hash lengths and two bytes of the 256-byte block, so 214 bytes just fit.
    EXPECT_TRUE(Encrypt(good, Bytes(214, 1)));  // 256 - 2 * 20 - 2
    EXPECT_FALSE(Encrypt(good, Bytes(215, 1)));
    EXPECT_FALSE(Encrypt(good, Bytes{}));

    // Overwrites bytes in a copy of the good key. In a public key blob the type is at 0, the magic
    // at 8 and the bit length, low byte first, at 12; the header takes 20 bytes.
    auto changed = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        Bytes key = good;
        std::memcpy(key.data() + offset, bytes.begin(), bytes.size());
        return key;
    };
    const Bytes bad[] = {
        Bytes(good.begin(), good.end() - 1),  // cut short
        [&] {
            Bytes k = good;
            k.push_back(0);
            return k;
        }(),                                     // one byte too many
        changed(0, {PRIVATEKEYBLOB}),            // not a public key
        changed(8, {'R', 'S', 'A', '2'}),        // the magic of a private key
        changed(12, {0x00, 0x04, 0x00, 0x00}),   // 1024 bits
        Bytes(good.begin(), good.begin() + 20),  // a header alone
    };
    // Ten bytes would fit under the good key, so each refusal is down to the key.
    for (const Bytes& key : bad)
        EXPECT_FALSE(Encrypt(key, Bytes(10, 1)));
    EXPECT_EQ(encrypt_(nullptr, 0, good.data(), 1), nullptr);
    free_(nullptr);
}

}  // namespace
