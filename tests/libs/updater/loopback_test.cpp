// KorUpdaterDll.dll through its exports against a real FTP server on loopback: a signed update is
// applied; a tampered one, one without a key, one with a bad file or a name outside the install
// folder, and an unreachable server change nothing installed.
#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/updater.h"
#include "support/unix_program.h"
#include "win/library.h"
#include "win/text.h"

namespace {

using namespace updater;
using namespace std::chrono_literals;

// Runs the updater's exported functions against an FTP server that a Python program provides from
// a temporary folder. The suite starts the server once and reads its port and public key from
// files; while the port is 0, tests are skipped. Each test gets an install folder of its own, Tree
// lays out the variant to be served, and Check requests it and waits for the report. start_ then
// installs what the check found. Results come through Reports, whose lock and condition variable
// pass them from the callbacks to the test.
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kOpenssl[] = "/usr/bin/openssl";

// Binary mode keeps the \r\n that the tests compare. A file that cannot be opened reads as an
// empty string, which is how a missing port file ends up as port 0.
std::string ReadFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds for folders as well as files; ExpectUnchanged relies on that for the sub folder.
bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reports are kept in order and handed out once each through Next, so a test has to take every
// report it causes, or the next wait gets a stale one. Progress is only collected, and nobody
// waits for it.
class Reports final : public CKorUpdaterCallback {
  public:
    void OnReport(const void* data) noexcept override {
        std::lock_guard lock(mutex_);
        reports_.push_back(*static_cast<const UpdateReport*>(data));
        changed_.notify_all();
    }
    void OnProgress(const void* data) noexcept override {
        std::lock_guard lock(mutex_);
        progress_.push_back(*static_cast<const UpdateProgress*>(data));
    }
    // The next report, waiting up to a minute.
    std::optional<UpdateReport> Next() {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so a report that came before this call is
        // returned at once. The result is empty only when the minute runs out.
        if (!changed_.wait_for(lock, 60s, [this] { return taken_ < reports_.size(); })) return std::nullopt;
        return reports_[taken_++];
    }
    std::vector<UpdateProgress> Progress() {
        std::lock_guard lock(mutex_);
        return progress_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<UpdateReport> reports_;
    std::vector<UpdateProgress> progress_;
    // Index of the first report not yet handed out; it never passes the size of reports_.
    std::size_t taken_ = 0;
};

class Loopback : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The server is a Unix program, so it can run only under Wine. Returning here leaves port_
        // at 0, which makes SetUp skip.
        if (!test::UnderWine() || !test::HasUnixProgram(kPython) || !test::HasUnixProgram(kOpenssl)) return;
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // GetTempPathW returns a path that ends in a backslash, so none is added. The process id
        // keeps runs at the same time apart.
        root_ = std::wstring(temp) + L"ombrix_ftp_" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(root_.c_str(), nullptr);
        unixRoot_ = test::UnixPath(root_).value_or("");
        const auto started = test::RunUnixProgram(kPython, {UPDATE_FIXTURE, "serve", unixRoot_});
        if (!started || started->status != 0) return;
        // Read as soon as the program returns, so it must have written its files by then. A
        // missing or unreadable number gives 0 and skips the tests.
        port_ = std::atoi(ReadFile(root_ + L"\\port").c_str());
        publicKey_ = ReadFile(root_ + L"\\public.txt");
    }
    static void TearDownTestSuite() {
        if (!root_.empty()) std::ofstream(std::filesystem::path(root_ + L"\\stop")) << "stop";
    }

    void SetUp() override {
        if (port_ == 0) GTEST_SKIP() << "no FTP server on loopback (python3-pyftpdlib and openssl are needed)";
        ASSERT_TRUE(library_.Require(win::Entry{kCheckUpdatesName, &check_}, win::Entry{kStartUpdateName, &start_},
                                     win::Entry{kSetCallbackName, &setCallback_}, win::Entry{kStopName, &stop_}));
        setCallback_(&reports_);
        // The counter is static and grows with each test, so files installed by one test cannot
        // satisfy or spoil another.
        install_ = root_ + L"\\install" + std::to_wstring(++count_);
        ::CreateDirectoryW(install_.c_str(), nullptr);
        std::ofstream(std::filesystem::path(install_ + L"\\probe.txt"), std::ios::binary) << "old probe";
        WriteKey(publicKey_);
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped before the exports were looked up, hence the null
        // checks. Stopping comes before the callback is taken away, and both before reports_ is
        // destroyed.
        if (stop_) stop_(0);
        if (setCallback_) setCallback_(nullptr);
    }

    void WriteKey(const std::string& key) {
        // Opening the stream empties the file, so each call replaces the earlier key and does not
        // add a second one.
        std::ofstream(std::filesystem::path(install_ + L"\\Ombrix.ini"), std::ios::binary)
            << "[Update]\r\nPublicKey=" << key << "\r\n";
    }
    void Tree(const char* mode) {
        const auto laid = test::RunUnixProgram(kPython, {UPDATE_FIXTURE, "tree", unixRoot_, mode});
        ASSERT_TRUE(laid && laid->status == 0) << (laid ? laid->output : "not run");
    }
    UpdateServerDescriptor Server(int port) const {
        UpdateServerDescriptor server{};
        std::strcpy(server.host, "127.0.0.1");
        server.port = port;
        std::strcpy(server.userName, "kirbel");
        std::strcpy(server.password, "kirbel");
        return server;
    }
    // The default version, 5, is below the 9 that the tree offers, so an update is found; passing
    // 9 gives UpToDate. The returned report is the oldest one not yet taken.
    std::optional<UpdateReport> Check(int port, int version = 5) {
        OnlineUpdateRequest request{};
        request.valid = 1;
        std::strcpy(request.productName, "Ombrix");
        request.controlVersion = version;
        const UpdateServerDescriptor server = Server(port);
        const std::string folder = win::ToAnsi(install_);
        EXPECT_TRUE(check_(&server, folder.c_str(), 0, &request));
        return reports_.Next();
    }
    // Nothing of the update reached the install folder.
    void ExpectUnchanged() {
        // Checks the old file, the new folder, the temporary name of a download and the parent of
        // the install folder, where a file name leading outside would land.
        EXPECT_EQ(ReadFile(install_ + L"\\probe.txt"), "old probe");
        EXPECT_FALSE(Exists(install_ + L"\\sub"));
        EXPECT_FALSE(Exists(install_ + L"\\probe.txt.update-new"));
        EXPECT_FALSE(Exists(root_ + L"\\outside.txt"));
    }

    static inline std::wstring root_;
    static inline std::string unixRoot_, publicKey_;
    static inline int port_ = 0, count_ = 0;
    win::Library library_ = win::Library::Load(kLibraryFile);
    CheckUpdatesFn check_ = nullptr;
    StartUpdateFn start_ = nullptr;
    SetCallbackFn setCallback_ = nullptr;
    StopFn stop_ = nullptr;
    Reports reports_;
    std::wstring install_;
};

TEST_F(Loopback, ASignedUpdateIsAppliedWhole) {
    Tree("signed");
    const auto found = Check(port_);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->state, UpdateState::Available) << found->detail;
    EXPECT_EQ(found->version, 9);
    EXPECT_EQ(found->fileCount, 2);
    // The two files add up to 20 + 10240 = 10260 bytes: "new probe contents" is 18 characters plus
    // \r\n, and data.bin is 256 * 40.
    EXPECT_EQ(found->totalBytes, 20u + 256u * 40u);
    EXPECT_STREQ(found->product, "Ombrix");

    ASSERT_TRUE(start_(&*found));
    const auto applied = reports_.Next();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->state, UpdateState::Applied) << applied->detail;
    EXPECT_EQ(applied->installed, 2);
    EXPECT_EQ(ReadFile(install_ + L"\\probe.txt"), "new probe contents\r\n");
    EXPECT_EQ(ReadFile(install_ + L"\\sub\\data.bin").size(), 256u * 40u);
    EXPECT_FALSE(Exists(install_ + L"\\probe.txt.update-old"));
    // The progress ends with every byte down.
    const std::vector<UpdateProgress> progress = reports_.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().phase, UpdatePhase::Installing);
    EXPECT_EQ(progress.back().doneBytes, progress.back().totalBytes);

    // The same version again is up to date; a start without a new check finds nothing.
    const auto again = Check(port_, 9);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state, UpdateState::UpToDate);
    // The applied check is used up. The refusal comes twice, as the return value and as a report,
    // and the report has to be taken as well.
    EXPECT_FALSE(start_(nullptr));
    const auto nothing = reports_.Next();
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->state, UpdateState::NothingChecked);
}

TEST_F(Loopback, WhatDoesNotVerifyChangesNothing) {
    struct Case {
        const char* mode;
        bool withKey;
        UpdateState state;
    };
    // Each case fails at the check with its own state. The start after it must then find nothing,
    // since a check that failed may not leave an update behind to install.
    for (const Case c : {Case{"tampered", true, UpdateState::BadSignature}, Case{"signed", false, UpdateState::NoKey},
                         Case{"unsafe", true, UpdateState::UnsafePath}}) {
        SCOPED_TRACE(c.mode);
        Tree(c.mode);
        WriteKey(c.withKey ? publicKey_ : "");
        const auto report = Check(port_);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->state, c.state) << report->detail;
        EXPECT_FALSE(start_(nullptr));
        const auto refused = reports_.Next();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->state, UpdateState::NothingChecked);
        ExpectUnchanged();
    }
    // A key cut short is no key.
    Tree("signed");
    // Half a key must be treated as none, not as a key that fails to match: the state is NoKey and
    // not BadSignature.
    WriteKey(publicKey_.substr(0, publicKey_.size() / 2));
    const auto cut = Check(port_);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->state, UpdateState::NoKey);
}

TEST_F(Loopback, AFileThatDiffersFromItsHashIsNotInstalled) {
    Tree("badfile");
    const auto found = Check(port_);
    ASSERT_TRUE(found);
    // The check passes, because the list of files is properly signed; the wrong content can show
    // only once the file has been downloaded.
    ASSERT_EQ(found->state, UpdateState::Available);
    ASSERT_TRUE(start_(&*found));
    const auto failed = reports_.Next();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->state, UpdateState::BadDownload);
    EXPECT_STREQ(failed->detail, "probe.txt");
    // The sub folder must be missing too: one bad file holds back the whole update, including the
    // files that are right.
    ExpectUnchanged();
}

TEST_F(Loopback, AnUnreachableServerIsReported) {
    // The port of the fixture's server less one is not listening (its passive ports are far above).
    const auto report = Check(port_ == 1 ? 2 : 1);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->state, UpdateState::Unreachable);
    EXPECT_STREQ(report->detail, "127.0.0.1");
    ExpectUnchanged();
    // A wrong password is refused as well.
    UpdateServerDescriptor server = Server(port_);
    std::strcpy(server.password, "wrong");
    OnlineUpdateRequest request{};
    const std::string folder = win::ToAnsi(install_);
    // The check is accepted and the refusal arrives as a report. It has the same state as a server
    // that does not answer.
    ASSERT_TRUE(check_(&server, folder.c_str(), 0, &request));
    const auto refused = reports_.Next();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->state, UpdateState::Unreachable);
}

TEST_F(Loopback, StopEndsACheckAndNothingIsReportedAfterIt) {
    Tree("signed");
    OnlineUpdateRequest request{};
    const UpdateServerDescriptor server = Server(port_);
    const std::string folder = win::ToAnsi(install_);
    ASSERT_TRUE(check_(&server, folder.c_str(), 0, &request));
    stop_(0);
    // Counted after stop_ has returned, so progress made before that is allowed and anything added
    // in the next half second is not.
    const std::size_t seen = reports_.Progress().size();
    ::Sleep(500);
    EXPECT_EQ(reports_.Progress().size(), seen);
}

}  // namespace
