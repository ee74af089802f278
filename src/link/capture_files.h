// The capture files into which the records that a device had stored (GPS positions, Zigbee
// readings) are written as the server sends them: opened and closed by SetInfo 227 to 230, written
// by the server-event relay on the client library's threads.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "win/guarded.h"
#include "win/handle.h"

namespace link {

enum class CaptureKind : int { Gps = 0, Zigbee = 1 };

class CaptureFiles {
  public:
    static constexpr std::wstring_view kExtension = L".dat";

    // Creates (or empties) `name` + ".dat" for the records of `kind`, closing the file of that kind
    // that was open. With `plainLocalOnly`, the file must be a plain local one. False when it is not
    // open afterwards.
    bool Open(CaptureKind kind, std::wstring_view name, bool plainLocalOnly);
    void Close(CaptureKind kind) noexcept;
    bool IsOpen(CaptureKind kind) noexcept;

    // Appends a record to the file of `kind` when it is open; false when it is not, or the write
    // failed.
    bool Append(CaptureKind kind, std::span<const std::byte> record) noexcept;
    // The records appended whole to the file of `kind` since it was opened.
    uint32_t Records(CaptureKind kind) noexcept;

  private:
    struct File {
        win::UniqueFile handle;
        uint32_t records = 0;
    };
    win::Guarded<std::array<File, 2>> files_;
};

}  // namespace link
