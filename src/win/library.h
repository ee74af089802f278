// Companion libraries, loaded by full path from the folder of the module that holds our code: a
// control runs inside a host whose own folder, working folder and search path say nothing about
// where the control is installed.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "win/handle.h"

namespace win {

// The full path of a loaded module; empty when it cannot be read.
std::wstring ModulePath(HMODULE module);

// The folder of a full path: everything before the last backslash; empty when there is none.
std::wstring_view FolderOf(std::wstring_view path) noexcept;

// A named entry point and the function pointer that receives its address.
template <typename Fn>
struct Entry {
    const char* name;
    Fn* slot;
};
template <typename Fn>
Entry(const char*, Fn*) -> Entry<Fn>;  // spelled out for compilers that deduce no aggregate's arguments

class Library {
  public:
    Library() noexcept = default;

    // `fileName` from the folder of the module that holds this code.
    static Library Load(std::wstring_view fileName);
    // `fileName` from `folder`, by its full path; the library's own imports are looked for in that
    // folder first. Nothing is loaded when the folder is empty.
    static Library LoadFrom(std::wstring_view folder, std::wstring_view fileName);

    explicit operator bool() const noexcept { return static_cast<bool>(module_); }
    HMODULE Handle() const noexcept { return module_.Get(); }
    // The full path of the file loaded; empty when nothing is loaded or the path cannot be read.
    const std::wstring& Path() const noexcept { return path_; }

    // The address of an entry point, or null.
    template <typename Fn>
    Fn Find(const char* name) const noexcept {
        return module_ ? reinterpret_cast<Fn>(::GetProcAddress(module_.Get(), name)) : nullptr;
    }

    // Resolves every entry. When one is missing the library is freed at once, every slot is null and
    // the result is false; a complete library is kept loaded (Keep).
    template <typename... Fn>
    bool Require(Entry<Fn>... entries) noexcept {
        // No short cut: every missing name is reported.
        // NOLINTNEXTLINE(clang-diagnostic-bitwise-instead-of-logical)
        const bool all = (Resolve(entries) & ...);
        if (!all) {
            ((*entries.slot = nullptr), ...);
            Free();
        } else {
            Keep();
        }
        return all;
    }

    void Free() noexcept;

    // Keeps the library loaded, with a reference of its own, until ReleaseKeptLibraries. The
    // runtime linked into each companion library takes a handle of the loading thread and an event
    // at every load and gives them back at no unload: a control made and closed again and again
    // would leak them each time.
    void Keep() noexcept;

  private:
    template <typename Fn>
    bool Resolve(Entry<Fn> entry) noexcept {
        *entry.slot = Find<Fn>(entry.name);
        if (!*entry.slot) ReportMissing(entry.name);
        return *entry.slot != nullptr;
    }
    void ReportMissing(const char* name) const noexcept;

    UniqueModule module_;
    std::wstring path_;
};

// Frees the libraries that Require kept loaded; for the module's own unload, once nothing of it runs.
void ReleaseKeptLibraries() noexcept;

}  // namespace win
