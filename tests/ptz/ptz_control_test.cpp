#include "ptz/ptz_control.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
fs::path InstallFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// A PTZ folder of the test's own: the library beside the program as `library`, and the dome files.
class PtzFolder {
  public:
    explicit PtzFolder(const wchar_t* library = L"DomeSetup.dll") {
        path_ = fs::temp_directory_path() /
                (L"ombrix-ptz-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count_));
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::copy_file(ProgramFolder() / library, path_ / L"DomeSetup.dll");
        fs::copy(InstallFolder() / L"PTZ" / L"PTZSetup_new", path_ / L"PTZSetup_new", fs::copy_options::recursive);
    }
    ~PtzFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::wstring Path() const { return path_.wstring(); }

  private:
    static inline int count_ = 0;
    fs::path path_;
};

class Owner final : public ptz::HostOwner {
  public:
    bool QueueSerialData(std::span<const std::span<const uint8_t>> frames) noexcept override {
        std::lock_guard lock(mutex_);
        for (std::span<const uint8_t> f : frames)
            frames_.emplace_back(f.begin(), f.end());
        return true;
    }
    bool TransactSerial(streamclient::RS485Request& request) noexcept override {
        std::lock_guard lock(mutex_);
        frames_.emplace_back(request.bytes, request.bytes + request.length);
        return true;
    }
    bool SerialRepliesExpected() noexcept override {
        ++queries;
        return true;
    }
    bool SendPTZSettingsBlock(const streamclient::PTZSettingsBlock&) noexcept override {
        ++blocksSent;
        return true;
    }
    HWND OwnerWindow() noexcept override { return nullptr; }

    std::vector<Bytes> Frames() {
        std::lock_guard lock(mutex_);
        return std::exchange(frames_, {});
    }
    int queries = 0;
    int blocksSent = 0;

  private:
    std::mutex mutex_;
    std::vector<Bytes> frames_;
};

streamclient::PTZCameraSetup SetupFor(const char* dome, int32_t address = 0) {
    streamclient::PTZCameraSetup setup{};
    setup.enabled = 1;
    setup.addressIndex = address;
    std::strncpy(setup.domeName, dome, sizeof setup.domeName - 1);
    setup.serial.baudRate = 9600;
    setup.serial.dataBits = 8;
    return setup;
}

// A host of `folder` with its owner, its dome selected.
struct Host {
    Host(const std::wstring& folder, const char* dome) {
        host->SetOwnerCtrl(&owner);
        loaded = host->LoadProtocolLibrary(folder);
        const auto setup = SetupFor(dome);
        selected = loaded && host->SelectDome(setup.serial, setup);
    }
    Owner owner;
    std::unique_ptr<ptz::CPTZControl> host = std::make_unique<ptz::CPTZControl>();
    bool loaded = false;
    bool selected = false;
};

std::wstring ModuleName(const wchar_t* name) {
    HMODULE module = ::GetModuleHandleW(name);
    if (!module) return {};
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    return fs::path(path).filename().wstring();
}

// Left at the command layer's speed step 2 (25 of 63), address index 0, written out by hand.
const Bytes kPelcoDLeft = {0xFF, 0x01, 0x00, 0x04, 0x19, 0x00, 0x1E};
const Bytes kPelcoPLeft = {0xA0, 0x00, 0x00, 0x04, 0x19, 0x00, 0xAF, 0x12};

TEST(CPTZControl, ASecondAndThirdHostLoadNumberedCopiesAndEachDrivesItsOwnDome) {
    PtzFolder folder;
    Host first(folder.Path(), "Pelco-D");
    Host second(folder.Path(), "Pelco-P");
    Host third(folder.Path(), "Korvane_VISCA");
    ASSERT_TRUE(first.selected && second.selected && third.selected);
    EXPECT_TRUE(fs::exists(folder.Path() + L"\\DomeSetup_0.dll"));
    EXPECT_TRUE(fs::exists(folder.Path() + L"\\DomeSetup_1.dll"));
    EXPECT_EQ(ModuleName(L"DomeSetup_0.dll"), L"DomeSetup_0.dll");
    EXPECT_EQ(ModuleName(L"DomeSetup_1.dll"), L"DomeSetup_1.dll");

    // The third host is current; each host's bytes still reach its own owner.
    EXPECT_TRUE(first.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_TRUE(second.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_EQ(first.owner.Frames(), std::vector<Bytes>{kPelcoDLeft});
    EXPECT_EQ(second.owner.Frames(), std::vector<Bytes>{kPelcoPLeft});
    EXPECT_TRUE(third.owner.Frames().empty());
}

TEST(CPTZControl, ACallbackAfterTheCurrentHostIsDestroyedReachesTheLiveOne) {
    PtzFolder folder;
    Host first(folder.Path(), "Pelco-D");
    auto second = std::make_unique<Host>(folder.Path(), "Pelco-P");
    ASSERT_TRUE(first.selected && second->selected);
    second->host->MakeCurrent();
    second.reset();

    EXPECT_TRUE(first.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_EQ(first.owner.Frames(), std::vector<Bytes>{kPelcoDLeft});
    // The line's mode is asked through a callback without a context: the live host answers it.
    auto selMode = reinterpret_cast<int(__cdecl*)()>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"DomeSetup.dll"), "DomeSetup_GetSelMode")));
    ASSERT_NE(selMode, nullptr);
    EXPECT_EQ(selMode(), 2);
    EXPECT_EQ(first.owner.queries, 1);

    // Released, a host is no target any more either, and sends nothing.
    first.host->Release();
    EXPECT_FALSE(first.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_TRUE(first.owner.Frames().empty());
}

TEST(CPTZControl, AMissingLibraryOrOneWithoutTheEntryPointsIsNotLoaded) {
    ptz::CPTZControl host;
    EXPECT_FALSE(host.LoadProtocolLibrary((fs::temp_directory_path() / L"ombrix-no-such-folder").wstring()));
    PtzFolder other(L"DomeCtlDLL.dll");
    EXPECT_FALSE(host.LoadProtocolLibrary(other.Path()));
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_FALSE(host.Init());
    const auto setup = SetupFor("Pelco-D");
    EXPECT_FALSE(host.SelectDome(setup.serial, setup));
    EXPECT_FALSE(host.SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_FALSE(host.Close());
}

TEST(CPTZControl, AnUnknownDomeSendsNothing) {
    PtzFolder folder;
    Host host(folder.Path(), "No such dome");
    ASSERT_TRUE(host.loaded);
    EXPECT_FALSE(host.selected);
    EXPECT_FALSE(host.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_TRUE(host.owner.Frames().empty());
}

}  // namespace
