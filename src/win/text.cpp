#include "win/text.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace win {

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::size_t CopyAnsi(std::wstring_view text, std::span<char> out) noexcept {
    if (out.empty()) return 0;
    // Character by character, so that a cut never splits a double-byte character.
    std::size_t written = 0;
    for (wchar_t c : text) {
        char bytes[8];
        const int n = ::WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
        if (n <= 0 || written + static_cast<std::size_t>(n) + 1 > out.size()) break;
        for (int i = 0; i < n; ++i)
            out[written++] = bytes[i];
    }
    out[written] = '\0';
    return written;
}

std::wstring FromAnsi(std::span<const char> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    const int n = static_cast<int>(end - bytes.begin());
    if (n == 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    const int written = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, out.data(), n);
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}

std::string ToAnsi(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace win
