#include "link/capture_files.h"

#include <cwctype>
#include <utility>
#include <vector>

namespace link {

namespace {

// Names the system gives to devices in every folder, whatever the extension.
bool IsReservedName(std::wstring_view part) {
    std::wstring_view base = part.substr(0, part.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.remove_suffix(1);
    std::wstring upper;
    for (wchar_t c : base)
        upper += static_cast<wchar_t>(std::towupper(c));
    if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL" || upper == L"CONIN$" ||
        upper == L"CONOUT$")
        return true;
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) {
        wchar_t n = upper[3];
        return (n >= L'0' && n <= L'9') || n == L'\u00B9' || n == L'\u00B2' || n == L'\u00B3';
    }
    return false;
}

std::wstring FullPath(std::wstring_view path) {
    std::wstring given(path);
    DWORD n = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::vector<wchar_t> full(n);
    DWORD got = ::GetFullPathNameW(given.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return {};
    return std::wstring(full.data(), got);
}

}  // namespace

bool IsPlainLocalFilePath(std::wstring_view path) {
    if (path.empty() || path.find(L'\0') != std::wstring_view::npos) return false;
    std::wstring full = FullPath(path);
    // "X:\..." only: the device namespace, UNC names and bare devices start otherwise.
    if (full.size() < 4 || !std::iswalpha(full[0]) || full[1] != L':' || full[2] != L'\\') return false;
    if (full.find(L':', 2) != std::wstring::npos) return false;  // a named stream of a file
    if (full.back() == L'\\') return false;
    for (size_t start = 3; start < full.size();) {
        size_t end = full.find(L'\\', start);
        if (end == std::wstring::npos) end = full.size();
        if (IsReservedName(std::wstring_view(full).substr(start, end - start))) return false;
        start = end + 1;
    }
    const wchar_t root[] = {full[0], L':', L'\\', L'\0'};
    UINT drive = ::GetDriveTypeW(root);
    return drive == DRIVE_FIXED || drive == DRIVE_REMOVABLE || drive == DRIVE_RAMDISK;
}

bool CaptureFiles::Open(CaptureKind kind, std::wstring_view name, bool plainLocalOnly) {
    std::wstring path(name);
    path += kExtension;
    win::UniqueFile file;
    if (!plainLocalOnly || IsPlainLocalFilePath(path)) {
        file = win::UniqueFile(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (plainLocalOnly && file && ::GetFileType(file.Get()) != FILE_TYPE_DISK) file = {};
    }
    bool open = static_cast<bool>(file);
    // The previous file, if any, closes outside the lock.
    std::swap(file, (*files_.Lock())[static_cast<int>(kind)]);
    return open;
}

void CaptureFiles::Close(CaptureKind kind) noexcept {
    win::UniqueFile file;
    std::swap(file, (*files_.Lock())[static_cast<int>(kind)]);
}

bool CaptureFiles::IsOpen(CaptureKind kind) noexcept {
    return static_cast<bool>((*files_.Lock())[static_cast<int>(kind)]);
}

bool CaptureFiles::Append(CaptureKind kind, std::span<const std::byte> record) noexcept {
    auto files = files_.Lock();
    const win::UniqueFile& file = (*files)[static_cast<int>(kind)];
    if (!file) return false;
    DWORD written = 0;
    return ::WriteFile(file.Get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
           written == record.size();
}

}  // namespace link
