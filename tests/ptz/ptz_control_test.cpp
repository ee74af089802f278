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

#include "ptz_folder.h"

namespace {

namespace fs = std::filesystem;
using ptztest::PtzFolder;
using Bytes = std::vector<uint8_t>;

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
        lastRequest = request;
        // A port that answers more than was asked for.
        request.replyLength = replyLength;
        std::fill(std::begin(request.reply), std::end(request.reply), uint8_t{0x7E});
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
    int32_t replyLength = 0;
    streamclient::RS485Request lastRequest{};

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

// The host process's DLL search order is its own: loading the library from the PTZ folder leaves it
// as it was.
std::wstring DllDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    ::GetDllDirectoryW(MAX_PATH, buffer);
    return buffer;
}

TEST(CPTZControl, ASecondAndThirdHostLoadNumberedCopiesAndEachDrivesItsOwnDome) {
    PtzFolder folder;
    const std::wstring searchBefore = DllDirectory();
    Host first(folder.Path(), "Pelco-D");
    EXPECT_EQ(DllDirectory(), searchBefore);
    Host second(folder.Path(), "Pelco-P");
    auto third = std::make_unique<Host>(folder.Path(), "Korvane_VISCA");
    ASSERT_TRUE(first.selected && second.selected && third->selected);
    EXPECT_TRUE(fs::exists(folder.Path() + L"\\DomeSetup_0.dll"));
    EXPECT_TRUE(fs::exists(folder.Path() + L"\\DomeSetup_1.dll"));
    EXPECT_EQ(ModuleName(L"DomeSetup_0.dll"), L"DomeSetup_0.dll");
    EXPECT_EQ(ModuleName(L"DomeSetup_1.dll"), L"DomeSetup_1.dll");

    // The third host is current; each host's bytes still reach its own owner.
    EXPECT_TRUE(first.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_TRUE(second.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_EQ(first.owner.Frames(), std::vector<Bytes>{kPelcoDLeft});
    EXPECT_EQ(second.owner.Frames(), std::vector<Bytes>{kPelcoPLeft});
    EXPECT_TRUE(third->owner.Frames().empty());

    // A host that goes takes its copy with it.
    third.reset();
    EXPECT_FALSE(fs::exists(folder.Path() + L"\\DomeSetup_1.dll"));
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

TEST(CPTZControl, AMissingLibraryOrOneWithoutAnEntryPointItMustHaveIsNotLoaded) {
    ptz::CPTZControl host;
    EXPECT_FALSE(host.LoadProtocolLibrary((fs::temp_directory_path() / L"ombrix-no-such-folder").wstring()));
    PtzFolder incomplete(L"FakeDomeSetupIncomplete.dll");
    EXPECT_FALSE(host.LoadProtocolLibrary(incomplete.Path()));
    EXPECT_EQ(::GetModuleHandleW(L"DomeSetup.dll"), nullptr);
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_FALSE(host.Init());
    const auto setup = SetupFor("Fake");
    EXPECT_FALSE(host.SelectDome(setup.serial, setup));
    EXPECT_FALSE(host.SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_FALSE(host.Close());
    // The whole library loads from the same folder name.
    PtzFolder whole(L"FakeDomeSetup.dll");
    EXPECT_TRUE(host.LoadProtocolLibrary(whole.Path()));
}

TEST(CPTZControl, AnUnknownDomeSendsNothing) {
    PtzFolder folder;
    Host host(folder.Path(), "No such dome");
    ASSERT_TRUE(host.loaded);
    EXPECT_FALSE(host.selected);
    EXPECT_FALSE(host.host->SendCommand(domesetup::kLeft, 0, 12));
    EXPECT_TRUE(host.owner.Frames().empty());
}

// The stand-in library, whose callbacks the test makes itself.
class FakeLibrary : public testing::Test {
  protected:
    void SetUp() override {
        host.SetOwnerCtrl(&owner);
        ASSERT_TRUE(host.LoadProtocolLibrary(folder.Path()));
        const auto setup = SetupFor("Fake");
        ASSERT_TRUE(host.SelectDome(setup.serial, setup));
        HMODULE module = ::GetModuleHandleW(L"DomeSetup.dll");
        ASSERT_NE(module, nullptr);
        Find(module, send, "FakeDome_Send");
        Find(module, setValue, "FakeDome_SetValue");
        Find(module, getValue, "FakeDome_GetValue");
        Find(module, presetName, "FakeDome_PresetName");
        Find(module, transact, "FakeDome_Transact");
    }
    template <typename F>
    static void Find(HMODULE module, F*& f, const char* name) {
        f = reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
        ASSERT_NE(f, nullptr) << name;
    }
    int Send(const std::vector<Bytes>& frames) {
        std::vector<const uint8_t*> buffers;
        std::vector<int> lengths;
        for (const Bytes& f : frames) {
            buffers.push_back(f.data());
            lengths.push_back(static_cast<int>(f.size()));
        }
        return send(static_cast<int>(frames.size()), buffers.data(), lengths.data());
    }
    static std::unique_ptr<streamclient::PTZSettingsBlock> ServersBlock() {
        auto block = std::make_unique<streamclient::PTZSettingsBlock>();
        block->magic = streamclient::kPTZSettingsMagic;
        return block;
    }

    PtzFolder folder{L"FakeDomeSetup.dll"};
    Owner owner;
    ptz::CPTZControl host;
    int(__cdecl* send)(int, const uint8_t* const*, const int*) = nullptr;
    int(__cdecl* setValue)(int, int) = nullptr;
    int(__cdecl* getValue)(int) = nullptr;
    int(__cdecl* presetName)(int, const char*) = nullptr;
    int(__cdecl* transact)(int, const uint8_t*, int, int, uint8_t*, int*) = nullptr;
};

TEST_F(FakeLibrary, TheLineProbeAloneQueuesNothingAndOtherFramesQueueInOrder) {
    const Bytes probe{0x04, 0x05, 0x12, 0x02}, frame{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
    const struct {
        std::vector<Bytes> sent;
        int answer;
        std::vector<Bytes> queued;
    } cases[] = {
        {{probe}, 1, {}},
        {{probe, frame}, 1, {probe, frame}},
        {{frame, Bytes{}}, 1, {frame, Bytes{}}},
        {{Bytes(streamclient::kMaxRS485Bytes + 1, 0x55)}, 0, {}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.sent), c.answer) << c.sent.size();
        EXPECT_EQ(owner.Frames(), c.queued) << c.sent.size();
    }
}

TEST_F(FakeLibrary, ACameraOfEightOrAboveUsesSectionZeroOfTheSettingsBlock) {
    for (int32_t camera : {2, 9}) {
        const size_t section = camera < 8 ? static_cast<size_t>(camera) : 0;
        host.SetCamera(camera, 0);
        auto block = ServersBlock();
        block->sections[section].speed6 = 30;
        host.SetConfigBlock(*block);
        host.LoadCameraSpeeds(camera, *block);
        EXPECT_EQ(getValue(domesetup::kValueSpeed), 30) << camera;

        EXPECT_EQ(setValue(domesetup::kValueSpeed, 40), 1);
        EXPECT_EQ(presetName(3, "A gate whose name is longer than thirty-one"), 1);
        const auto kept = host.ConfigBlock();
        EXPECT_EQ(kept->sections[section].speed6, 40) << camera;
        EXPECT_STREQ(kept->sections[section].presetNames[3], "A gate whose name is longer tha") << camera;
        EXPECT_EQ(kept->singleCamera, camera < 8 ? 0 : 1);
        EXPECT_EQ(kept->singleCameraNumber, camera < 8 ? 0 : 9);
    }
}

TEST_F(FakeLibrary, TheDialogsSaveSendsOnlyABlockThatWasTheServers) {
    host.SetCamera(2, 0);
    EXPECT_EQ(setValue(domesetup::kValueSave, 0), 1);
    EXPECT_EQ(owner.blocksSent, 0);
    host.SetConfigBlock(*ServersBlock());
    EXPECT_EQ(setValue(domesetup::kValueSave, 0), 1);
    EXPECT_EQ(owner.blocksSent, 1);
    // The stand-in's dome has 8 presets: the camera's section keeps that count.
    EXPECT_EQ(host.ConfigBlock()->sections[2].presetCount, 8);

    // A close (every disconnect) and a read that failed leave no server's block behind: the next
    // login's Save can't write this one's over the server's.
    const auto setup = SetupFor("Fake");
    for (bool release : {true, false}) {
        host.SetConfigBlock(*ServersBlock());
        release ? host.Release() : host.ForgetConfigBlock();
        ASSERT_TRUE(host.SelectDome(setup.serial, setup));
        EXPECT_EQ(setValue(domesetup::kValueSave, 0), 1);
        EXPECT_EQ(owner.blocksSent, 1) << release;
        EXPECT_EQ(host.ConfigBlock()->magic, 0u) << release;
    }
}

TEST(CPTZControl, ALibraryThatRefusesNewIsNotInitialised) {
    PtzFolder folder(L"FakeDomeSetupRefusing.dll");
    ptz::CPTZControl host;
    ASSERT_TRUE(host.LoadProtocolLibrary(folder.Path()));
    EXPECT_FALSE(host.Init());
    EXPECT_FALSE(host.IsInitialized());
    const auto setup = SetupFor("Fake");
    EXPECT_FALSE(host.SelectDome(setup.serial, setup));
    EXPECT_FALSE(host.SendCommand(domesetup::kLeft, 0, 12));
}

TEST_F(FakeLibrary, ASerialTransactionCarriesTheBytesAndAtMostTheReplyAskedFor) {
    const Bytes query{0x81, 0x09, 0x06, 0x12, 0xFF};
    uint8_t reply[domesetup::kMaxReply + 16] = {};
    int replyLength = 0;

    owner.replyLength = 600;
    ASSERT_EQ(transact(0, query.data(), static_cast<int>(query.size()), 11, reply, &replyLength), 1);
    EXPECT_EQ(owner.Frames(), std::vector<Bytes>{query});
    EXPECT_EQ(owner.lastRequest.commandType, 1);
    EXPECT_EQ(owner.lastRequest.expectedReplyLength, 11);
    EXPECT_EQ(replyLength, 11);
    EXPECT_EQ(reply[10], 0x7E);
    EXPECT_EQ(reply[11], 0);

    // A library asking for more than the record holds gets the record's most.
    ASSERT_EQ(transact(0, query.data(), static_cast<int>(query.size()), 5000, reply, &replyLength), 1);
    EXPECT_EQ(owner.lastRequest.expectedReplyLength, domesetup::kMaxReply);
    EXPECT_EQ(replyLength, domesetup::kMaxReply);
    EXPECT_EQ(reply[domesetup::kMaxReply], 0);

    // A write without a reply, and bytes that can't be sent.
    replyLength = -1;
    ASSERT_EQ(transact(0, query.data(), static_cast<int>(query.size()), 0, reply, &replyLength), 1);
    EXPECT_EQ(owner.lastRequest.commandType, 0);
    EXPECT_EQ(replyLength, -1);
    EXPECT_EQ(owner.Frames().size(), 2u);
    EXPECT_EQ(transact(0, query.data(), 0, 0, reply, &replyLength), 0);
    EXPECT_EQ(transact(0, nullptr, 5, 0, reply, &replyLength), 0);
    EXPECT_TRUE(owner.Frames().empty());
}

}  // namespace
