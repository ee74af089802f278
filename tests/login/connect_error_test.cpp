#include "login/connect_error.h"

#include <gtest/gtest.h>

namespace {

std::wstring Key(std::wstring_view key) {
    return std::wstring(key);
}

TEST(ConnectErrorText, ByCodeAndMode) {
    struct Row {
        int32_t code;
        int16_t value;
        bool serverMode;
        const wchar_t* text;
    };
    const Row rows[] = {
        {1, 0, true, L"IDS_SERVERCLOSE"},
        {2, 8, true, L"IDS_TOMANYUSER (Max Users:8)"},
        {2, -1, true, L"IDS_TOMANYUSER (Max Users:65535)"},  // the limit is 16 bits without a sign
        {2, 8, false, L"IDS_TOMANYUSER"},
        {3, 0, true, L"IDS_CANTCNTSERVER"},
        {3, 5000, false, L"IDS_CANTCNTSERVER Server is StreamHub"},
        {4, 0, true, L"IDS_INVALIDVERSION"},
        {5, 0, true, L"IDS_STOP"},
        {6, 0, true, L"Winsock Error"},
        {7, 0, true, L""},
        {0, 0, true, L""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(login::GetConnectErrorText({r.code, r.value}, r.serverMode, &Key), r.text) << r.code;
}

}  // namespace
