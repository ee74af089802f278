#include "login/scramble.h"

#include <cwchar>

#include "win/text.h"

namespace login {

int HexCharToValue(wchar_t c) noexcept {
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return c - L'0';
}

wchar_t NibbleToHexChar(unsigned value) noexcept {
    return L"0123456789ABCDEF"[value & 0xF];
}

std::wstring ScrambleCredential(std::wstring_view text) {
    std::string bytes = win::ToAnsi(text);
    const size_t n = bytes.size();
    std::wstring out;
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        unsigned value = (static_cast<unsigned char>(bytes[i]) + n - i) & 0xFF;
        wchar_t digits[3];
        std::swprintf(digits, 3, L"%x", value);
        out += digits;
    }
    return out;
}

}  // namespace login
