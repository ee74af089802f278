// A companion library loaded beside a test program, its exports looked up by name with the type its
// header declares: `decltype(&name) name = Get(&name, "name")`.
#pragma once

#include <windows.h>

#include "win/handle.h"

namespace test {

struct Exports {
    explicit Exports(const wchar_t* file) : module(::LoadLibraryW(file)) {}

    template <typename F>
    F* Get(F*, const char* name) const {
        return reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(module.Get(), name)));
    }

    win::UniqueModule module;
};

}  // namespace test
