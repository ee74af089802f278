// Crash dumps at the control's creation: the debug settings file read strictly, the dump file's
// name and record, and the registration with the library in an install folder of the test's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/crash_dump.h"
#include "win/library.h"

namespace fs = std::filesystem;
using namespace core;

namespace {

LONG WINAPI HostFilter(EXCEPTION_POINTERS*) {
    return EXCEPTION_CONTINUE_SEARCH;
}

// The library's writing thread holds it until it has ended, a moment after the registration went.
bool UnloadedSoon(const fs::path& library) {
    for (int i = 0; i < 100; ++i) {
        if (!::GetModuleHandleW(library.c_str())) return true;
        ::Sleep(50);
    }
    return false;
}

LPTOP_LEVEL_EXCEPTION_FILTER CurrentFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER current = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(current);
    return current;
}

class CrashDump : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        folder = fs::path(temp) / (L"crash_dump_test_" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        original_ = ::SetUnhandledExceptionFilter(&HostFilter);
    }
    void TearDown() override {
        ::SetUnhandledExceptionFilter(original_);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(folder / kCrashDumpSettingsFile, std::ios::binary | std::ios::trunc) << text;
    }
    void CopyBeside(const wchar_t* from, const wchar_t* as) {
        fs::copy_file(fs::path(win::FolderOf(win::ModulePath(nullptr))) / from, folder / as);
    }

    fs::path folder;

  private:
    LPTOP_LEVEL_EXCEPTION_FILTER original_ = nullptr;
};

TEST_F(CrashDump, ReadsEachValueOrItsDefault) {
    struct Case {
        const char* text;
        bool enabled;
        int32_t type;
        bool showMessage;
    };
    const Case cases[] = {
        {"", false, 0, false},
        {"[CrashKeep]\nEnable=1\nType=2\nShowMsg=1\n", true, 2, true},
        {"[CrashKeep]\nEnable=-3\nType=-1\nShowMsg=256\n", true, -1, true},
        {"[CrashKeep]\nEnable=1 day\nType=0x2\nShowMsg=yes\n", false, 0, false},
        {"[CrashKeep]\nEnable=4294967297\nType=+7\n", false, 7, false},  // 2^32 + 1 does not wrap to 1
    };
    for (const Case& c : cases) {
        WriteSettings(c.text);
        const CrashDumpOptions options = ReadCrashDumpOptions(folder.wstring());
        EXPECT_EQ(options.enabled, c.enabled) << c.text;
        EXPECT_EQ(options.type, c.type) << c.text;
        EXPECT_EQ(options.showMessage, c.showMessage) << c.text;
    }
    EXPECT_FALSE(ReadCrashDumpOptions(L"").enabled);
}

TEST_F(CrashDump, NamesTheFileAfterTheTimeAndRefusesAPathThatDoesNotFit) {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 4;
    time.wHour = 5;
    time.wMinute = 6;
    time.wSecond = 7;
    const std::wstring path = CrashDumpPath(L"C:\\Ombrix", time);
    EXPECT_EQ(path, L"C:\\Ombrix\\Exception\\20260304050607_OCX.dmp");

    const auto settings = MakeCrashDumpSettings({true, 2, true}, path);
    ASSERT_TRUE(settings);
    unsigned char bytes[sizeof *settings];
    std::memcpy(bytes, &*settings, sizeof bytes);
    EXPECT_EQ(bytes[0], 2);  // the type, little-endian
    EXPECT_EQ(bytes[4], 1);  // show the message
    EXPECT_EQ(bytes[5], 1);  // the record's format
    EXPECT_EQ(std::wstring(settings->dumpPath), path);
    EXPECT_EQ(MakeCrashDumpSettings({true, 0, false}, path)->showMessage, 0);

    // 260 characters and the zero fill the room; one more would be cut to another file's name.
    EXPECT_TRUE(MakeCrashDumpSettings({}, std::wstring(260, L'x')));
    EXPECT_FALSE(MakeCrashDumpSettings({}, std::wstring(261, L'x')));
    EXPECT_FALSE(MakeCrashDumpSettings({}, L""));
}

TEST_F(CrashDump, RegistersAtCreationAndGivesBackAtTeardown) {
    CopyBeside(L"CrashKeep.dll", L"CrashKeep.dll");
    std::unique_ptr<CrashDumpLoader> loader;

    WriteSettings("[CrashKeep]\nEnable=0\n");
    EXPECT_FALSE(InitCrashDump(loader, folder.wstring()));
    EXPECT_FALSE(loader);  // turned off: nothing is made
    EXPECT_FALSE(fs::exists(folder / kCrashDumpFolder));

    WriteSettings("[CrashKeep]\nEnable=1\nType=1\n");
    EXPECT_TRUE(InitCrashDump(loader, folder.wstring()));
    ASSERT_TRUE(loader);
    EXPECT_TRUE(loader->IsRegistered());
    EXPECT_TRUE(fs::is_directory(folder / kCrashDumpFolder));
    EXPECT_NE(CurrentFilter(), &HostFilter);
    // Created again, the control keeps its registration.
    EXPECT_TRUE(InitCrashDump(loader, folder.wstring()));

    loader.reset();
    EXPECT_EQ(CurrentFilter(), &HostFilter);
    EXPECT_TRUE(UnloadedSoon(folder / L"CrashKeep.dll"));

    // A type the library does not know registers nothing.
    WriteSettings("[CrashKeep]\nEnable=1\nType=9\n");
    EXPECT_FALSE(InitCrashDump(loader, folder.wstring()));
    EXPECT_EQ(CurrentFilter(), &HostFilter);
}

TEST_F(CrashDump, WithoutTheLibraryOrItsEntryPointsNothingIsRegistered) {
    WriteSettings("[CrashKeep]\nEnable=1\n");
    std::unique_ptr<CrashDumpLoader> loader;
    EXPECT_FALSE(InitCrashDump(loader, folder.wstring()));
    EXPECT_FALSE(InitCrashDump(loader, L""));

    // Another library under the name: loaded, found wanting, freed.
    CopyBeside(L"StreamClient_8200.dll", L"CrashKeep.dll");
    EXPECT_FALSE(InitCrashDump(loader, folder.wstring()));
    EXPECT_TRUE(UnloadedSoon(folder / L"CrashKeep.dll"));
    EXPECT_EQ(CurrentFilter(), &HostFilter);
}

}  // namespace
