#include "crashkeep/dump_writer.h"

#include <string>

namespace crashkeep {

namespace {

// How long the message may stay open before the host's filter is called all the same: a box that
// can't be drawn (the crashed thread holding what the window needs) must not hold the process.
constexpr DWORD kMessageTimeoutMs = 600'000;

constexpr DWORD kDumpFlags[kDumpTypeCount] = {
    MiniDumpNormal,
    MiniDumpWithDataSegs | MiniDumpWithHandleData | MiniDumpWithIndirectlyReferencedMemory |
        MiniDumpWithUnloadedModules,
    MiniDumpWithFullMemory | MiniDumpWithFullMemoryInfo | MiniDumpWithHandleData | MiniDumpWithThreadInfo |
        MiniDumpWithUnloadedModules,
};

// A service, or a process without an interactive desktop, has no one to read a message.
bool HasVisibleDesktop() noexcept {
    HWINSTA station = ::GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    if (!station || !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return false;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void TellUser(const wchar_t* path) noexcept {
    try {
        const std::wstring text =
            L"The program stopped because of an error it could not handle.\n\nA report of the error was saved "
            L"as:\n" +
            std::wstring(path);
        ::MessageBoxW(nullptr, text.c_str(), L"Program stopped",
                      MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST | MB_TASKMODAL);
    } catch (...) {
    }
}

// What the thread is started with: its writer, and the reference on this library that it holds
// until it ends.
struct ThreadStart {
    std::shared_ptr<DumpWriter> writer;
    HMODULE self = nullptr;
};

}  // namespace

bool IsDumpType(int32_t type) noexcept {
    return type >= 0 && type < kDumpTypeCount;
}

DWORD DumpFlags(int32_t type) noexcept {
    return IsDumpType(type) ? kDumpFlags[type] : static_cast<DWORD>(MiniDumpNormal);
}

std::shared_ptr<DumpWriter> DumpWriter::Start() noexcept {
    try {
        auto writer = std::make_shared<DumpWriter>();
        // The system's own copy, by full path: a file of the same name beside the host is not it.
        wchar_t system[MAX_PATH];
        const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        const std::wstring path = std::wstring(system, length) + L"\\dbghelp.dll";
        writer->dbghelp_.Reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!writer->dbghelp_) return nullptr;
        writer->writeDump_ =
            reinterpret_cast<WriteDumpFn>(::GetProcAddress(writer->dbghelp_.Get(), "MiniDumpWriteDump"));
        writer->wake_.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        writer->written_.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        writer->told_.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!writer->writeDump_ || !writer->wake_ || !writer->written_ || !writer->told_) return nullptr;

        auto start = std::make_unique<ThreadStart>();
        start->writer = writer;
        if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&DumpWriter::Run),
                                  &start->self))
            return nullptr;
        DWORD threadId = 0;
        win::UniqueHandle thread(::CreateThread(nullptr, 0, &DumpWriter::Run, start.get(), 0, &threadId));
        if (!thread) {
            ::FreeLibrary(start->self);
            return nullptr;
        }
        (void)start.release();  // the thread's own now
        writer->threadId_ = threadId;
        return writer;
    } catch (...) {
        return nullptr;
    }
}

DWORD WINAPI DumpWriter::Run(void* argument) noexcept {
    HMODULE self = nullptr;
    {
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
        self = start->self;
        start->writer->Serve();
    }
    // The library stays loaded until this thread is out of its code.
    ::FreeLibraryAndExitThread(self, 0);
}

void DumpWriter::Serve() noexcept {
    for (;;) {
        ::WaitForSingleObject(wake_.Get(), INFINITE);
        if (stop_) return;
        result_ = WriteFile(job_);
        ::SetEvent(written_.Get());
        if (result_ && job_.settings.showMessage && HasVisibleDesktop()) TellUser(job_.settings.dumpPath);
        ::SetEvent(told_.Get());
    }
}

bool DumpWriter::Write(const CrashDumpSettings& settings, EXCEPTION_POINTERS* exception, DWORD threadId) noexcept {
    if (stop_) return false;
    job_.settings = settings;
    job_.exception = exception;
    job_.threadId = threadId;
    ::SetEvent(wake_.Get());
    if (::WaitForSingleObject(written_.Get(), kWriteTimeoutMs) != WAIT_OBJECT_0) return false;
    ::WaitForSingleObject(told_.Get(), kMessageTimeoutMs);
    return result_;
}

void DumpWriter::Stop() noexcept {
    stop_ = true;
    ::SetEvent(wake_.Get());
}

bool DumpWriter::WriteFile(const DumpJob& job) noexcept {
    const wchar_t* path = job.settings.dumpPath;
    win::UniqueFile file(
        ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    MINIDUMP_EXCEPTION_INFORMATION info{job.threadId, job.exception, FALSE};
    const BOOL written = writeDump_(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(),
                                    static_cast<MINIDUMP_TYPE>(DumpFlags(job.settings.dumpType)),
                                    job.exception ? &info : nullptr, nullptr, nullptr);
    if (written) return true;
    // Half a dump is no dump: nothing is left to be taken for one.
    file.Reset();
    ::DeleteFileW(path);
    return false;
}

}  // namespace crashkeep
