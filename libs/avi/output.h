// Where the writer's bytes go: files created new, never opened over an existing one. The writer
// sees them through this small interface so that a full disk can be played in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace avi {

class OutputFile {
  public:
    virtual ~OutputFile() = default;
    // Appends at the end. False when not every byte was written: the file may then hold a part of them.
    virtual bool Append(const void* data, std::size_t length) noexcept = 0;
    // Overwrites bytes that were written already.
    virtual bool Overwrite(std::uint64_t offset, const void* data, std::size_t length) noexcept = 0;
    // Cuts the file back to `size` bytes, the end for the next Append.
    virtual bool Truncate(std::uint64_t size) noexcept = 0;
};

enum class CreateResult { Created, Exists, Failed };

class Storage {
  public:
    virtual ~Storage() = default;
    // Creates `path` as a new file; Exists when there is one already, which is left as it is.
    virtual CreateResult Create(const std::wstring& path, std::unique_ptr<OutputFile>& file) = 0;
    virtual void Remove(const std::wstring& path) noexcept = 0;
};

// The system's files.
Storage& SystemStorage() noexcept;

}  // namespace avi
