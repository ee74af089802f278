#include "win/library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/open_handles.h"

namespace {

namespace fs = std::filesystem;
using ProbeFn = int(__cdecl*)();

constexpr wchar_t kProbe[] = L"loader_probe.dll";

std::wstring ExeFolder() {
    return std::wstring(win::FolderOf(win::ModulePath(nullptr)));
}

// A scratch folder holding a copy of the probe library, and the working folder moved elsewhere, so
// that neither the search path nor the working folder can supply the file the test asks for.
class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() / ("ombrix-loader-" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(scratch_ / L"copy");
        fs::create_directories(scratch_ / L"work");
        fs::copy_file(fs::path(ExeFolder()) / kProbe, scratch_ / L"copy" / kProbe,
                      fs::copy_options::overwrite_existing);
        previous_ = fs::current_path();
        fs::current_path(scratch_ / L"work");
    }
    void TearDown() override {
        win::ReleaseKeptLibraries();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }
    std::wstring CopyFolder() const { return (scratch_ / L"copy").wstring(); }

    fs::path scratch_;
    fs::path previous_;
};

TEST_F(LibraryTest, LoadsFromTheFolderOfTheModuleThatHoldsTheCode) {
    win::Library library = win::Library::Load(kProbe);
    ASSERT_TRUE(library);
    EXPECT_EQ(library.Path(), ExeFolder() + L"\\" + kProbe);
    auto probe = library.Find<ProbeFn>("ProbeAnswer");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 42);
}

TEST_F(LibraryTest, LoadsTheFileOfTheFolderGivenAndNotOneOfTheSameName) {
    // A load by bare name would find the copy beside the test program first.
    win::Library library = win::Library::LoadFrom(CopyFolder(), kProbe);
    ASSERT_TRUE(library);
    EXPECT_TRUE(fs::equivalent(library.Path(), fs::path(CopyFolder()) / kProbe));
}

TEST_F(LibraryTest, ALibraryThatLacksARequiredEntryPointIsFreedAtOnce) {
    win::Library library = win::Library::LoadFrom(CopyFolder(), kProbe);
    ASSERT_TRUE(library);
    const std::wstring path = library.Path();
    ProbeFn present = nullptr;
    ProbeFn missing = nullptr;
    EXPECT_FALSE(library.Require(win::Entry{"ProbeAnswer", &present}, win::Entry{"ProbeQuestion", &missing}));
    EXPECT_FALSE(library);
    EXPECT_EQ(present, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(library.Path().empty());
    EXPECT_EQ(::GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(LibraryTest, RequireResolvesEveryEntryPointOfACompleteLibrary) {
    win::Library library = win::Library::Load(kProbe);
    ProbeFn probe = nullptr;
    ASSERT_TRUE(library.Require(win::Entry{"ProbeAnswer", &probe}));
    EXPECT_TRUE(library);
    EXPECT_EQ(probe(), 42);
}

TEST_F(LibraryTest, NothingIsLoadedWithoutAFileOrAFolder) {
    for (const auto& library : {win::Library::Load(L"no_such_library.dll"), win::Library::LoadFrom(L"", kProbe),
                                win::Library::LoadFrom(ExeFolder(), L"")}) {
        EXPECT_FALSE(library);
        EXPECT_TRUE(library.Path().empty());
        EXPECT_EQ(library.Find<ProbeFn>("ProbeAnswer"), nullptr);
    }
}

// The runtime linked into a library takes a handle or two of the loading thread at every load and
// gives them back at no unload: a complete library is loaded once, however often it is asked for,
// until the module lets go of what it kept.
TEST_F(LibraryTest, ACompleteLibraryAskedForAgainAndAgainCostsNoHandles) {
    auto loadOnce = [this] {
        win::Library library = win::Library::LoadFrom(CopyFolder(), kProbe);
        ProbeFn probe = nullptr;
        return library.Require(win::Entry{"ProbeAnswer", &probe}) && probe() == 42;
    };
    ASSERT_TRUE(loadOnce());
    const long before = test::OpenHandles();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(loadOnce());
    EXPECT_EQ(test::OpenHandles(), before);

    const std::wstring path = CopyFolder() + L"\\" + kProbe;
    EXPECT_NE(::GetModuleHandleW(path.c_str()), nullptr);
    win::ReleaseKeptLibraries();
    EXPECT_EQ(::GetModuleHandleW(path.c_str()), nullptr);
}

}  // namespace
