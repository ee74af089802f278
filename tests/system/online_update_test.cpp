// The online update end to end: the page names the update server (SetInfo 159 to 161) and
// describes the installation (SetUpdateInfo), display mode 1 hands the viewer the descriptor, the
// viewer's update window asks, and the update library reads a real FTP server on loopback. The
// installation names no key, so what the server offers is refused and nothing is installed.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "page_fixture.h"
#include "support/unix_program.h"
#include "viewpane/resource_ids.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 370, 310};
constexpr char kPython[] = "/usr/bin/python3";

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OnlineUpdateTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        window.emplace();
    }
    void TearDown() override {
        if (!root.empty()) std::ofstream(std::filesystem::path(root + L"\\stop")) << "stop";
        window.reset();
        PageTest::TearDown();
    }

    // An FTP server on loopback offering a signed update; its port, or 0 without one.
    int StartFtpServer() {
        if (!test::UnderWine() || !test::HasUnixProgram(kPython) || !test::HasUnixProgram("/usr/bin/openssl")) return 0;
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"ombrix_update_" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(root.c_str(), nullptr);
        const std::string unixRoot = test::UnixPath(root).value_or("");
        const auto served = test::RunUnixProgram(kPython, {UPDATE_FIXTURE, "serve", unixRoot});
        const auto laid = test::RunUnixProgram(kPython, {UPDATE_FIXTURE, "tree", unixRoot, "signed"});
        if (!served || served->status != 0 || !laid || laid->status != 0) return 0;
        return std::atoi(ReadFile(root + L"\\port").c_str());
    }

    int32_t SetInfoText(host::ControlContainer& c, int32_t code, int32_t index, const wchar_t* text) {
        std::vector<VARIANT> args(5);
        V_VT(&args[0]) = VT_I4;
        V_I4(&args[0]) = code;
        V_VT(&args[1]) = VT_I4;
        V_I4(&args[1]) = index;
        V_VT(&args[2]) = VT_I4;
        win::Variant bstr;
        V_VT(bstr.Get()) = VT_BSTR;
        V_BSTR(bstr.Get()) = ::SysAllocString(text);
        args[3] = *bstr.Get();
        return CallWith(c, L"SetInfo", std::move(args));
    }

    std::optional<TestWindow> window;
    std::wstring root;
};

HWND UpdateWindow() {
    return FindDialog([](HWND h) { return TextOf(h) == L"Online update"; });
}

TEST_F(OnlineUpdateTest, TheViewersWindowChecksThePagesServerAndWithoutAKeyNothingIsInstalled) {
    const int port = StartFtpServer();
    if (port == 0) GTEST_SKIP() << "no FTP server on loopback (python3-pyftpdlib and openssl are needed)";
    Recorder recorder;
    auto container = EmbedControl(recorder, window->Hwnd(), kArea, 1, 2);
    EXPECT_EQ(SetInfoText(*container, 159, port, L"127.0.0.1"), 0);
    SetInfoText(*container, 160, 0, L"kirbel");
    SetInfoText(*container, 161, 0, L"kirbel");
    std::vector<VARIANT> info(7);
    for (VARIANT& v : info)
        V_VT(&v) = VT_I4;
    win::Variant name, firmware;
    V_VT(name.Get()) = VT_BSTR;
    V_BSTR(name.Get()) = ::SysAllocString(L"front door");
    V_VT(firmware.Get()) = VT_BSTR;
    V_BSTR(firmware.Get()) = ::SysAllocString(L"none");
    info[1] = *name.Get();
    info[3] = *firmware.Get();
    V_I4(&info[4]) = 5;  // the control's version: the server's 9 is newer
    EXPECT_EQ(CallWith(*container, L"SetUpdateInfo", std::move(info)), -1);
    ASSERT_EQ(Call(*container, L"SetGUIMode", {1, 0, 0}), -1);

    HWND pane = nullptr;
    ASSERT_TRUE(Pump(5000, [&] {
        for (HWND w = ::FindWindowExW(container->ControlWindow(), nullptr, L"ViewPaneWindow", nullptr); w;
             w = ::FindWindowExW(container->ControlWindow(), w, L"ViewPaneWindow", nullptr))
            if (::IsWindowVisible(w)) pane = w;
        return pane != nullptr;
    }));
    Pump(300);
    // The fourth button of mode 1: snapshot, record, full screen, update.
    constexpr int kUpdateX = 4 + 3 * 30 + 13, kButtonY = 15;
    ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kUpdateX, kButtonY));
    ::SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(kUpdateX, kButtonY));
    HWND box = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (box = UpdateWindow()) != nullptr; })) << "no update window";
    EXPECT_EQ(TextOf(::GetDlgItem(box, IDC_UP_SERVER)),
              L"Update server: 127.0.0.1:" + std::to_wstring(port) + L" (this page's)");

    Press(box, IDC_UP_CHECK);
    EXPECT_TRUE(Pump(20000, [&] {
        return TextOf(::GetDlgItem(box, IDC_UP_STATUS)) ==
               L"This installation has no key to verify updates with. Nothing was installed.";
    })) << TextOf(::GetDlgItem(box, IDC_UP_STATUS));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_START)));
    // What the server offers never reached the install folder, the control's own.
    HMODULE control = ::GetModuleHandleW(L"Ombrix_8300.ocx");
    ASSERT_TRUE(control);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(control, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\'));
    EXPECT_EQ(::GetFileAttributesW((folder + L"\\probe.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
