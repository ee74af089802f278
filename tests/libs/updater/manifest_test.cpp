// The manifest's reading and the installing of verified files.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "updater/engine.h"
#include "updater/manifest.h"

namespace {

using namespace updater;

// Sixty-four hex digits, two for each of the 32 digest bytes. The second half is in upper case, so
// a parse that succeeds has read both cases; the first byte is 0x00 and the last 0xff, which shows
// the bytes keep their order.
constexpr char kHash[] = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

TEST(Manifest, ReadsProductVersionAndFiles) {
    // Joins CRLF lines, a last line ending in a bare LF, a comment line and a name with a forward
    // slash, so one parse has to cope with them all. The name comes out with a backslash.
    const std::string text = std::string("# comment\r\nproduct Ombrix\r\nversion 8204\r\nfile PTZ/a.dll 10 ") + kHash +
                             "\r\nfile b.txt 0 " + kHash + "\n";
    const ParsedManifest parsed = ParseManifest(text);
    ASSERT_EQ(parsed.error, ManifestError::None);
    EXPECT_EQ(parsed.manifest.product, "Ombrix");
    EXPECT_EQ(parsed.manifest.version, 8204);
    ASSERT_EQ(parsed.manifest.files.size(), 2u);
    EXPECT_EQ(parsed.manifest.files[0].name, "PTZ\\a.dll");
    EXPECT_EQ(parsed.manifest.files[0].size, 10u);
    EXPECT_EQ(parsed.manifest.files[0].sha256[0], 0x00);
    EXPECT_EQ(parsed.manifest.files[0].sha256[31], 0xff);
    // The sum over both files: 10 + 0. A file of size 0 is a valid entry.
    EXPECT_EQ(parsed.manifest.TotalBytes(), 10u);
}

TEST(Manifest, OffersAVersionAboveTheControlsOrAFirmwareAboveTheServers) {
    const std::string file = std::string("file a.txt 1 ") + kHash + "\n";
    const Manifest control = ParseManifest("product Ombrix\nversion 9\n" + file).manifest;
    const Manifest firmware = ParseManifest("product Ombrix\nversion 9\nfirmware 7100\n" + file).manifest;
    EXPECT_EQ(firmware.firmware, 7100);
    struct Case {
        const Manifest& manifest;
        std::int32_t control, server;
        bool offered;
    };
    // The firmware manifest has version 9 as well, so against a control at 9 its offer rests on
    // the firmware number alone: 7100 is above a server's 7020 but not above 7100. Equal numbers
    // offer nothing on either side.
    for (const Case& c : {Case{control, 8, 0, true}, Case{control, 9, 0, false}, Case{control, 10, 0, false},
                          Case{firmware, 9, 7020, true}, Case{firmware, 9, 7100, false}})
        EXPECT_EQ(OffersNewer(c.manifest, {c.control, c.server}), c.offered) << c.control << " " << c.server;
    // A manifest without files offers nothing.
    EXPECT_FALSE(OffersNewer(ParseManifest("product Ombrix\nversion 9\n").manifest, {0, 0}));
}

TEST(Manifest, RefusesWhatItCannotRead) {
    const std::string file = std::string("file a.txt 1 ") + kHash + "\n";
    const char* const bad[] = {
        "version 1\n",                                             // no product
        "product Ombrix\n",                                        // no version
        "product Ombrix\nversion -3\n",                            // negative
        "product Ombrix\nversion 12x\n",                           // not a number
        "product Ombrix\nversion 1\nsize 4\n",                     // unknown entry
        "product Ombrix\nversion 1\nfile a.txt 1 0011\n",          // short hash
        "product Ombrix\nversion 1\nfile a.txt 99999999999 00\n",  // size beyond 32 bits
    };
    for (const char* text : bad)
        EXPECT_EQ(ParseManifest(text).error, ManifestError::Malformed) << text;
    // One name twice, in either case.
    EXPECT_EQ(ParseManifest("product Ombrix\nversion 1\n" + file + "file A.TXT 1 " + kHash + "\n").error,
              ManifestError::Malformed);
    EXPECT_EQ(ParseManifest(std::string(kMaxManifestBytes + 1, '#')).error, ManifestError::Malformed);
}

TEST(Manifest, NamesOutsideTheInstallFolderMakeItUnsafe) {
    // Climbing out, drive and root paths, empty path parts, device names with or without an
    // extension, a trailing dot, and characters outside the accepted set. "a/../../x.dll" starts
    // inside the folder and still ends above it.
    const char* const unsafe[] = {"../x.dll", "a/../../x.dll", "C:x.dll",           "C:\\Windows\\x.dll",
                                  "\\x.dll",  "/etc/x",        "a//b.dll",          "sub/",
                                  "CON",      "nul.txt",       "com1.dll",          "x.dll.",
                                  "a b.dll",  "a%2f.dll",      "\\\\host\\share\\x"};
    for (const char* name : unsafe) {
        EXPECT_FALSE(SafeRelativeName(name)) << name;
        const std::string text = std::string("product Ombrix\nversion 1\nfile ") + name + " 1 " + kHash + "\n";
        const ParsedManifest parsed = ParseManifest(text);
        // A name with a space reads as a malformed line; every other one as unsafe.
        EXPECT_NE(parsed.error, ManifestError::None) << name;
        EXPECT_TRUE(parsed.manifest.files.empty()) << name;
    }
    // The refused name is handed back as it was written, with its forward slash, so that a message
    // can quote the manifest.
    EXPECT_EQ(ParseManifest(std::string("product Ombrix\nversion 1\nfile ../x 1 ") + kHash + "\n").offending, "../x");
    EXPECT_EQ(SafeRelativeName("PTZ/PTZSetup_new/a-b_c.1.dll").value_or(""), "PTZ\\PTZSetup_new\\a-b_c.1.dll");
}

// Gives each test a folder of its own under the temp path and takes it away afterwards.
class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps two test runs at the same time out of each other's
        // folder.
        folder_ = std::wstring(temp) + L"ombrix_install_" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        // Files go first, then "sub", then the folder, because RemoveDirectoryW removes only empty
        // folders. Names that a test did not create simply fail to delete. A "sub" that is a file
        // is not covered here; the test that writes one deletes it itself.
        for (const wchar_t* name : {L"a.txt", L"sub\\b.txt", L"a.txt.update-old", L"a.txt.update-new"})
            ::DeleteFileW((folder_ + L"\\" + name).c_str());
        ::RemoveDirectoryW((folder_ + L"\\sub").c_str());
        ::RemoveDirectoryW(folder_.c_str());
    }
    // A file that is missing reads as an empty string, so a comparison with real content fails
    // instead of throwing.
    std::string Read(const wchar_t* name) {
        std::ifstream in(std::filesystem::path(folder_ + L"\\" + name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const wchar_t* name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk and
        // the file is no longer held open when InstallFiles runs.
        std::ofstream(std::filesystem::path(folder_ + L"\\" + name), std::ios::binary) << text;
    }
    std::wstring folder_;
};

TEST_F(Install, ReplacesAndAddsFilesAndLeavesNothingBeside) {
    Write(L"a.txt", "old");
    // InstallFiles gets pointers to these vectors, so they must outlive the call.
    const std::vector<std::uint8_t> a{'n', 'e', 'w'}, b{'b'};
    std::string failed;
    // "sub" does not exist yet: the install has to create the folder before it can write the file.
    ASSERT_TRUE(InstallFiles(folder_, {{"a.txt", &a}, {"sub\\b.txt", &b}}, failed));
    EXPECT_EQ(Read(L"a.txt"), "new");
    EXPECT_EQ(Read(L"sub\\b.txt"), "b");
    EXPECT_EQ(::GetFileAttributesW((folder_ + L"\\a.txt.update-old").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((folder_ + L"\\a.txt.update-new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Install, AFileThatCannotBeWrittenChangesNothing) {
    Write(L"a.txt", "old");
    // "sub" is a file, so nothing can be written inside it.
    Write(L"sub", "not a folder");
    const std::vector<std::uint8_t> a{'n', 'e', 'w'}, b{'b'};
    std::string failed;
    // a.txt comes before the entry that fails, so this shows that a failure later in the list
    // leaves the earlier file with its old content and no .update-new file beside it.
    EXPECT_FALSE(InstallFiles(folder_, {{"a.txt", &a}, {"sub\\b.txt", &b}}, failed));
    EXPECT_EQ(failed, "sub\\b.txt");
    EXPECT_EQ(Read(L"a.txt"), "old");
    EXPECT_EQ(::GetFileAttributesW((folder_ + L"\\a.txt.update-new").c_str()), INVALID_FILE_ATTRIBUTES);
    ::DeleteFileW((folder_ + L"\\sub").c_str());
}

}  // namespace
