#include "win/replacing_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <new>

namespace win {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// The folder part of a path, for the sibling: "." for a bare name.
std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);  // a root
    return path.substr(0, slash);
}

// Sibling names of this process: its id and a count, so that writers in other processes and
// threads each get their own; a name left over by a process that died is stepped over.
std::wstring SiblingName(const std::wstring& folder) {
    static std::atomic<unsigned> count{::GetTickCount()};
    wchar_t name[32];
    std::swprintf(name, 32, L"~om%lx-%x.tmp", ::GetCurrentProcessId(), count.fetch_add(1));
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return folder + (separated ? L"" : L"\\") + name;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open(const std::wstring& path) noexcept {
    Discard();
    failed_ = false;
    used_ = 0;
    // A read-only file or a folder in the way takes no new file, as it would refuse being opened
    // for writing (a move over a read-only file isn't refused everywhere).
    const DWORD existing = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    if (path.empty()) return false;
    try {
        path_ = path;
        buffer_.resize(kBufferSize);
        // The sibling is made new, under a name no other writer has, in the destination's folder,
        // so that the final move is a rename on the same volume.
        const std::wstring folder = FolderOf(path);
        for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
            sibling_ = SiblingName(folder);
            file_.Reset(
                ::CreateFileW(sibling_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_ && ::GetLastError() != ERROR_FILE_EXISTS) break;
        }
    } catch (const std::bad_alloc&) {
        sibling_.clear();
        return false;
    }
    if (!file_) {
        sibling_.clear();  // not ours to delete
        return false;
    }
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size) noexcept {
    if (!file_) failed_ = true;
    if (failed_) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (used_ + size > buffer_.size()) {
        if (!Flush()) return false;
        if (size >= buffer_.size()) return WriteThrough(bytes, size);
    }
    std::memcpy(buffer_.data() + used_, bytes, size);
    used_ += size;
    return true;
}

bool ReplacingFile::Flush() noexcept {
    const bool ok = WriteThrough(buffer_.data(), used_);
    used_ = 0;
    return ok;
}

bool ReplacingFile::WriteThrough(const void* data, std::size_t size) noexcept {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0 && !failed_) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file_.Get(), bytes, chunk, &written, nullptr) || written != chunk) failed_ = true;
        bytes += chunk;
        size -= chunk;
    }
    return !failed_;
}

bool ReplacingFile::Commit() noexcept {
    if (!file_ || failed_ || !Flush()) {
        Discard();
        return false;
    }
    // Closing can report a write the system had deferred.
    if (!::CloseHandle(file_.Release()) || !::MoveFileExW(sibling_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Discard();
        return false;
    }
    sibling_.clear();
    return true;
}

void ReplacingFile::Discard() noexcept {
    file_.Reset();
    if (!sibling_.empty()) ::DeleteFileW(sibling_.c_str());
    sibling_.clear();
}

}  // namespace win
