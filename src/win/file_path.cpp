/*
 * Judges paths and names by their text and the kind of drive, without opening the file.
 * IsPlainLocalFilePath checks the text as given, resolves it to a full path and tests the rest on
 * that, asking about the drive last; IsPlainName looks at one name alone. Both rely on
 * IsReservedName.
 */
#include "win/file_path.h"

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

namespace win {

namespace {

std::wstring Upper(std::wstring_view text) {
    std::wstring upper;
    for (wchar_t c : text)
        upper += static_cast<wchar_t>(std::towupper(c));
    return upper;
}

// Names the system gives to devices in every folder, whatever the extension.
bool IsReservedName(std::wstring_view part) {
    // Cut at the first dot, then blanks dropped: "nul.tar.gz" gives "nul" and "CON .txt" gives
    // "CON".
    std::wstring_view base = part.substr(0, part.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.remove_suffix(1);
    const std::wstring upper = Upper(base);
    if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL" || upper == L"CONIN$" ||
        upper == L"CONOUT$")
        return true;
    // Exactly one character may follow, so "COM1" is reserved and "COM10" is not. The superscripts
    // 1, 2 and 3 count as digits.
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) {
        wchar_t n = upper[3];
        return (n >= L'0' && n <= L'9') || n == L'\u00B9' || n == L'\u00B2' || n == L'\u00B3';
    }
    return false;
}

std::wstring FullPath(std::wstring_view path) {
    std::wstring given(path);
    // The sizing call counts the terminating null and the second call doesn't: "C:\a" gives 5,
    // then 4. A result of n or more means the buffer no longer suffices, as when the current
    // directory changed in between; the empty string returned then fails the caller's length
    // check.
    DWORD n = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::vector<wchar_t> full(n);
    DWORD got = ::GetFullPathNameW(given.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return {};
    return std::wstring(full.data(), got);
}

bool HasExtension(std::wstring_view full, std::wstring_view extension) {
    // Without a backslash, npos + 1 wraps to 0 and the whole text is the name.
    const std::wstring_view name = full.substr(full.rfind(L'\\') + 1);
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring_view::npos && Upper(name.substr(dot)) == Upper(extension);
}

}  // namespace

bool IsPlainLocalFilePath(std::wstring_view path, std::wstring_view extension) {
    // An embedded null would end the text early in the system call, and a shorter path would be
    // judged.
    if (path.empty() || path.find(L'\0') != std::wstring_view::npos) return false;
    // The raw text too: the full path of "a.jpg." or "a.jpg " drops what follows the extension.
    if (path.back() == L'.' || path.back() == L' ') return false;
    std::wstring full = FullPath(path);
    // "X:\..." only: the device namespace, UNC names and bare devices start otherwise.
    if (full.size() < 4 || !std::iswalpha(full[0]) || full[1] != L':' || full[2] != L'\\') return false;
    // The search starts past the drive's own colon at index 1.
    if (full.find(L':', 2) != std::wstring::npos) return false;  // a named stream of a file
    if (full.back() == L'\\') return false;
    // Starts after "X:\": in "C:\a\nul.txt" the parts are "a" at 3 and "nul.txt" at 5, and the
    // second is refused.
    for (size_t start = 3; start < full.size();) {
        size_t end = full.find(L'\\', start);
        if (end == std::wstring::npos) end = full.size();
        if (IsReservedName(std::wstring_view(full).substr(start, end - start))) return false;
        start = end + 1;
    }
    if (!extension.empty() && !HasExtension(full, extension)) return false;
    const wchar_t root[] = {full[0], L':', L'\\', L'\0'};
    UINT drive = ::GetDriveTypeW(root);
    // A drive letter can also stand for a network share or an optical disc; these and unknown
    // drives are refused.
    return drive == DRIVE_FIXED || drive == DRIVE_REMOVABLE || drive == DRIVE_RAMDISK;
}

bool IsPlainName(std::wstring_view name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t c : name)
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    return !IsReservedName(name);
}

}  // namespace win
