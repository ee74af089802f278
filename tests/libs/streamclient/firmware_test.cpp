// The firmware upload through the client library against the development server, in this
// process: the image arrives byte for byte, a stop ends it, a lost connection and a refused login
// are reported, and a file that is not an image sends nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/firmware_upgrade.h"
#include "platform/info_code.h"
#include "win/handle.h"
#include "win/text.h"
#include "win/window.h"
#include "wire/firmware.h"
#include "wire/sha256.h"

namespace {

using namespace harness;
using streamclient::FirmwareStatus;
using streamclient::FirmwareUpgradeRequest;
using streamclient::InfoCode;
using streamclient::ToCommand;

constexpr UINT kProgress = 4690;
constexpr UINT kStatus = 2258;

// The messages the library posts, as a page's window receives them.
class PageWindow final : public win::Window {
  public:
    PageWindow() { CreateMessageOnly(); }
    struct Message {
        UINT msg;
        int code;
        LPARAM value;
    };
    std::vector<Message> messages;

    // Pumps until status `code` has come, or the wait is over.
    bool WaitForStatus(FirmwareStatus code, std::chrono::milliseconds timeout = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Has(code)) return true;
            MSG m;
            while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&m);
            std::this_thread::sleep_for(10ms);
        }
        return Has(code);
    }
    void Drain(std::chrono::milliseconds time) { WaitForStatus(static_cast<FirmwareStatus>(-1), time); }
    bool Has(FirmwareStatus code) const {
        for (const Message& m : messages)
            if (m.msg == kStatus && m.code == static_cast<int>(code)) return true;
        return false;
    }
    std::vector<int> Statuses() const {
        std::vector<int> codes;
        for (const Message& m : messages)
            if (m.msg == kStatus) codes.push_back(m.code);
        return codes;
    }

  private:
    void CreateMessageOnly() { Create(L"OmbrixFirmwareTestPage", 0, WS_POPUP, L"", 0, 0, 0, 0, HWND_MESSAGE, nullptr); }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg != kStatus && msg != kProgress) return false;
        messages.push_back({msg, static_cast<int>(wp), lp});
        result = 0;
        return true;
    }
};

// An image of `bytes` bytes: a header with `records` records, then a pattern.
std::vector<std::uint8_t> Image(std::size_t bytes, std::int32_t records = 2) {
    std::vector<std::uint8_t> image(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    if (bytes >= 4) std::memcpy(image.data(), &records, 4);
    return image;
}

std::wstring WriteFile(const std::wstring& name, const std::vector<std::uint8_t>& bytes) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return path;
}

class Firmware : public ::testing::Test {
  protected:
    FirmwareUpgradeRequest Request(const std::wstring& path, const char* password = kPassword) {
        FirmwareUpgradeRequest r{};
        std::strcpy(r.host, "127.0.0.1");
        win::CopyAnsi(path, r.path);
        std::strcpy(r.fileName, "image.img");
        r.commandPort = server.CommandPort();
        r.window = page.Hwnd();
        std::strcpy(r.user, kUser);
        std::strcpy(r.password, password);
        return r;
    }
    std::uint8_t Start(FirmwareUpgradeRequest& request) {
        return client->SendCommand(0, 0, ToCommand(InfoCode::FirmwareUpgradeStart), 0, &request);
    }
    std::uint8_t Stop() { return client->SendCommand(0, 0, ToCommand(InfoCode::FirmwareUpgradeStop), 0, nullptr); }
    bool Printed(const std::string& prefix) {
        for (const std::string& line : server.Lines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }

    Server server;
    Library library;
    Library::Client client = library.Create();
    PageWindow page;
};

TEST_F(Firmware, TheImageArrivesByteForByteWithItsProgress) {
    const std::vector<std::uint8_t> image = Image(300 * 1024 + 17);
    FirmwareUpgradeRequest request = Request(WriteFile(L"fw_whole.img", image));
    ASSERT_EQ(Start(request), 1);
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::Finished));

    EXPECT_EQ(server->FirmwareImage(), image);
    const std::string checksum = wire::HexDigest(wire::Sha256::Of(image));
    EXPECT_TRUE(Printed("firmware received " + std::to_string(image.size()) + " bytes " + checksum));

    // Uploading, the total, the bytes as they went (the last one the whole image), the last step, finished.
    std::vector<int> statuses = page.Statuses();
    ASSERT_GE(statuses.size(), 4u);
    EXPECT_EQ(statuses[0], static_cast<int>(FirmwareStatus::Uploading));
    EXPECT_EQ(statuses[1], static_cast<int>(FirmwareStatus::Total));
    EXPECT_EQ(page.messages[1].value, static_cast<LPARAM>(image.size()));
    const auto& last = page.messages[page.messages.size() - 1];
    const auto& progress = page.messages[page.messages.size() - 2];
    const auto& lastBytes = page.messages[page.messages.size() - 3];
    EXPECT_EQ(last.code, static_cast<int>(FirmwareStatus::Finished));
    EXPECT_EQ(progress.msg, kProgress);
    EXPECT_EQ(progress.value, 5100);
    EXPECT_EQ(lastBytes.code, static_cast<int>(FirmwareStatus::BytesSent));
    EXPECT_EQ(lastBytes.value, static_cast<LPARAM>(image.size()));

    // A second upgrade after the first has finished.
    const std::vector<std::uint8_t> next = Image(40, 0);
    FirmwareUpgradeRequest again = Request(WriteFile(L"fw_small.img", next));
    page.messages.clear();
    ASSERT_EQ(Start(again), 1);
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::Finished));
    EXPECT_EQ(server->FirmwareImage(), next);
}

TEST_F(Firmware, AStopEndsTheUploadAndTheServerKeepsWhatItHad) {
    const std::vector<std::uint8_t> image = Image(8 * 1024 * 1024);
    FirmwareUpgradeRequest request = Request(WriteFile(L"fw_stop.img", image));
    ASSERT_EQ(Start(request), 1);
    EXPECT_EQ(Start(request), 0) << "one upgrade at a time";
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::Total));
    EXPECT_EQ(Stop(), 1);
    page.Drain(500ms);
    // The upload ended where it was: no outcome is reported, and nothing was installed.
    EXPECT_FALSE(page.Has(FirmwareStatus::Finished));
    EXPECT_FALSE(page.Has(FirmwareStatus::Disconnected));
    EXPECT_TRUE(server->FirmwareImage().empty());
    EXPECT_FALSE(Printed("firmware received"));
    EXPECT_EQ(Stop(), 1) << "a stop without an upgrade is harmless";
}

TEST_F(Firmware, AConnectionLostPartWayIsReportedAndChangesNothing) {
    const std::vector<std::uint8_t> kept = Image(64, 0);
    FirmwareUpgradeRequest first = Request(WriteFile(L"fw_kept.img", kept));
    ASSERT_EQ(Start(first), 1);
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::Finished));

    server->Apply(devserver::FirmwareDropIncident{200 * 1024});
    page.messages.clear();
    FirmwareUpgradeRequest request = Request(WriteFile(L"fw_drop.img", Image(1024 * 1024)));
    ASSERT_EQ(Start(request), 1);
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::Disconnected));
    EXPECT_FALSE(page.Has(FirmwareStatus::Finished));
    EXPECT_EQ(server->FirmwareImage(), kept);
    EXPECT_TRUE(Printed("firmware dropped after "));
}

TEST_F(Firmware, WhatCannotBeSentIsReportedWithoutSending) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;  // empty: no such file
        FirmwareStatus expected;
    };
    const Case cases[] = {
        {"short", Image(31), FirmwareStatus::FormatError},
        {"records beyond its end", Image(32 + 36, 2), FirmwareStatus::FormatError},
        {"negative record count", Image(100, -1), FirmwareStatus::FormatError},
        {"missing", {}, FirmwareStatus::OpenFileError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = c.bytes.empty() ? L"C:\\no\\such\\image.img" : WriteFile(L"fw_bad.img", c.bytes);
        FirmwareUpgradeRequest request = Request(path);
        page.messages.clear();
        ASSERT_EQ(Start(request), 1);
        ASSERT_TRUE(page.WaitForStatus(c.expected));
        EXPECT_EQ(page.Statuses().size(), 1u);
    }
    EXPECT_FALSE(Printed("firmware")) << "nothing reached the server";
    EXPECT_TRUE(server->FirmwareImage().empty());
}

TEST_F(Firmware, AWrongPasswordOrNoServerIsReported) {
    FirmwareUpgradeRequest wrong = Request(WriteFile(L"fw_login.img", Image(64, 0)), "wrong");
    ASSERT_EQ(Start(wrong), 1);
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::LoginRefused));

    FirmwareUpgradeRequest nobody = Request(WriteFile(L"fw_login.img", Image(64, 0)));
    nobody.commandPort = 1;  // nothing listens there
    page.messages.clear();
    ASSERT_EQ(Start(nobody), 1);
    ASSERT_TRUE(page.WaitForStatus(FirmwareStatus::CannotConnect));
    EXPECT_TRUE(server->FirmwareImage().empty());
}

TEST_F(Firmware, ARequestWithoutWindowOrFileIsRefused) {
    FirmwareUpgradeRequest request = Request(L"");
    EXPECT_EQ(Start(request), 0);
    request = Request(WriteFile(L"fw_nowin.img", Image(64, 0)));
    request.window = nullptr;
    EXPECT_EQ(Start(request), 0);
    EXPECT_EQ(client->SendCommand(0, 0, ToCommand(InfoCode::FirmwareUpgradeStart), 0, nullptr), 0);
}

}  // namespace
