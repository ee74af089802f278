#include "win/file_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, path);
    return path;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(FilePath, OnlyPlainLocalFilesWithTheirOwnExtensionPass) {
    const std::wstring temp = TempFolder();
    struct Case {
        std::wstring path;
        std::wstring_view extension;
        bool plain;
    };
    for (const Case& c : {
             Case{temp + L"gps.dat", {}, true},
             Case{L"relative.dat", {}, true},
             Case{temp + L"sub\\..\\gps.dat", {}, true},
             Case{L"", {}, false},
             Case{L"\\\\server\\share\\gps.dat", {}, false},
             Case{L"//server/share/gps.dat", {}, false},
             Case{L"\\\\.\\COM1", {}, false},
             Case{L"\\\\?\\C:\\gps.dat", {}, false},
             Case{L"\\\\.\\pipe\\gps.dat", {}, false},
             Case{temp + L"gps.dat:hidden.dat", {}, false},
             Case{temp + L"CON.dat", {}, false},
             Case{temp + L"nul .dat", {}, false},
             Case{temp + L"com1.dat", {}, false},
             Case{temp + L"LPT9", {}, false},
             Case{temp + L"aux\\gps.dat", {}, false},
             Case{temp + L"console.dat", {}, true},
             Case{temp, {}, false},
             // The last extension is the one that counts, in any case.
             Case{temp + L"a.jpg", L".jpg", true},
             Case{temp + L"a.JPG", L".jpg", true},
             Case{temp + L"a.jpg.bak", L".jpg", false},
             Case{temp + L"a.bmp", L".jpg", false},
             Case{temp + L"jpg", L".jpg", false},
             Case{temp + L"a.jpg.", L".jpg", false},
             Case{temp + L"a.jpg ", L".jpg", false},
             Case{temp + L"a.jpg\\", L".jpg", false},
             Case{temp + L"a.bmp:x.jpg", L".jpg", false},
             Case{L"\\\\server\\share\\a.jpg", L".jpg", false},
             Case{temp + L"nul.jpg", L".jpg", false},
         })
        EXPECT_EQ(win::IsPlainLocalFilePath(c.path, c.extension), c.plain) << Narrow(c.path);
}

TEST(FilePath, APlainNameStaysInItsFolder) {
    struct Case {
        std::wstring_view name;
        bool plain;
    };
    for (const Case& c : {
             Case{L"10.0.0.5", true},
             Case{L"camera-host.example", true},
             Case{L"Cam01", true},
             Case{L"", false},
             Case{L".", false},
             Case{L"..", false},
             Case{L"..\\..\\Windows", false},
             Case{L"a/b", false},
             Case{L"C:\\pics", false},
             Case{L"C:pics", false},
             Case{L"\\\\server\\share", false},
             Case{L"host:stream", false},
             Case{L"con", false},
             Case{L"LPT1.example", false},
             Case{L"host.", false},
             Case{L"host ", false},
             Case{L"a*b", false},
             Case{L"a\tb", false},
         })
        EXPECT_EQ(win::IsPlainName(c.name), c.plain) << Narrow(std::wstring(c.name));
}

}  // namespace
