// The firmware upgrade through SetInfo 64 and 65, as the firmware page sends them, against the
// development server: the image arrives byte for byte with the checksum the server prints, and a
// stop ends an upload before the server keeps anything.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "platform/firmware_upgrade.h"
#include "win/handle.h"
#include "win/text.h"
#include "wire/firmware.h"
#include "wire/sha256.h"

namespace systemtest {

namespace {

using streamclient::FirmwareStatus;

constexpr RECT kArea{10, 10, 370, 310};
// Has to equal the number of the message that the library posts its statuses with, or
// HandleMessage lets them pass and the waits run out.
constexpr UINT kStatusMessage = 2258;

// The page's window as far as the library sees it: the statuses it is posted.
class StatusWindow final : public win::Window {
  public:
    // A message-only window: it is never shown and gets no broadcasts, but posted messages reach
    // it while the test pumps.
    StatusWindow() { Create(L"OmbrixFirmwareStatusWindow", 0, WS_POPUP, L"", 0, 0, 0, 0, HWND_MESSAGE, nullptr); }
    std::vector<int> statuses;
    bool Has(FirmwareStatus code) const {
        return std::find(statuses.begin(), statuses.end(), static_cast<int>(code)) != statuses.end();
    }

  private:
    // The status code travels in wParam. Returning true marks the message as handled with result
    // 0; other messages are left to the base class.
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) override {
        if (msg != kStatusMessage) return false;
        statuses.push_back(static_cast<int>(wp));
        result = 0;
        return true;
    }
};

std::wstring WriteImage(const wchar_t* name, const std::vector<uint8_t>& image) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    // CREATE_ALWAYS replaces an image left by an earlier run. The share mode is 0, so the handle
    // must be closed before the upload can open the file, which happens when the function returns.
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    return path;
}

std::vector<uint8_t> Image(size_t bytes) {
    std::vector<uint8_t> image(bytes);
    // Byte i is the low 8 bits of i * 131 / 8, so bytes 4 and 5 are 65 and 81. The content is the
    // same on each run.
    for (size_t i = 0; i < bytes; ++i)
        image[i] = static_cast<uint8_t>((i * 131) >> 3);
    // Written over the pattern as 4-byte numbers at offsets 0 and 8, so an image needs at least 12
    // bytes.
    const int32_t records = 3, product = 550;
    std::memcpy(&image[0], &records, 4);
    std::memcpy(&image[8], &product, 4);
    return image;
}

// SetInfo (code, 0, 0, "", v) with v the block's address, or empty; the result as "VT:value".
std::wstring SetInfo(host::ControlContainer& c, int32_t code, const void* block) {
    std::vector<win::Variant> held(5);
    V_VT(held[0].Get()) = VT_I4;
    V_I4(held[0].Get()) = code;
    V_VT(held[1].Get()) = VT_I4;
    V_VT(held[2].Get()) = VT_I4;
    V_VT(held[3].Get()) = VT_BSTR;
    V_BSTR(held[3].Get()) = ::SysAllocString(L"");
    // Without a block the fifth argument stays empty, which is how a stop is sent.
    if (block) {
        V_VT(held[4].Get()) = VT_I4;
        V_I4(held[4].Get()) = static_cast<int32_t>(reinterpret_cast<uintptr_t>(block));
    }
    std::vector<VARIANT> args;
    for (const win::Variant& v : held)
        args.push_back(*v.Get());
    win::Variant result;
    // The result becomes text so that one comparison covers a failed call, an unexpected type and
    // the value. VARIANT_TRUE is -1, so success reads "BOOL:-1".
    if (FAILED(c.Invoke(L"SetInfo", DISPATCH_METHOD, args, result.Get()))) return L"failed";
    if (V_VT(result.Get()) != VT_BOOL) return L"VT" + std::to_wstring(V_VT(result.Get()));
    return L"BOOL:" + std::to_wstring(V_BOOL(result.Get()));
}

// The control is signed in but Connect is not called: the upload gets its host, port and account
// from the request block.
class FirmwareTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer({}, [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
        container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
    }
    void TearDown() override {
        // The control goes first, while the server and the status window still exist. The server
        // follows before the lines and the mutex that its callback uses.
        container.reset();
        server.reset();
        PageTest::TearDown();
    }
    // strcpy checks no lengths, so the texts put here must fit their fields. fileName is fixed and
    // independent of the file's name on disk, and the window is where the statuses are posted.
    streamclient::FirmwareUpgradeRequest Request(const std::wstring& path) {
        streamclient::FirmwareUpgradeRequest r{};
        std::strcpy(r.host, "127.0.0.1");
        win::CopyAnsi(path, r.path);
        std::strcpy(r.fileName, "image.img");
        r.commandPort = server->CommandPort();
        r.window = page.Hwnd();
        std::strcpy(r.user, kServerUser);
        std::strcpy(r.password, kServerPassword);
        return r;
    }
    bool Printed(const std::string& line) {
        std::lock_guard lock(mutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // For showing that no such line came, whatever size or checksum it would have carried.
    bool PrintedPrefix(const std::string& prefix) {
        std::lock_guard lock(mutex);
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
    Recorder recorder;
    std::unique_ptr<host::ControlContainer> container;
    StatusWindow page;
};

TEST_F(FirmwareTest, SetInfo64SendsTheImageByteForByte) {
    // 204803 bytes, not a multiple of 1024, so an upload in even blocks ends with a partial one.
    const std::vector<uint8_t> image = Image(200 * 1024 + 3);
    streamclient::FirmwareUpgradeRequest request = Request(WriteImage(L"system_fw.img", image));
    EXPECT_EQ(SetInfo(*container, 64, &request), L"BOOL:-1");
    ASSERT_TRUE(Pump(20000, [&] { return page.Has(FirmwareStatus::Finished); }));
    EXPECT_TRUE(Printed("firmware received " + std::to_string(image.size()) + " bytes " +
                        wire::HexDigest(wire::Sha256::Of(image))));
    EXPECT_EQ(server->FirmwareImage(), image);
    EXPECT_EQ(SetInfo(*container, 65, nullptr), L"BOOL:-1") << "a stop needs no block";
}

TEST_F(FirmwareTest, SetInfo65StopsTheUploadBeforeTheServerKeepsIt) {
    // The stop has to arrive while the upload is still running; a small image could be through
    // before it.
    const std::vector<uint8_t> image = Image(8 * 1024 * 1024);
    streamclient::FirmwareUpgradeRequest request = Request(WriteImage(L"system_fw_stop.img", image));
    EXPECT_EQ(SetInfo(*container, 64, &request), L"BOOL:-1");
    // Waiting for Total shows that the upload has begun, so the stop meets a running one.
    ASSERT_TRUE(Pump(20000, [&] { return page.Has(FirmwareStatus::Total); }));
    EXPECT_EQ(SetInfo(*container, 65, nullptr), L"BOOL:-1");
    // Gives a late Finished or a late server line time to arrive, since the checks below are for
    // things that must not happen.
    Pump(500);
    EXPECT_FALSE(page.Has(FirmwareStatus::Finished));
    EXPECT_FALSE(PrintedPrefix("firmware received"));
    EXPECT_TRUE(server->FirmwareImage().empty());
}

}  // namespace

}  // namespace systemtest
