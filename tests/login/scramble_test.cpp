#include "login/scramble.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Scramble, ShiftsEachByteByItsDistanceFromTheEnd) {
    EXPECT_EQ(login::ScrambleCredential(L"abc"), L"646464");
    EXPECT_EQ(login::ScrambleCredential(L""), L"");
    // 0x01 + 2 = 3: below 16, one digit; 0xFF + 1 wraps to 0.
    EXPECT_EQ(login::ScrambleCredential(std::wstring{L'\x01', L'\xFF'}).substr(0, 1), L"3");
    EXPECT_EQ(login::ScrambleCredential(L"\x0E"), L"f");
}

TEST(Scramble, HexDigits) {
    EXPECT_EQ(login::HexCharToValue(L'0'), 0);
    EXPECT_EQ(login::HexCharToValue(L'9'), 9);
    EXPECT_EQ(login::HexCharToValue(L'a'), 10);
    EXPECT_EQ(login::HexCharToValue(L'F'), 15);
    EXPECT_EQ(login::HexCharToValue(L'G'), L'G' - L'0');  // unchecked, as peers expect
    EXPECT_EQ(login::NibbleToHexChar(0x1B), L'B');
}

}  // namespace
