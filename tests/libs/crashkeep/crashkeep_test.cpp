// The crash-dump library as the control loads it: its registrations and the process filter, the
// settings it refuses, its reading of the settings file, and real crashes of a child program.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, whose types it uses.
#include <dbghelp.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/crashkeep.h"
#include "win/handle.h"
#include "win/library.h"

namespace fs = std::filesystem;
using namespace crashkeep;

namespace {

// Used mainly for its address, which the tests compare with the filter in force. Were the test
// program itself to crash while this is installed, the answer passes the fault on to the system's
// own handling.
LONG WINAPI HostFilter(EXCEPTION_POINTERS*) {
    return EXCEPTION_CONTINUE_SEARCH;
}

// SetUnhandledExceptionFilter hands back the filter it replaces, so the current one is learnt by
// swapping in null and putting the answer back. Between the two calls the process has no filter of
// its own.
LPTOP_LEVEL_EXCEPTION_FILTER CurrentFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER current = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(current);
    return current;
}

// A path longer than kDumpPathChars - 1 is cut. wstring::copy writes no terminator, so the zeros
// laid down first are what end the path.
CrashDumpSettings SettingsFor(const std::wstring& path, int32_t type = kDumpNormal) {
    CrashDumpSettings settings;
    settings.dumpType = type;
    settings.showMessage = 0;
    std::memset(settings.dumpPath, 0, sizeof settings.dumpPath);
    path.copy(settings.dumpPath, kDumpPathChars - 1);
    return settings;
}

fs::path Beside(const wchar_t* name) {
    return fs::path(win::FolderOf(win::ModulePath(nullptr))) / name;
}

// The unhandled-exception filter belongs to the whole process, so each test starts with HostFilter
// installed and TearDown puts back what was there before. A registration left alive by one test
// would disturb the filter checks of the next.
class CrashKeep : public ::testing::Test {
  protected:
    void SetUp() override {
        // When an assertion in SetUp fails, gtest skips the test body but still runs TearDown,
        // which then finds folder empty and original_ null.
        library_ = win::Library::Load(kLibraryFile);
        ASSERT_TRUE(library_);
        ASSERT_TRUE(library_.Require(win::Entry{"LoadCrashKeepConfigA", &loadConfig},
                                     win::Entry{"RegisterExceptionFilter", &registerFilter},
                                     win::Entry{"UnregisterExceptionFilter", &unregisterFilter}));
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps two runs at the same time from deleting each other's files.
        folder = fs::path(temp) / (L"crashkeep_test_" + std::to_wstring(::GetCurrentProcessId()));
        fs::create_directories(folder);
        // Installed before any registration, so this is the filter the library has to restore when
        // its last registration is given back.
        original_ = ::SetUnhandledExceptionFilter(&HostFilter);
    }
    void TearDown() override {
        ::SetUnhandledExceptionFilter(original_);
        // With an error_code, remove_all reports a file it cannot delete instead of throwing out
        // of TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The types come from the header's declarations, so a changed signature there reaches these
    // pointers too. They point into the library and are usable only while it is loaded.
    decltype(&LoadCrashKeepConfigA) loadConfig = nullptr;
    decltype(&RegisterExceptionFilter) registerFilter = nullptr;
    decltype(&UnregisterExceptionFilter) unregisterFilter = nullptr;
    fs::path folder;

  private:
    win::Library library_;
    LPTOP_LEVEL_EXCEPTION_FILTER original_ = nullptr;
};

// Both orders run in one process, so the second pass also shows that the library can be registered
// with again after it was emptied.
TEST_F(CrashKeep, TwoRegistrationsGivenBackInEitherOrderLeaveTheHostsFilter) {
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first given back first" : "second given back first");
        const auto settings = SettingsFor((folder / L"a.dmp").wstring());
        const int32_t first = registerFilter(&settings);
        const int32_t second = registerFilter(&settings);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        EXPECT_NE(first, second);
        const LPTOP_LEVEL_EXCEPTION_FILTER library = CurrentFilter();
        EXPECT_NE(library, &HostFilter);

        unregisterFilter(firstGoesFirst ? first : second);
        // A handle given back twice, or never given out, changes nothing: the other still holds.
        unregisterFilter(firstGoesFirst ? first : second);
        unregisterFilter(0);
        // Both handles are positive, so the sum is larger than either: handles 1 and 2 would give
        // 103.
        unregisterFilter(first + second + 100);
        EXPECT_EQ(CurrentFilter(), library);

        unregisterFilter(firstGoesFirst ? second : first);
        EXPECT_EQ(CurrentFilter(), &HostFilter);
        // In both passes this handle has already been given back. With no registration left,
        // giving it back again must not touch the host's filter.
        unregisterFilter(first);
        EXPECT_EQ(CurrentFilter(), &HostFilter);
    }
}

// A refusal has two halves: the answer is 0, and the host's filter is still in force.
TEST_F(CrashKeep, RefusesSettingsItCannotWrite) {
    const auto good = SettingsFor((folder / L"a.dmp").wstring());
    struct Case {
        const char* what;
        CrashDumpSettings settings;
    };
    std::vector<Case> cases{{"empty path", SettingsFor(L"")},
                            {"unknown type", SettingsFor(L"C:\\a.dmp", kDumpTypeCount)},
                            {"negative type", SettingsFor(L"C:\\a.dmp", -1)}};
    Case unterminated{"path without its zero", good};
    // Every character is overwritten, the last one included, so a search for the terminator has to
    // stop at the end of the array.
    std::fill(std::begin(unterminated.settings.dumpPath), std::end(unterminated.settings.dumpPath), L'x');
    cases.push_back(unterminated);
    for (const uint8_t format : {0, 2}) {
        // Only the format differs from settings that are otherwise accepted, so the refusal can
        // come from nothing else.
        Case other{"another format", good};
        other.settings.format = format;
        cases.push_back(other);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(registerFilter(&c.settings), 0) << c.what;
        EXPECT_EQ(CurrentFilter(), &HostFilter) << c.what;
    }
    EXPECT_EQ(registerFilter(nullptr), 0);

    // A path that uses its whole room, zero included, is taken.
    CrashDumpSettings longest = good;
    // Stopping one short of the end keeps the final zero from good, which makes a path of
    // kDumpPathChars - 1 characters.
    std::fill(std::begin(longest.dumpPath), std::end(longest.dumpPath) - 1, L'x');
    const int32_t registration = registerFilter(&longest);
    EXPECT_GT(registration, 0);
    unregisterFilter(registration);
}

TEST_F(CrashKeep, ReadsTheSettingsFile) {
    // enabled is what the call answers; type and showMessage are what the record holds afterwards.
    // In the third row Enable=7 answers 1, ShowMsg=5 is stored as 1, and the absent Type leaves
    // the starting 1.
    struct Case {
        const char* text;
        int32_t enabled;
        int32_t type;
        uint8_t showMessage;
    };
    // The record starts as type 1 with the flag set: what the file does not say stays.
    const Case cases[] = {
        {"[CrashKeep]\nEnable=1\nType=2\nShowMsg=0\n", 1, 2, 0},
        {"[CrashKeep]\nEnable=0\nType=0\n", 0, 0, 1},
        {"[CrashKeep]\nEnable=7\nShowMsg=5\n", 1, 1, 1},
        {"[CrashKeep]\nEnable=1x\nType=2y\nShowMsg=\n", 0, 1, 1},  // malformed: missing
        {"[CrashKeep]\nEnable=99999999999\nType=3\n", 0, 1, 1},    // out of range; an unknown type
        {"[Other]\nEnable=1\nType=2\n", 0, 1, 1},
    };
    const std::string path = (folder / L"OCXDebug.INI").string();
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the library opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        // A fresh record for each row: values left by the row before could pass for values that
        // were kept.
        CrashDumpSettings settings = SettingsFor(L"C:\\a.dmp", kDumpWithData);
        settings.showMessage = 1;
        EXPECT_EQ(loadConfig(path.c_str(), &settings), c.enabled) << c.text;
        EXPECT_EQ(settings.dumpType, c.type) << c.text;
        EXPECT_EQ(settings.showMessage, c.showMessage) << c.text;
        EXPECT_STREQ(settings.dumpPath, L"C:\\a.dmp") << c.text;
    }
    CrashDumpSettings settings;
    EXPECT_EQ(loadConfig(nullptr, &settings), 0);
    EXPECT_EQ(loadConfig(path.c_str(), nullptr), 0);
}

// Runs the child program and answers its exit code. A crash that the library failed to end would
// bring up Wine's debugger with its dialog, which waits for a click: the debugger is told to end
// the program without one.
DWORD RunChild(const std::wstring& arguments) {
    const DWORD noDialog = 0;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", L"ShowCrashDialog", REG_DWORD, &noDialog,
                      sizeof noDialog);
    // The quotes keep a folder with spaces in one argument. CreateProcessW may write into its
    // command line, so the string must be modifiable.
    std::wstring command = L"\"" + Beside(L"crash_child.exe").wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return static_cast<DWORD>(-1);
    win::UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    if (::WaitForSingleObject(process.hProcess, 180'000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        // As a DWORD this is 0xFFFFFFFE, and the failed start above is 0xFFFFFFFF. Neither is an
        // exit code the child chooses, so a failed test tells the two apart.
        return static_cast<DWORD>(-2);
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return code;
}

// A missing file gives an empty vector, which ReadAt then refuses even at offset 0.
std::vector<char> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <typename T>
bool ReadAt(const std::vector<char>& bytes, std::size_t offset, T& out) {
    // Comparing what is left after the offset avoids a sum that could wrap. With 100 bytes, offset
    // 96 and an 8-byte T, 4 is less than 8 and the read is refused. The bytes are copied because
    // the offset need not suit T's alignment.
    if (offset > bytes.size() || bytes.size() - offset < sizeof out) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof out);
    return true;
}

TEST_F(CrashKeep, ACrashedHostLeavesADumpOfTheLiveRegistrationAndThenCallsItsOwnFilter) {
    const fs::path given = folder / L"given back.dmp", kept = folder / L"kept.dmp";
    // 0x4B: the host's filter ran and found the dump already written.
    EXPECT_EQ(RunChild(L"crash 1 \"" + given.wstring() + L"\" \"" + kept.wstring() + L"\""), 0x4Bu);
    EXPECT_FALSE(fs::exists(given));

    const std::vector<char> dump = ReadFile(kept);
    MINIDUMP_HEADER header{};
    ASSERT_TRUE(ReadAt(dump, 0, header));
    EXPECT_EQ(std::string(dump.data(), 4), "MDMP");
    // Only the low word holds the format's version; the high word is left to the implementation.
    EXPECT_EQ(header.Version & 0xFFFF, static_cast<ULONG32>(MINIDUMP_VERSION));
    ASSERT_GT(header.NumberOfStreams, 0u);

    // The exception stream names the fault: a read of address 0.
    bool sawException = false, sawThreads = false;
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY entry{};
        // Stream positions count from the start of the file, so they serve directly as offsets
        // into the bytes read. An entry takes 12 bytes: with the directory at 32, entry 2 is at
        // 56.
        ASSERT_TRUE(ReadAt(dump, header.StreamDirectoryRva + i * sizeof entry, entry));
        if (entry.StreamType == ThreadListStream) sawThreads = true;
        if (entry.StreamType != ExceptionStream) continue;
        MINIDUMP_EXCEPTION_STREAM exception{};
        ASSERT_TRUE(ReadAt(dump, entry.Location.Rva, exception));
        EXPECT_EQ(exception.ExceptionRecord.ExceptionCode, static_cast<ULONG32>(EXCEPTION_ACCESS_VIOLATION));
        EXPECT_EQ(exception.ExceptionRecord.ExceptionInformation[0], 0u);  // a read
        EXPECT_EQ(exception.ExceptionRecord.ExceptionInformation[1], 0u);  // of address 0
        sawException = true;
    }
    EXPECT_TRUE(sawException);
    EXPECT_TRUE(sawThreads);
}

// The child answers 0 when all held, 5 when giving the registration back replaced the later
// filter, and 6 when the library was unloaded.
TEST_F(CrashKeep, AFilterInstalledLaterStaysAndKeepsTheLibraryLoaded) {
    EXPECT_EQ(RunChild(L"later"), 0u);
}

}  // namespace
