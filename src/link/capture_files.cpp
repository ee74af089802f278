#include "link/capture_files.h"

#include <utility>

#include "win/file_path.h"

namespace link {

bool CaptureFiles::Open(CaptureKind kind, std::wstring_view name, bool plainLocalOnly) {
    std::wstring path(name);
    path += kExtension;
    win::UniqueFile file;
    if (!plainLocalOnly || win::IsPlainLocalFilePath(path, kExtension)) {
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
