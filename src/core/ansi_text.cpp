#include "core/ansi_text.h"

#include <windows.h>

#include <algorithm>

namespace core {

std::wstring FromAnsi(std::span<const char> bytes) {
    auto end = std::find(bytes.begin(), bytes.end(), '\0');
    int n = static_cast<int>(end - bytes.begin());
    if (n == 0) return {};
    std::wstring text(static_cast<size_t>(n), L'\0');
    int written = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, text.data(), n);
    text.resize(static_cast<size_t>(std::max(written, 0)));
    return text;
}

std::string ToAnsi(std::wstring_view text) {
    if (text.empty()) return {};
    int n = static_cast<int>(text.size());
    int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), n, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace core
