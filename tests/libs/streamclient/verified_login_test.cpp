// The verified login: the library marks a login verified only when the control hands it the token
// that the installation's settings file, beside the library, holds. There is no token of its own.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/streamclient.h"
#include "win/handle.h"
#include "win/library.h"
#include "win/socket.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace {

namespace fs = std::filesystem;
using win::Io;

// A command port that greets as a recorder, takes the client's Hello and hangs up: the flags of
// the Hello are what the test wants.
class HelloCatcher {
  public:
    HelloCatcher() : stop_(win::MakeEvent()) {
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, listener_), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HelloCatcher() {
        ::SetEvent(stop_.Get());
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return listener_.Port(); }

    // The flags of the Hello, once the connection is over; nothing when no Hello came in time.
    std::optional<std::uint32_t> Flags() {
        if (thread_.joinable()) thread_.join();
        return flags_;
    }

  private:
    void Serve() {
        const HANDLE handles[2] = {stop_.Get(), listener_.AcceptEvent()};
        if (::WaitForMultipleObjects(2, handles, FALSE, 20000) != WAIT_OBJECT_0 + 1) return;
        win::Connection c = listener_.Accept();
        const std::uint8_t version[4] = {0x6C, 0x20, 0, 0};  // 8300
        std::array<std::uint8_t, 4> type;
        if (!c || c.Send(version, 2000, stop_.Get()) != Io::Done || c.ReceiveAll(type, 5000, stop_.Get()) != Io::Done)
            return;
        wire::FrameAssembler frames;
        wire::FrameView frame;
        while (frames.Next(frame) != wire::FrameAssembler::Result::Frame) {
            std::size_t n = 0;
            if (c.Receive(frames.Space(), n, 5000, stop_.Get()) != Io::Done) return;
            frames.Commit(n);
        }
        if (frame.kind != wire::Kind::Hello) return;
        if (const std::optional<wire::Hello> hello = wire::DecodeHello(frame.payload)) flags_ = hello->flags;
    }

    win::UniqueHandle stop_;
    win::Listener listener_;
    std::thread thread_;
    std::optional<std::uint32_t> flags_;
};

// A copy of the library in a folder of the test's own, as an installation of its own.
class VerifiedLogin : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ombrix-verified-" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(folder_);
        const fs::path beside = fs::path(win::FolderOf(win::ModulePath(nullptr))) / streamclient::kLibraryFile;
        fs::copy_file(beside, folder_ / streamclient::kLibraryFile, fs::copy_options::overwrite_existing);
        library_ = win::Library::LoadFrom(folder_.wstring(), streamclient::kLibraryFile);
        ASSERT_TRUE(library_);
        ASSERT_EQ(fs::path(library_.Path()), folder_ / streamclient::kLibraryFile);
        ASSERT_TRUE(library_.Require(win::Entry{streamclient::kCreateWebCamName, &create_},
                                     win::Entry{streamclient::kReleaseWebCamName, &release_}));
    }
    void TearDown() override {
        library_.Free();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Writes the token into the settings file (null: takes the key out).
    void SetToken(const wchar_t* token) const {
        ::WritePrivateProfileStringW(L"Login", L"VerifiedToken", token, (folder_ / L"Ombrix.ini").c_str());
    }

    // Whether a client made now, told `magicText`, says to the server that the login is verified.
    bool Verified(const wchar_t* magicText) {
        HelloCatcher server;
        streamclient::WebCamClient* client = create_(&streamclient::kControlOpenRecord);
        EXPECT_NE(client, nullptr);
        if (!client) return false;
        client->SetMagicText(magicText);
        client->Connect(L"127.0.0.1", server.Port(), server.Port(), 0, L"admin", L"x", nullptr);
        const std::optional<std::uint32_t> flags = server.Flags();
        release_(client);
        EXPECT_TRUE(flags.has_value());
        return flags && (*flags & wire::hello_flag::kVerifiedLogin) != 0;
    }

    win::Winsock winsock_;
    fs::path folder_;
    win::Library library_;
    streamclient::CreateWebCamFn create_ = nullptr;
    streamclient::ReleaseWebCamFn release_ = nullptr;
};

TEST_F(VerifiedLogin, OnlyTheInstallationsTokenMarksTheLogin) {
    // No settings file: no text is a token, not even the one installations are shipped with.
    EXPECT_FALSE(Verified(L"%615243524615%"));
    SetToken(L"%615243524615%");
    EXPECT_TRUE(Verified(L"%615243524615%"));
    EXPECT_FALSE(Verified(L"False"));
    EXPECT_FALSE(Verified(L"%615243524615"));
    EXPECT_FALSE(Verified(nullptr));
    EXPECT_FALSE(Verified(L""));

    SetToken(L"another token");
    EXPECT_TRUE(Verified(L"another token"));
    EXPECT_FALSE(Verified(L"%615243524615%"));

    // A value beyond 63 characters is no token; an empty one neither.
    const std::wstring tooLong(64, L'x');
    SetToken(tooLong.c_str());
    EXPECT_FALSE(Verified(tooLong.c_str()));
    SetToken(L"");
    EXPECT_FALSE(Verified(L""));
    SetToken(nullptr);
    EXPECT_FALSE(Verified(L"another token"));
}

}  // namespace
