// What the bench programs measure with: the process's CPU time, a steady clock in seconds, and
// their numeric options.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace bench {

inline double Seconds(const FILETIME& t) {
    ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
    return static_cast<double>(v.QuadPart) / 1e7;
}

// User and kernel time of this process.
inline double ProcessCpu() {
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

inline double Now() {
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// The number after option `name`, at least 1; `fallback` when it is not given.
inline int Argument(int argc, wchar_t** argv, const wchar_t* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], name) == 0) return std::max(1, _wtoi(argv[i + 1]));
    return fallback;
}

}  // namespace bench
