// The firmware page as the user sees it, in the language's texts and font: idle, with a file
// chosen, during an upload and after it. Run by scripts/screenshots, which names a folder in
// OMBRIX_SHOT_DIR; each state is saved there as a bitmap of the window that holds the page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/quiet_site.h"
#include "config/config_messages.h"
#include "config/firmware_page.h"
#include "lang/language.h"
#include "platform/firmware_upgrade.h"
#include "win/handle.h"
#include "win/window.h"

namespace {

using streamclient::FirmwareStatus;
using streamclient::InfoCode;

struct ComApartment {
    ComApartment() { ::CoInitialize(nullptr); }
    ~ComApartment() { ::CoUninitialize(); }
};

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    ::GetEnvironmentVariableW(name, value, MAX_PATH);
    std::wstring path = value;
    // A path of the build machine: Wine shows its root as drive Z:.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// A site that answers as a connected, playing device of type 4300 does.
class LookSite final : public config::QuietConfigSite {
  public:
    explicit LookSite(lang::CLanguage& language) : language_(language) {}
    win::DialogLook Look() override {
        return {[this](std::wstring_view key) { return Text(key); }, language_.GetFont(), false};
    }
    std::wstring Text(std::wstring_view key) override { return language_.GetString(key); }
    int ShowMessage(HWND, std::wstring_view, UINT) override { return IDYES; }
    bool SendBlock(InfoCode, void*) override { return true; }
    bool Query(InfoCode, void*) override { return false; }
    std::wstring HostText() override { return L"192.168.1.30"; }
    int32_t CurrentCamera() override { return 0; }
    HIMAGELIST SmallImages() override { return nullptr; }
    int32_t DisplayMode() override { return 0; }
    int32_t PlayState() override { return 1; }
    int32_t DeviceType() override { return 4300; }
    void DisconnectStep() override {}
    std::wstring ResolvedHost() override { return L"192.168.1.30"; }
    int32_t CommandPort() override { return 6001; }
    std::wstring DecodedUser() override { return L"admin"; }
    std::wstring DecodedPassword() override { return L"not-shown"; }
    void SetFirmwarePageOpen(bool) override {}
    void SetUpgradeInProgress(bool) override {}
    bool StopFirmwareUpgrade() override { return true; }

  private:
    lang::CLanguage& language_;
};

class Frame final : public win::Window {
  public:
    Frame() {
        Create(L"OmbrixFirmwarePageLook", 0, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, L"Firmware", 20, 20, 520, 400,
               nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    }
};

void Pump() {
    for (int i = 0; i < 20; ++i) {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(25);
    }
}

// The window as the screen shows it, as a 24-bit bitmap file.
bool Save(HWND window, const std::wstring& path) {
    RECT r{};
    ::GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(memory, old);
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    file.bfSize = file.bfOffBits + stride * static_cast<DWORD>(h);
    win::UniqueFile out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    const bool ok = out && ::WriteFile(out.Get(), &file, sizeof file, &written, nullptr) &&
                    ::WriteFile(out.Get(), &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
                    ::WriteFile(out.Get(), bits, stride * static_cast<DWORD>(h), &written, nullptr);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

TEST(FirmwarePageLook, EachStateAsTheUserSeesIt) {
    const std::wstring folder = Environment(L"OMBRIX_SHOT_DIR");
    if (folder.empty()) GTEST_SKIP() << "only for the screenshots";
    ComApartment apartment;
    lang::CLanguage language{0x0409};
    ASSERT_TRUE(language.Load(Environment(L"OMBRIX_INSTALL") + L"\\" + lang::kStringTableFile));
    LookSite site(language);
    Frame frame;
    config::CFramewareUpDlg page(site);
    ASSERT_TRUE(win::KRProgressCtrl::RegisterClass());
    ASSERT_TRUE(page.Create(frame.Hwnd()));
    ::SetWindowPos(page.Hwnd(), nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT pageRect{};
    ::GetWindowRect(page.Hwnd(), &pageRect);
    RECT outer{0, 0, pageRect.right - pageRect.left + 16, pageRect.bottom - pageRect.top + 16};
    ::AdjustWindowRect(&outer, WS_OVERLAPPED | WS_CAPTION, FALSE);
    ::SetWindowPos(frame.Hwnd(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_TRUE(Save(frame.Hwnd(), folder + L"\\firmware-idle.bmp"));

    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"streamhub.img";
    {
        std::vector<uint8_t> image(32);
        const int32_t product = 550, version = 102100115;
        std::memcpy(&image[8], &product, 4);
        std::memcpy(&image[16], &version, 4);
        win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ::WriteFile(file.Get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    }
    ASSERT_TRUE(page.CheckFirmwareFile(path, L"streamhub.img"));
    Pump();
    EXPECT_TRUE(Save(frame.Hwnd(), folder + L"\\firmware-chosen.bmp"));

    auto status = [&](FirmwareStatus code, LPARAM value = 0) {
        ::SendMessageW(page.Hwnd(), config::WM_FW_UPGRADE_STATUS, static_cast<WPARAM>(code), value);
    };
    ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(409, BN_CLICKED), 0);
    status(FirmwareStatus::Uploading);
    status(FirmwareStatus::Total, 4'000'000);
    status(FirmwareStatus::BytesSent, 1'800'000);
    Pump();
    EXPECT_TRUE(Save(frame.Hwnd(), folder + L"\\firmware-uploading.bmp"));

    status(FirmwareStatus::BytesSent, 4'000'000);
    ::SendMessageW(page.Hwnd(), config::WM_FW_UPGRADE_PROGRESS, 0, 5100);
    status(FirmwareStatus::Finished);
    Pump();
    EXPECT_TRUE(Save(frame.Hwnd(), folder + L"\\firmware-finished.bmp"));
}

}  // namespace
