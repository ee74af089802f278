#include "link/capture_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "fixture.h"

namespace {

std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, path);
    return path;
}

std::string ReadFile(const std::wstring& path) {
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    if (!file) return "(missing)";
    char buffer[256] = {};
    DWORD read = 0;
    ::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr);
    return std::string(buffer, read);
}

TEST(CaptureFiles, RecordsGoToTheOpenFileOfTheirKind) {
    const std::wstring name = TempFolder() + L"ombrix_capture_test";
    link::CaptureFiles files;
    EXPECT_FALSE(files.Append(link::CaptureKind::Gps, std::as_bytes(std::span("x", 1))));

    ASSERT_TRUE(files.Open(link::CaptureKind::Gps, name, true));
    EXPECT_TRUE(files.IsOpen(link::CaptureKind::Gps));
    EXPECT_FALSE(files.IsOpen(link::CaptureKind::Zigbee));
    EXPECT_TRUE(files.Append(link::CaptureKind::Gps, std::as_bytes(std::span("abc", 3))));
    EXPECT_FALSE(files.Append(link::CaptureKind::Zigbee, std::as_bytes(std::span("z", 1))));
    files.Close(link::CaptureKind::Gps);
    EXPECT_FALSE(files.IsOpen(link::CaptureKind::Gps));
    EXPECT_EQ(ReadFile(name + L".dat"), "abc");

    // Opened again, the file starts empty.
    ASSERT_TRUE(files.Open(link::CaptureKind::Gps, name, false));
    files.Close(link::CaptureKind::Gps);
    EXPECT_EQ(ReadFile(name + L".dat"), "");
    ::DeleteFileW((name + L".dat").c_str());

    EXPECT_FALSE(files.Open(link::CaptureKind::Zigbee, TempFolder() + L"no such folder\\x", false));
    EXPECT_FALSE(files.IsOpen(link::CaptureKind::Zigbee));
}

using CaptureCodes = test::LinkFixture;

TEST_F(CaptureCodes, UntrustedCallersWriteOnlyPlainLocalFiles) {
    const std::wstring name = TempFolder() + L"ombrix_capture_codes";
    untrusted = true;
    Set(227, 0, 0, L"\\\\.\\COM1:");
    EXPECT_FALSE(captures.IsOpen(link::CaptureKind::Gps));
    Set(228, 0, 0, name);
    EXPECT_TRUE(captures.IsOpen(link::CaptureKind::Zigbee));
    Set(230);
    EXPECT_FALSE(captures.IsOpen(link::CaptureKind::Zigbee));
    untrusted = false;
    Set(227, 0, 0, name);
    EXPECT_TRUE(captures.IsOpen(link::CaptureKind::Gps));
    Set(229);
    EXPECT_FALSE(captures.IsOpen(link::CaptureKind::Gps));
    ::DeleteFileW((name + L".dat").c_str());
    EXPECT_TRUE(fake.commands.empty());
}

}  // namespace
