// Crash dumps of a host: a control made while the install folder's debug settings turn them on
// leaves a dump of an unhandled exception in the Exception folder, then hands the exception to the
// filter the host had; its teardown puts that filter back.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "container.h"
#include "control_fixture.h"

namespace fs = std::filesystem;

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 330, 250};

fs::path InstallFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The dumps in the folder that start with a dump's signature.
std::vector<fs::path> DumpsIn(const fs::path& folder) {
    std::vector<fs::path> dumps;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        char signature[4] = {};
        std::ifstream(entry.path(), std::ios::binary).read(signature, sizeof signature);
        if (std::string(signature, 4) == "MDMP") dumps.push_back(entry.path());
    }
    return dumps;
}

fs::path dumpFolder;
int hostCalls = 0;
bool hostSawDump = false;

LONG WINAPI HostFilter(EXCEPTION_POINTERS*) {
    ++hostCalls;
    hostSawDump = !DumpsIn(dumpFolder).empty();
    return EXCEPTION_EXECUTE_HANDLER;
}

LPTOP_LEVEL_EXCEPTION_FILTER CurrentFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER current = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(current);
    return current;
}

struct Listener final : host::ContainerListener {
    void OnControlEvent(const host::EventCall&) override {}
};

class CrashDumpTest : public SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        settings_ = InstallFolder() / L"OCXDebug.INI";
        dumpFolder = InstallFolder() / L"Exception";
        ASSERT_FALSE(fs::exists(settings_)) << "left from another run: " << settings_;
        std::ofstream(settings_, std::ios::binary) << "[CrashKeep]\nEnable=1\nType=0\nShowMsg=0\n";
        previous_ = ::SetUnhandledExceptionFilter(&HostFilter);
    }
    void TearDown() override {
        ::SetUnhandledExceptionFilter(previous_);
        std::error_code ignored;
        fs::remove(settings_, ignored);
        fs::remove_all(dumpFolder, ignored);
        SystemTest::TearDown();
    }

  private:
    fs::path settings_;
    LPTOP_LEVEL_EXCEPTION_FILTER previous_ = nullptr;
};

TEST_F(CrashDumpTest, AnUnhandledExceptionLeavesADumpAndReachesTheHostsFilter) {
    TestWindow window;
    Listener listener;
    host::ControlContainer container(listener);
    {
        win::ComPtr<IUnknown> control = CreateControl();
        ASSERT_TRUE(control);
        ASSERT_HRESULT_SUCCEEDED(container.Embed(control.Get(), window.Hwnd(), kArea));
    }
    Pump(20);
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = CurrentFilter();
    ASSERT_NE(filter, &HostFilter) << "the control registered no filter";
    EXPECT_TRUE(DumpsIn(dumpFolder).empty());

    // The exception as the system hands it to the process's filter.
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    CONTEXT context{};
    ::RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers{&record, &context};
    EXPECT_EQ(filter(&pointers), EXCEPTION_EXECUTE_HANDLER);  // the host's answer
    EXPECT_EQ(hostCalls, 1);
    EXPECT_TRUE(hostSawDump) << "the host's filter ran before the dump was written";
    const auto dumps = DumpsIn(dumpFolder);
    ASSERT_EQ(dumps.size(), 1u);
    const std::wstring name = dumps.front().filename().wstring();
    EXPECT_EQ(name.size(), 22u) << "YYYYMMDDhhmmss_OCX.dmp";
    EXPECT_TRUE(name.ends_with(L"_OCX.dmp"));

    EXPECT_EQ(container.Close(), 0u);
    EXPECT_EQ(CurrentFilter(), &HostFilter);
}

}  // namespace

}  // namespace systemtest
