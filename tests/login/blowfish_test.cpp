#include "login/blowfish.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using login::Blowfish;

std::array<uint8_t, 8> BigEndianBytes(uint64_t v) {
    std::array<uint8_t, 8> out{};
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    return out;
}

struct Vector {
    uint64_t key, plain, cipher;
};

// From the published set of test vectors for 8-byte keys.
constexpr Vector kVectors[] = {
    {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
    {0x1111111111111111, 0x1111111111111111, 0x2466DD878B963C9D},
    {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
    {0x1111111111111111, 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x59C68245EB05282B},
};

TEST(Blowfish, MeetsThePublishedVectorsBothWays) {
    for (const Vector& v : kVectors) {
        Blowfish cipher;
        auto key = BigEndianBytes(v.key);
        ASSERT_TRUE(cipher.Initialize(key));
        uint32_t left = static_cast<uint32_t>(v.plain >> 32), right = static_cast<uint32_t>(v.plain);
        cipher.EncryptBlock(left, right);
        EXPECT_EQ((uint64_t{left} << 32 | right), v.cipher) << std::hex << v.key;
        cipher.DecryptBlock(left, right);
        EXPECT_EQ((uint64_t{left} << 32 | right), v.plain) << std::hex << v.key;
    }
}

TEST(Blowfish, TakesKeysOfAnyLengthCyclically) {
    // The 26-letter key of the algorithm's own published example.
    constexpr std::string_view text = "abcdefghijklmnopqrstuvwxyz";
    Blowfish cipher;
    ASSERT_TRUE(cipher.Initialize({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    uint32_t left = 0x424C4F57, right = 0x46495348;  // "BLOWFISH"
    cipher.EncryptBlock(left, right);
    EXPECT_EQ(left, 0x324ED0FEu);
    EXPECT_EQ(right, 0xF413A203u);

    // One byte repeated is the same key as that byte four, eight or 72 times; bytes after the 72nd
    // have no effect.
    const uint8_t one[] = {0x5A};
    std::vector<uint8_t> many(72, 0x5A), longer(100, 0x5A);
    longer[80] = 0x01;
    for (const auto& key : {std::vector<uint8_t>(many), longer}) {
        Blowfish a, b;
        ASSERT_TRUE(a.Initialize(one));
        ASSERT_TRUE(b.Initialize(key));
        uint32_t la = 1, ra = 2, lb = 1, rb = 2;
        a.EncryptBlock(la, ra);
        b.EncryptBlock(lb, rb);
        EXPECT_EQ(la, lb);
        EXPECT_EQ(ra, rb);
    }
}

TEST(Blowfish, RefusesAnEmptyKey) {
    Blowfish cipher;
    EXPECT_FALSE(cipher.Initialize({}));
    uint8_t buffer[8] = {};
    EXPECT_FALSE(cipher.Decode(buffer, buffer, 8));
}

TEST(Blowfish, DecodesWholeBlocksWithLittleEndianHalves) {
    Blowfish cipher;
    auto key = BigEndianBytes(0x0123456789ABCDEF);
    ASSERT_TRUE(cipher.Initialize(key));

    // Two blocks enciphered by halves, stored little-endian.
    const uint32_t plain[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    std::array<uint8_t, 16> source{};
    for (int block = 0; block < 2; ++block) {
        uint32_t l = plain[2 * block], r = plain[2 * block + 1];
        cipher.EncryptBlock(l, r);
        for (int i = 0; i < 4; ++i) {
            source[8 * block + i] = static_cast<uint8_t>(l >> (8 * i));
            source[8 * block + 4 + i] = static_cast<uint8_t>(r >> (8 * i));
        }
    }

    // A length of 9 deciphers both blocks whole; a buffer short of the rounded length is refused.
    std::array<uint8_t, 16> out{};
    ASSERT_TRUE(cipher.Decode(source, out, 9));
    for (int w = 0; w < 4; ++w) {
        uint32_t v = out[4 * w] | out[4 * w + 1] << 8 | out[4 * w + 2] << 16 | uint32_t{out[4 * w + 3]} << 24;
        EXPECT_EQ(v, plain[w]);
    }
    std::array<uint8_t, 12> shortOut{};
    EXPECT_FALSE(cipher.Decode(source, shortOut, 9));

    // In place gives the same.
    ASSERT_TRUE(cipher.Decode(source, source, 16));
    EXPECT_EQ(source, out);
}

}  // namespace
