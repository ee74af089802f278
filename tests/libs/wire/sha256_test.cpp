/*
 * Compares SHA-256 and HMAC-SHA-256 with published results, then checks that LoginProof changes
 * when any one of its inputs does. Hex turns a digest into the text form of the published values,
 * and Bytes lets text be hashed without copying it.
 */
#include "wire/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "wire/login.h"

namespace {

std::string Hex(const wire::Sha256::Digest& d) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : d) {
        // The high half of the byte comes first, so 0x0b becomes "0b" with its leading zero.
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The span does not own the characters, so the text must outlive its use. A literal is seen
// without its terminator: "abc" gives three bytes.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Sha256, MeetsThePublishedVectors) {
    EXPECT_EQ(Hex(wire::Sha256::Of(Bytes(""))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(wire::Sha256::Of(Bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(wire::Sha256::Of(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes, fed in uneven pieces so that every path through the block buffer is taken.
    wire::Sha256 h;
    const std::string piece(997, 'a');
    std::size_t fed = 0;
    while (fed < 1000000) {
        // The first piece has 997 bytes and later ones 994. Neither is a multiple of the 64-byte
        // block, so bytes are carried over between updates, and the second limit ends the input at
        // exactly a million.
        const std::size_t n = std::min<std::size_t>(piece.size() - fed % 7, 1000000 - fed);
        h.Update(Bytes(std::string_view(piece).substr(0, n)));
        fed += n;
    }
    EXPECT_EQ(Hex(h.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// RFC 4231, test cases 1, 2 and 6 (a key longer than a block).
TEST(HmacSha256, MeetsThePublishedVectors) {
    struct Case {
        std::vector<std::uint8_t> key;
        std::string data;
        const char* mac;
    };
    const Case cases[] = {
        {std::vector<std::uint8_t>(20, 0x0b), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {{'J', 'e', 'f', 'e'},
         "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<std::uint8_t>(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        // The key is taken at construction, so each case needs an object of its own.
        wire::HmacSha256 mac(c.key);
        mac.Update(Bytes(c.data));
        EXPECT_EQ(Hex(mac.Finish()), c.mac) << c.data;
    }
}

TEST(LoginProof, DependsOnEveryInput) {
    wire::Nonce server{}, client{};
    server[0] = 1;
    client[0] = 2;
    const wire::Digest base = wire::LoginProof("secret", wire::LinkType::Stream, server, client, "admin");
    // Equal inputs must give equal proofs. Without this check, a proof that differed on every call
    // would pass all the comparisons below.
    EXPECT_TRUE(wire::SameDigest(base, wire::LoginProof("secret", wire::LinkType::Stream, server, client, "admin")));

    wire::Nonce otherServer = server, otherClient = client;
    // One bit changes in the last byte of the server's nonce, so a proof that left out the end of
    // the nonce would be noticed. The copies keep the originals intact for the other comparisons.
    otherServer[31] ^= 1;
    otherClient[5] ^= 1;
    // Each comparison changes a single input and keeps the rest, so a failure points to the input
    // that was ignored.
    EXPECT_FALSE(wire::SameDigest(base, wire::LoginProof("secreT", wire::LinkType::Stream, server, client, "admin")));
    EXPECT_FALSE(wire::SameDigest(base, wire::LoginProof("secret", wire::LinkType::Control, server, client, "admin")));
    EXPECT_FALSE(
        wire::SameDigest(base, wire::LoginProof("secret", wire::LinkType::Stream, otherServer, client, "admin")));
    EXPECT_FALSE(
        wire::SameDigest(base, wire::LoginProof("secret", wire::LinkType::Stream, server, otherClient, "admin")));
    EXPECT_FALSE(wire::SameDigest(base, wire::LoginProof("secret", wire::LinkType::Stream, server, client, "admin2")));
}

}  // namespace
