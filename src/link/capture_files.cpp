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
    {
        auto files = files_.Lock();
        File& slot = (*files)[static_cast<int>(kind)];
        std::swap(file, slot.handle);
        slot.records = 0;
    }
    return open;
}

void CaptureFiles::Close(CaptureKind kind) noexcept {
    win::UniqueFile file;
    std::swap(file, (*files_.Lock())[static_cast<int>(kind)].handle);
}

bool CaptureFiles::IsOpen(CaptureKind kind) noexcept {
    return static_cast<bool>((*files_.Lock())[static_cast<int>(kind)].handle);
}

bool CaptureFiles::Append(CaptureKind kind, std::span<const std::byte> record) noexcept {
    auto files = files_.Lock();
    File& file = (*files)[static_cast<int>(kind)];
    if (!file.handle) return false;
    DWORD written = 0;
    if (!::WriteFile(file.handle.Get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr) ||
        written != record.size())
        return false;
    ++file.records;
    return true;
}

uint32_t CaptureFiles::Records(CaptureKind kind) noexcept {
    return (*files_.Lock())[static_cast<int>(kind)].records;
}

}  // namespace link
