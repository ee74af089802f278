#include "crashkeep/keeper.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "crashkeep/dump_writer.h"
#include "win/guarded.h"

namespace crashkeep {

namespace {

struct Registration {
    int32_t handle = 0;
    CrashDumpSettings settings;
};

struct Keeper {
    std::vector<Registration> registrations;  // oldest first
    int32_t lastHandle = 0;
    // The library's filter is in the process's chain: installed by a registration and not yet put
    // back, or left there under a filter installed after it.
    bool installed = false;
    std::shared_ptr<DumpWriter> writer;  // while there are registrations
};

win::Guarded<Keeper>& State() {
    static win::Guarded<Keeper> state;
    return state;
}

// The filter the library's replaced, read by the filter without the lock.
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> previousFilter{nullptr};
// The first unhandled exception's dump is kept: a later one on another thread does not overwrite it.
std::atomic<bool> dumped{false};

void WriteDumpOf(EXCEPTION_POINTERS* exception) {
    // A second crashed thread waits for the first one's dump, which holds the lock while it is
    // written.
    auto access = State().TryLock(std::chrono::milliseconds(DumpWriter::kWriteTimeoutMs));
    if (!access) return;
    Keeper& keeper = **access;
    if (keeper.registrations.empty() || !keeper.writer) return;
    // The writer itself crashed: nothing can write its dump.
    if (keeper.writer->IsWriterThread()) return;
    if (dumped.exchange(true)) return;
    keeper.writer->Write(keeper.registrations.front().settings, exception, ::GetCurrentThreadId());
}

LONG WINAPI KeepCrash(EXCEPTION_POINTERS* exception) noexcept {
    try {
        WriteDumpOf(exception);
    } catch (...) {
    }
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = previousFilter.load();
    return previous ? previous(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// The last registration gone: the writer ends, and the host's filter comes back unless another was
// installed over the library's. That one may call the library's as the filter it replaced, so the
// library then stays loaded for good.
void Retire(Keeper& keeper) noexcept {
    if (keeper.writer) keeper.writer->Stop();
    keeper.writer.reset();
    if (!keeper.installed) return;
    const LPTOP_LEVEL_EXCEPTION_FILTER current = ::SetUnhandledExceptionFilter(previousFilter.load());
    if (current == &KeepCrash) {
        keeper.installed = false;
        previousFilter = nullptr;
        return;
    }
    ::SetUnhandledExceptionFilter(current);
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(&KeepCrash), &self);
}

}  // namespace

bool IsAcceptable(const CrashDumpSettings& settings) noexcept {
    if (settings.format != kSettingsFormat || !IsDumpType(settings.dumpType)) return false;
    const wchar_t* end = std::find(settings.dumpPath, settings.dumpPath + kDumpPathChars, L'\0');
    return end != settings.dumpPath && end != settings.dumpPath + kDumpPathChars;
}

int32_t Register(const CrashDumpSettings* settings) noexcept {
    if (!settings || !IsAcceptable(*settings)) return 0;
    try {
        auto state = State().Lock();
        if (state->lastHandle == std::numeric_limits<int32_t>::max()) return 0;
        if (!state->writer) {
            state->writer = DumpWriter::Start();
            if (!state->writer) return 0;
        }
        try {
            state->registrations.push_back({state->lastHandle + 1, *settings});
        } catch (...) {
            if (state->registrations.empty()) Retire(*state);
            return 0;
        }
        if (!state->installed) {
            previousFilter = ::SetUnhandledExceptionFilter(&KeepCrash);
            state->installed = true;
        }
        return ++state->lastHandle;
    } catch (...) {
        return 0;
    }
}

void Unregister(int32_t registration) noexcept {
    try {
        auto state = State().Lock();
        auto& list = state->registrations;
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.handle == registration; });
        if (found == list.end()) return;
        list.erase(found);
        if (list.empty()) Retire(*state);
    } catch (...) {
    }
}

}  // namespace crashkeep
