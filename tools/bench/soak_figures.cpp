#include "soak_figures.h"

#include <windows.h>
#include <tlhelp32.h>

#include <winternl.h>

#include <cstdint>
#include <cwchar>

namespace soak {

namespace {

long CountThreads() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    long count = 0;
    THREADENTRY32 entry{sizeof entry};
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == ::GetCurrentProcessId();
    ::CloseHandle(snapshot);
    return count;
}

DWORD SystemHandleCount() {
    DWORD count = 0;
    return ::GetProcessHandleCount(::GetCurrentProcess(), &count) ? count : 0;
}

// Probes handle values upwards until a long run of them is free.
long ProbeHandles() {
    constexpr int kFreeRun = 4096;
    long count = 0;
    int free = 0;
    for (std::uintptr_t value = 4; free < kFreeRun; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            free = 0;
        } else {
            ++free;
        }
    }
    return count;
}

long ProbeGdiObjects() {
    long count = 0;
    for (std::uintptr_t index = 1; index < 0x10000; ++index)
        count += ::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return count;
}

struct WindowCount {
    long count = 0;
    static BOOL CALLBACK Child(HWND hwnd, LPARAM lp) {
        auto& self = *reinterpret_cast<WindowCount*>(lp);
        DWORD process = 0;
        ::GetWindowThreadProcessId(hwnd, &process);
        self.count += process == ::GetCurrentProcessId();
        return TRUE;
    }
    static BOOL CALLBACK TopLevel(HWND hwnd, LPARAM lp) {
        Child(hwnd, lp);
        ::EnumChildWindows(hwnd, &Child, lp);  // all descendants
        return TRUE;
    }
};

long CountWindows() {
    WindowCount windows;
    ::EnumWindows(&WindowCount::TopLevel, reinterpret_cast<LPARAM>(&windows));
    for (HWND h = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); h;
         h = ::FindWindowExW(HWND_MESSAGE, h, nullptr, nullptr))
        WindowCount::TopLevel(h, reinterpret_cast<LPARAM>(&windows));
    return windows.count;
}

double CommittedPrivateMiB() {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    std::uint64_t bytes = 0;
    auto* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region{};
    while (at < system.lpMaximumApplicationAddress && ::VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
        at = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

Figures MeasureFigures() {
    Figures f;
    f.threads = CountThreads();
    const DWORD handles = SystemHandleCount();
    f.handles = handles ? static_cast<long>(handles) : ProbeHandles();
    const DWORD gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    f.gdiObjects = gdi ? static_cast<long>(gdi) : ProbeGdiObjects();
    const DWORD user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    f.userObjects = user ? static_cast<long>(user) : CountWindows();
    f.privateMiB = CommittedPrivateMiB();
    return f;
}

FigureSources DescribeFigureSources() {
    FigureSources s;
    s.handles = SystemHandleCount() ? "GetProcessHandleCount" : "values GetHandleInformation accepts";
    s.gdiObjects =
        ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS) ? "GetGuiResources" : "live GDI table entries";
    s.userObjects =
        ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS) ? "GetGuiResources" : "windows of the process";
    return s;
}

std::map<std::wstring, long> HandleKinds() {
    std::map<std::wstring, long> kinds;
    using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, void*, ULONG, ULONG*);
    const auto query =
        reinterpret_cast<QueryObject>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryObject"));
    if (!query) return kinds;
    int free = 0;
    for (std::uintptr_t value = 4; free < 4096; value += 4) {
        DWORD flags = 0;
        const HANDLE h = reinterpret_cast<HANDLE>(value);
        if (!::GetHandleInformation(h, &flags)) {
            ++free;
            continue;
        }
        free = 0;
        alignas(8) unsigned char buffer[512] = {};
        ULONG size = 0;
        std::wstring kind = L"?";
        if (query(h, ObjectTypeInformation, buffer, sizeof buffer, &size) >= 0) {
            const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
            if (name->Buffer) kind.assign(name->Buffer, name->Length / sizeof(wchar_t));
        }
        if (kind == L"Thread") {
            using QueryThread = NTSTATUS(NTAPI*)(HANDLE, THREADINFOCLASS, void*, ULONG, ULONG*);
            const auto queryThread = reinterpret_cast<QueryThread>(
                ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread"));
            void* start = nullptr;
            HMODULE module = nullptr;
            wchar_t name[MAX_PATH] = L"?";
            if (queryThread && queryThread(h, static_cast<THREADINFOCLASS>(9), &start, sizeof start, nullptr) >= 0 &&
                ::GetModuleHandleExW(
                    GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                    static_cast<LPCWSTR>(start), &module))
                ::GetModuleFileNameW(module, name, MAX_PATH);
            DWORD code = 0;
            ::GetExitCodeThread(h, &code);
            kind += L"[" + std::wstring(std::wcsrchr(name, L'\\') ? std::wcsrchr(name, L'\\') + 1 : name) +
                    (code == STILL_ACTIVE ? L" running" : L" ended") + L"]";
        }
        ++kinds[kind];
    }
    return kinds;
}

}  // namespace soak
