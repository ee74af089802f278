#include "login/server_list_file.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "win/text.h"

namespace login {

namespace {

// How much of each key is read, in characters, as the file has always been read. The password
// is read whole, however long.
constexpr size_t kAddressChars = 79;
constexpr size_t kUserNameChars = 49;
constexpr size_t kPortChars = 7;
constexpr size_t kValidChars = 1;
constexpr size_t kPasswordChars = 8192;
// The section names are read into a buffer of this many characters at first, and a larger one
// while they don't fit.
constexpr size_t kSectionNameChars = 8192;
constexpr size_t kMostSectionNameChars = 1 << 20;

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

std::wstring DefaultServerListPath() {
    wchar_t folder[MAX_PATH] = {};
    UINT n = ::GetWindowsDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return kServerListFileName;
    std::wstring path(folder, n);
    if (path.back() != L'\\') path += L'\\';
    return path + kServerListFileName;
}

std::wstring ScrambleSavedPassword(std::wstring_view password) {
    const std::string bytes = win::ToAnsi(password);
    const size_t n = bytes.size();
    std::wstring out;
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        unsigned value = (static_cast<unsigned char>(bytes[i]) + n - i) & 0xFF;
        out += L"0123456789abcdef"[value >> 4];
        out += L"0123456789abcdef"[value & 0xF];
    }
    return out;
}

std::wstring UnscrambleSavedPassword(std::wstring_view text) {
    const size_t m = text.size() / 2;
    std::string bytes;
    bytes.reserve(m);
    for (size_t k = 0; k < m; ++k) {
        int high = HexDigit(text[2 * k]), low = HexDigit(text[2 * k + 1]);
        if (high < 0 || low < 0) continue;
        auto byte = static_cast<char>((high * 16 + low - (m - k)) & 0xFF);
        if (byte != 0) bytes += byte;
    }
    return win::FromAnsi(bytes);
}

std::vector<std::wstring> ServerListFile::SectionNames() const {
    std::vector<wchar_t> buffer(kSectionNameChars);
    DWORD n = 0;
    for (;;) {
        n = ::GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), path_.c_str());
        // A list cut to fit comes back two characters short of the buffer.
        if (n + 2 < buffer.size() || buffer.size() >= kMostSectionNameChars) break;
        buffer.resize(buffer.size() * 2);
    }
    // The names are split by the count returned, not at the first empty one: a damaged line can
    // make an empty name in the middle of the list.
    std::vector<std::wstring> names;
    const wchar_t* at = buffer.data();
    const wchar_t* end = at + std::min<size_t>(n, buffer.size());
    while (at < end) {
        size_t length = std::wcslen(at);
        if (length > static_cast<size_t>(end - at)) length = end - at;
        if (length > 0) names.emplace_back(at, length);
        at += length + 1;
    }
    return names;
}

bool ServerListFile::IsListed(std::wstring_view name) const {
    return std::wcstol(ReadKey(name, L"Valid", L"0", kValidChars).c_str(), nullptr, 10) != 0;
}

SavedServer ServerListFile::Read(std::wstring_view name) const {
    SavedServer s;
    s.name = name;
    s.address = ReadKey(name, L"Address", L"", kAddressChars);
    s.userName = ReadKey(name, L"UserName", L"", kUserNameChars);
    s.password = UnscrambleSavedPassword(ReadKey(name, L"Password", L"", kPasswordChars));
    s.dataPort = ReadKey(name, L"DataPort", L"5550", kPortChars);
    s.commandPort = ReadKey(name, L"CommandPort", L"4550", kPortChars);
    s.audioPort = ReadKey(name, L"AudioPort", L"6550", kPortChars);
    return s;
}

void ServerListFile::Save(const SavedServer& s) const {
    WriteKey(s.name, L"HostName", s.name);
    WriteKey(s.name, L"Address", s.address);
    WriteKey(s.name, L"UserName", s.userName);
    WriteKey(s.name, L"Password", ScrambleSavedPassword(s.password));
    WriteKey(s.name, L"DataPort", s.dataPort);
    WriteKey(s.name, L"CommandPort", s.commandPort);
    WriteKey(s.name, L"AudioPort", s.audioPort);
    WriteKey(s.name, L"Valid", L"1");
}

void ServerListFile::Remove(std::wstring_view name) const {
    WriteKey(name, L"Valid", L"0");
}

std::wstring ServerListFile::ReadKey(std::wstring_view section, const wchar_t* key, const wchar_t* fallback,
                                     size_t maxChars) const {
    std::wstring value(maxChars + 1, L'\0');
    DWORD n = ::GetPrivateProfileStringW(std::wstring(section).c_str(), key, fallback, value.data(),
                                         static_cast<DWORD>(value.size()), path_.c_str());
    value.resize(std::min<size_t>(n, maxChars));
    return value;
}

void ServerListFile::WriteKey(std::wstring_view section, const wchar_t* key, std::wstring_view value) const {
    ::WritePrivateProfileStringW(std::wstring(section).c_str(), key, std::wstring(value).c_str(), path_.c_str());
}

}  // namespace login
