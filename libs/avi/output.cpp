/*
 * Puts the recording's files on disk through the Win32 file calls. SystemStorage hands out one
 * shared Storage, whose Create returns each new file as an OutputFile that owns its handle and
 * closes it when destroyed. Every write first sets the file position, so appending and rewriting
 * the headers can alternate freely.
 */
#include "output.h"

#include <windows.h>

#include "win/handle.h"

namespace avi {

namespace {

class SystemFile final : public OutputFile {
  public:
    explicit SystemFile(win::UniqueFile file) noexcept : file_(std::move(file)) {}

    bool Append(const void* data, std::size_t length) noexcept override {
        LARGE_INTEGER end{};
        if (!::SetFilePointerEx(file_.Get(), end, nullptr, FILE_END)) return false;
        return WriteAll(data, length);
    }

    bool Overwrite(std::uint64_t offset, const void* data, std::size_t length) noexcept override {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(file_.Get(), at, nullptr, FILE_BEGIN)) return false;
        return WriteAll(data, length);
    }

    bool Truncate(std::uint64_t size) noexcept override {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(size);
        return ::SetFilePointerEx(file_.Get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file_.Get());
    }

  private:
    // Goes on after a short write. On failure some of the bytes may already be in the file, and
    // the caller has to cut them off.
    bool WriteAll(const void* data, std::size_t length) noexcept {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (length > 0) {
            // WriteFile takes a 32-bit count, so larger data goes out in parts of 1 GiB.
            const DWORD part = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
            DWORD written = 0;
            // A success with 0 bytes written counts as failure, or the loop would never end.
            if (!::WriteFile(file_.Get(), bytes, part, &written, nullptr) || written == 0) return false;
            bytes += written;
            length -= written;
        }
        return true;
    }

    win::UniqueFile file_;
};

class SystemFiles final : public Storage {
  public:
    CreateResult Create(const std::wstring& path, std::unique_ptr<OutputFile>& file) override {
        // Readers may look at a recording while it grows; nobody may write or delete it meanwhile.
        win::UniqueFile handle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        // CREATE_NEW never replaces a file. A taken name is reported apart from other errors, so
        // the caller can tell the two cases and choose another name.
        if (!handle) {
            const DWORD error = ::GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::Exists
                                                                               : CreateResult::Failed;
        }
        file = std::make_unique<SystemFile>(std::move(handle));
        return CreateResult::Created;
    }

    void Remove(const std::wstring& path) noexcept override { ::DeleteFileW(path.c_str()); }
};

}  // namespace

Storage& SystemStorage() noexcept {
    static SystemFiles storage;
    return storage;
}

}  // namespace avi
