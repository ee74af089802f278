// Programs of the machine that runs Wine (libjpeg's djpeg, ImageMagick), started from a test so that
// files we wrote are read by code we did not write. Wine starts a Unix program through
// CreateProcess but can neither wait for it nor read its exit status, so the program runs under a
// shell that leaves its status in a file once it has ended.
//
// Nor does it give handles for one: CreateProcess succeeds, and the handles and ids it reports are
// whatever its stack held, often an open handle of another owner in this process (a thread's, an
// event's). None of them is ours to close: a close would take that owner's handle away, and a
// thread whose handle goes that way can't be joined any more.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace test {

// The Unix path of a Windows path, or nothing when this is not Wine.
inline std::optional<std::string> UnixPath(const std::wstring& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return std::nullopt;
    char* unix = convert(path.c_str());
    if (!unix) return std::nullopt;
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

inline bool UnderWine() {
    return UnixPath(L"C:\\").has_value();
}

inline bool HasUnixProgram(const std::string& program) {
    return ::GetFileAttributesA(("Z:" + program).c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct UnixResult {
    int status = -1;
    std::string output;  // both streams
};

// Runs `program` (a Unix path) with `arguments` and waits up to a minute for it to end; nothing
// when it could not be started or did not end. Arguments may not hold a single quote.
inline std::optional<UnixResult> RunUnixProgram(const std::string& program, const std::vector<std::string>& arguments) {
    wchar_t folder[MAX_PATH], log[MAX_PATH], done[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, L"out", 0, log);
    ::GetTempFileNameW(folder, L"end", 0, done);
    ::DeleteFileW(done);
    const auto unixLog = UnixPath(log), unixDone = UnixPath(done);
    std::optional<UnixResult> result;
    if (unixLog && unixDone) {
        std::string script = "'" + program + "'";
        for (const auto& a : arguments)
            script += " '" + a + "'";
        script += " >'" + *unixLog + "' 2>&1; echo $? >'" + *unixDone + ".part'; mv '" + *unixDone + ".part' '" +
                  *unixDone + "'";
        std::string command = "Z:/bin/sh -c \"" + script + "\"";
        STARTUPINFOA startup{sizeof startup};
        PROCESS_INFORMATION process{};
        if (::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process)) {
            for (int i = 0; i < 3000 && ::GetFileAttributesW(done) == INVALID_FILE_ATTRIBUTES; ++i)
                ::Sleep(20);
            std::ifstream status(done);
            if (int code; status >> code) {
                result.emplace();
                result->status = code;
                std::ifstream in(log, std::ios::binary);
                result->output.assign(std::istreambuf_iterator<char>(in), {});
            }
        }
    }
    ::DeleteFileW(log);
    ::DeleteFileW(done);
    return result;
}

}  // namespace test
