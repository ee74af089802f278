#include "core/client_library.h"
#include "core/install.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::wstring ExeFolder() {
    return std::wstring(win::FolderOf(win::ModulePath(nullptr)));
}

// A scratch folder that is also the working folder while a test runs.
class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ombrix-install-" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::wstring Folder() const { return folder_.wstring(); }
    void WriteSettings(const std::string& text) const {
        std::ofstream(folder_ / core::kSettingsFile, std::ios::binary | std::ios::trunc) << text;
    }

    fs::path folder_;
    fs::path previous_;
};

TEST(InstallFolders, AreTheLibraryFoldersUpToTheLastBackslash) {
    const core::InstallFolders folders = core::InstallFoldersOf(L"C:\\Program Files\\Ombrix\\StreamClient_8200.dll");
    EXPECT_EQ(folders.root, L"C:\\Program Files\\Ombrix");
    EXPECT_EQ(folders.ptz, L"C:\\Program Files\\Ombrix\\PTZ");
    EXPECT_EQ(folders.ptzResources, L"C:\\Program Files\\Ombrix\\PTZ\\PTZSetup_new\\PTZ_Res");

    EXPECT_EQ(core::InstallFoldersOf(L"D:\\StreamClient_8200.dll").root, L"D:");
}

TEST(InstallFolders, AreAllEmptyWhenThePathHasNoFolder) {
    for (const wchar_t* path : {L"", L"StreamClient_8200.dll"}) {
        const core::InstallFolders folders = core::InstallFoldersOf(path);
        EXPECT_TRUE(folders.root.empty() && folders.ptz.empty() && folders.ptzResources.empty()) << path;
    }
}

using ClientLibraryTest = ScratchFolder;

TEST_F(ClientLibraryTest, LoadsFromTheControlsOwnFolderWhateverTheWorkingFolder) {
    core::ClientLibrary library;
    ASSERT_TRUE(library);
    EXPECT_EQ(library.Folders().root, ExeFolder());
    EXPECT_EQ(library.Folders().ptz, ExeFolder() + L"\\PTZ");

    core::ClientObject client = library.CreateClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetServerVersion(), 0);
    core::ClientObject second = library.CreateClient();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second.get(), client.get());
    client.reset();  // released through the library
    second.reset();
}

using InstallSettingsTest = ScratchFolder;

TEST_F(InstallSettingsTest, GuestAccountIsReadFromTheSettingsFile) {
    WriteSettings("[Guest]\r\nAccount=GUEST\r\n");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).guestAccount, L"GUEST");
    WriteSettings("; comment\r\n[Other]\r\nAccount=WRONG\r\n[Guest]\r\nAccount = visit \r\n");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).guestAccount, L"visit");
}

TEST_F(InstallSettingsTest, VerifiedLoginTokenComesOnlyFromTheSettingsFile) {
    EXPECT_EQ(core::ReadInstallSettings(Folder()).verifiedLoginToken, L"") << "no file";
    WriteSettings("[Login]\r\nVerifiedToken=%615243524615%\r\n");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).verifiedLoginToken, L"%615243524615%");
    for (const std::string& value : {std::string(), std::string(64, 'x')}) {
        WriteSettings("[Login]\r\nVerifiedToken=" + value + "\r\n");
        EXPECT_EQ(core::ReadInstallSettings(Folder()).verifiedLoginToken, L"") << value.size() << " characters";
    }
}

TEST_F(InstallSettingsTest, GuestAccountFallsBackWhenMissingOrMalformed) {
    EXPECT_EQ(core::ReadInstallSettings(Folder()).guestAccount, L"PLOMB") << "no file";
    EXPECT_EQ(core::ReadInstallSettings(L"").guestAccount, L"PLOMB") << "no install folder";
    const char* const files[] = {
        "[Guest]\r\n",                                       // no key
        "[Other]\r\nAccount=GUEST\r\n",                      // no section
        "[Guest]\r\nAccount=\r\n",                           // empty
        "[Guest]\r\nAccount=GUESTS\r\n",                     // too long
        "[Guest]\r\nAccount=GUESTGUESTGUESTGUESTGUEST\r\n",  // longer than the buffer
        "[Guest]\r\nAccount=GUES\r\n",                       // too short
        "[Guest]\r\nAccount=GU3ST\r\n",                      // not a word
        "[Guest]\r\nAccount=GU ST\r\n",                      // not one word
    };
    for (const char* file : files) {
        WriteSettings(file);
        EXPECT_EQ(core::ReadInstallSettings(Folder()).guestAccount, L"PLOMB") << file;
    }
}

TEST_F(InstallSettingsTest, UpdateServerAndAccountComeFromTheSettingsFile) {
    const core::InstallSettings none = core::ReadInstallSettings(Folder());
    EXPECT_EQ(none.updateHost, L"") << "no file: no server";
    EXPECT_EQ(none.updateAccount, L"kirbel");
    WriteSettings("[Update]\r\nHost=updates.example.com\r\nAccount=Visits\r\n");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).updateHost, L"updates.example.com");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).updateAccount, L"Visits");
    // A host too long for the descriptor is no host, not a cut one; a malformed word the default.
    WriteSettings("[Update]\r\nHost=" + std::string(128, 'h') + "\r\nAccount=kirbel1\r\n");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).updateHost, L"");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).updateAccount, L"kirbel");
    WriteSettings("[Update]\r\nHost=" + std::string(127, 'h') + "\r\nAccount=KIR\r\n");
    EXPECT_EQ(core::ReadInstallSettings(Folder()).updateHost.size(), 127u);
    EXPECT_EQ(core::ReadInstallSettings(Folder()).updateAccount, L"kirbel");
}

}  // namespace
