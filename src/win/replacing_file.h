// A file written beside its destination and moved over it only once every byte is down, so that a
// failed write (a full disk, a folder that takes no file) leaves nothing behind and an existing
// file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/handle.h"

namespace win {

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Without a successful Commit the sibling is deleted and the destination stays as it was.
    ~ReplacingFile();

    // Creates a new, uniquely named sibling of `path` in its folder; false when the folder can't
    // take one (missing, read-only, not a folder).
    bool Open(const std::wstring& path) noexcept;
    // Buffered; false once any write has failed, and every later write is then skipped.
    bool Write(const void* data, std::size_t size) noexcept;
    bool Failed() const noexcept { return failed_; }
    // Writes what is buffered, closes the sibling and moves it over the destination; false, with
    // the sibling deleted, when anything failed on the way.
    bool Commit() noexcept;

  private:
    bool Flush() noexcept;
    bool WriteThrough(const void* data, std::size_t size) noexcept;
    void Discard() noexcept;

    std::wstring path_, sibling_;
    UniqueFile file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace win
