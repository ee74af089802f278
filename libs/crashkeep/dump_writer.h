// The thread that writes a dump. It is started before any crash and waits, so that a crashed
// thread hands it the work without starting a thread or loading a library: both take the loader's
// lock, which the crashed thread may hold. Writing from another thread also gives the crashed
// thread's stack as it was at the fault, which a dump of the calling thread would not.
#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <dbghelp.h>

#include <atomic>
#include <memory>

#include "platform/crashkeep.h"
#include "win/handle.h"

namespace crashkeep {

// The dump writer's flags for a dump type; a type outside the table has none.
bool IsDumpType(int32_t type) noexcept;
DWORD DumpFlags(int32_t type) noexcept;

struct DumpJob {
    CrashDumpSettings settings;
    EXCEPTION_POINTERS* exception = nullptr;
    DWORD threadId = 0;  // the crashed thread
};

class DumpWriter {
  public:
    // The longest wait for a dump to be written; the host's filter is called after it either way.
    static constexpr DWORD kWriteTimeoutMs = 120'000;

    // The system's dump writer loaded and the thread started; null when either fails.
    static std::shared_ptr<DumpWriter> Start() noexcept;

    DumpWriter() = default;  // through Start
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;
    ~DumpWriter() = default;

    // Hands the job (the settings copied into the writer, not read from the crashed thread's
    // stack) to the thread and waits for the dump, then, when the settings ask for it, for
    // the user to read the message. True when the file was written. One job at a time.
    bool Write(const CrashDumpSettings& settings, EXCEPTION_POINTERS* exception, DWORD threadId) noexcept;
    // The thread ends on its own; a job handed over later is not written.
    void Stop() noexcept;

    bool IsWriterThread() const noexcept { return ::GetCurrentThreadId() == threadId_.load(); }

  private:
    using WriteDumpFn = decltype(&::MiniDumpWriteDump);

    static DWORD WINAPI Run(void* self) noexcept;
    void Serve() noexcept;
    bool WriteFile(const DumpJob& job) noexcept;

    win::UniqueModule dbghelp_;
    WriteDumpFn writeDump_ = nullptr;
    win::UniqueHandle wake_;     // a job or the stop
    win::UniqueHandle written_;  // the file is done (or failed)
    win::UniqueHandle told_;     // the user closed the message, or none was shown
    std::atomic<bool> stop_{false};
    std::atomic<DWORD> threadId_{0};
    DumpJob job_{};
    bool result_ = false;
};

}  // namespace crashkeep
