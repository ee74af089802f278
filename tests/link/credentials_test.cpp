#include "link/credentials.h"

#include <gtest/gtest.h>

#include <string>

#include "login/blowfish.h"

namespace {

using link::CredentialKey;

// The page's side: `text` enciphered under `key` as hex text, padded with zeros to 32 bytes.
std::wstring Encipher(const std::string& key, const std::string& text) {
    login::Blowfish cipher;
    cipher.Initialize({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
    uint8_t bytes[32] = {};
    text.copy(reinterpret_cast<char*>(bytes), 32);
    std::wstring hex;
    for (int block = 0; block < 4; ++block) {
        uint32_t half[2];
        for (int h = 0; h < 2; ++h) {
            const uint8_t* p = bytes + 8 * block + 4 * h;
            half[h] = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
        }
        cipher.EncryptBlock(half[0], half[1]);
        for (uint32_t v : half)
            for (int i = 0; i < 4; ++i) {
                wchar_t digits[3];
                swprintf(digits, 3, L"%02x", (v >> (8 * i)) & 0xFF);
                hex += digits;
            }
    }
    return hex;
}

TEST(Credentials, WithoutAKeyCredentialsPassUnchanged) {
    CredentialKey key;
    EXPECT_EQ(key.Decode(L"admin"), L"admin");
    EXPECT_EQ(key.Decode(std::wstring(300, L'x')), std::wstring(300, L'x'));
}

TEST(Credentials, EncipheredCredentialsAreDecodedUnderThePagesKey) {
    CredentialKey key;
    ASSERT_TRUE(key.Set(L"page key"));
    EXPECT_EQ(key.Decode(Encipher("page key", "operator")), L"operator");
    EXPECT_EQ(key.Decode(Encipher("page key", std::string(40, 'z'))), std::wstring(32, L'z'));  // four blocks at most
    EXPECT_EQ(key.Decode(L""), L"");
    key.Clear();
    EXPECT_EQ(key.Decode(L"0a0b"), L"0a0b");
}

TEST(Credentials, AnOddLastDigitPairsWithTheEnd) {
    CredentialKey key;
    ASSERT_TRUE(key.Set(L"k"));
    std::wstring hex = Encipher("k", "x");
    // The decoded bytes of "ab" + "c" and of "ab" + "c0" are the same.
    std::wstring odd = hex.substr(0, 63), even = hex.substr(0, 63) + L"0";
    EXPECT_EQ(key.Decode(odd), key.Decode(even));
}

TEST(Credentials, KeysAndCredentialsThatDoNotFitAreRefused) {
    CredentialKey key;
    EXPECT_FALSE(key.Set(L""));  // the cipher needs one byte
    EXPECT_FALSE(key.Set(std::wstring(std::wstring(1, L'\0'))));
    EXPECT_FALSE(key.Set(std::wstring(128, L'k')));
    EXPECT_FALSE(key.IsSet());
    EXPECT_TRUE(key.Set(std::wstring(127, L'k')));

    // A refused key leaves the one before in force.
    EXPECT_FALSE(key.Set(L""));
    EXPECT_TRUE(key.IsSet());

    EXPECT_EQ(key.Decode(std::wstring(128, L'0')), std::nullopt);
    EXPECT_NE(key.Decode(std::wstring(127, L'0')), std::nullopt);
}

}  // namespace
