// The online-update bridge between the viewer and the update library: the descriptor and the
// request, the library loaded on demand (again after a failed load), the calls under its lock and
// the reports handed to the viewer.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/online_update.h"
#include "win/library.h"

namespace {

using updater::OnlineUpdateRequest;
using updater::UpdateServerDescriptor;

// What the viewer was handed, with the descriptors of VI_UPDATE_SERVER.
struct RecordingViewer final : media::ViewerLink {
    bool IsGUIMode() const noexcept override { return true; }
    bool Tell(viewpane::ViewerInfo, int, const void*) noexcept override { return true; }
    BOOL Ask(viewpane::ViewerInfo id, int value, const void* data) noexcept override {
        calls.push_back({id, value, data});
        if (id == viewpane::VI_UPDATE_SERVER && data) std::memcpy(&descriptor, data, sizeof descriptor);
        return TRUE;
    }
    bool TellMultiViewer(viewpane::MultiViewerInfo, int, const void*) noexcept override { return false; }

    struct Call {
        int id, value;
        const void* data;
    };
    std::vector<Call> calls;
    UpdateServerDescriptor descriptor{};
};

// A stand-in for the library's exports; one test at a time uses it.
struct FakeLibrary {
    static inline std::vector<std::string> calls;
    static inline UpdateServerDescriptor server{};
    static inline OnlineUpdateRequest request{};
    static inline std::string folder;
    static inline updater::CKorUpdaterCallback* callback = nullptr;

    static int __cdecl Check(const UpdateServerDescriptor* s, const char* f, int, const OnlineUpdateRequest* r) {
        calls.push_back("check");
        server = *s;
        folder = f;
        request = *r;
        return TRUE;
    }
    static int __cdecl Start(const void*) {
        calls.push_back("start");
        return TRUE;
    }
    static void __cdecl SetCallback(updater::CKorUpdaterCallback* c) {
        calls.push_back(c ? "callback" : "no callback");
        callback = c;
    }
    static void __cdecl Stop(int) { calls.push_back("stop"); }

    static media::UpdaterEntries Entries() {
        media::UpdaterEntries e;
        e.checkUpdates = &Check;
        e.startUpdate = &Start;
        e.setCallback = &SetCallback;
        e.stop = &Stop;
        return e;
    }
};

class OnlineUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeLibrary::calls.clear();
        FakeLibrary::callback = nullptr;
    }
    media::OnlineUpdate Make() { return Make(viewer_); }
    media::OnlineUpdate Make(RecordingViewer& viewer) {
        return media::OnlineUpdate({.viewer = viewer,
                                    .load = [this]() -> std::optional<media::UpdaterEntries> {
                                        ++loads_;
                                        if (!libraryThere_) return std::nullopt;
                                        return FakeLibrary::Entries();
                                    },
                                    .installFolder = L"C:\\Ombrix",
                                    .defaultHost = L"updates.example.com",
                                    .defaultAccount = L"kirbel",
                                    .resolve = [](std::wstring_view) { return std::wstring(L"192.0.2.7"); }});
    }

    RecordingViewer viewer_;
    bool libraryThere_ = true;
    int loads_ = 0;
};

TEST_F(OnlineUpdateTest, APageWithoutItsOwnServerGivesTheViewerTheDefault) {
    media::OnlineUpdate update = Make();
    update.SendDescriptor();
    ASSERT_EQ(viewer_.calls.size(), 1u);
    EXPECT_EQ(viewer_.calls[0].id, viewpane::VI_UPDATE_SERVER);
    EXPECT_EQ(viewer_.calls[0].value, 0);
    EXPECT_STREQ(viewer_.descriptor.host, "updates.example.com");
    EXPECT_EQ(viewer_.descriptor.port, 21);
    EXPECT_STREQ(viewer_.descriptor.userName, "kirbel");
    EXPECT_STREQ(viewer_.descriptor.password, "kirbel");
}

TEST_F(OnlineUpdateTest, ThePagesServerStartsZeroedAndTakesWhatFits) {
    media::OnlineUpdate update = Make();
    update.SetUser(L"maker");  // the first call makes it: no host yet
    update.SendDescriptor();
    EXPECT_EQ(viewer_.calls.back().value, 1);
    EXPECT_STREQ(viewer_.descriptor.host, "");
    EXPECT_EQ(viewer_.descriptor.port, 0);
    EXPECT_STREQ(viewer_.descriptor.userName, "maker");

    update.SetServer(L"ftp.example.org", 2121);
    update.SetPassword(L"secret");
    // A host too long for its field leaves the one before, and its port.
    update.SetServer(std::wstring(128, L'h'), 99);
    update.SetPassword(std::wstring(256, L'p'));
    update.SendDescriptor();
    EXPECT_STREQ(viewer_.descriptor.host, "ftp.example.org");
    EXPECT_EQ(viewer_.descriptor.port, 2121);
    EXPECT_STREQ(viewer_.descriptor.password, "secret");
    update.SetServer(std::wstring(127, L'h'), 21);
    update.SendDescriptor();
    EXPECT_EQ(std::strlen(viewer_.descriptor.host), 127u);
}

TEST_F(OnlineUpdateTest, SetUpdateInfoFillsTheRequestAndCutsItsTexts) {
    media::OnlineUpdate update = Make();
    EXPECT_EQ(update.Request().valid, 1);
    EXPECT_STREQ(update.Request().productName, "");
    EXPECT_TRUE(update.SetUpdateInfo(3, std::wstring(100, L'n'), 7020, L"FW 7.02", 8204, 5, 99));
    const OnlineUpdateRequest& r = update.Request();
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.type, 3);
    EXPECT_STREQ(r.productName, "Ombrix");
    EXPECT_EQ(r.controlVersion, 8204);
    EXPECT_EQ(std::string(r.name), std::string(63, 'n'));
    EXPECT_EQ(r.flag, 1);
    EXPECT_STREQ(r.serverFirmware, "FW 7.02");
    EXPECT_EQ(r.serverFirmwareVersion, 7020);
    update.SetUpdateInfo(0, L"", 0, L"", 0, 0, 0);
    EXPECT_EQ(update.Request().flag, 0);
}

TEST_F(OnlineUpdateTest, AFailedLoadIsTriedAgainAtTheNextRequest) {
    media::OnlineUpdate update = Make();
    UpdateServerDescriptor server{};
    libraryThere_ = false;
    EXPECT_FALSE(update.OnViewerOnlineUpdate(1, &server));
    EXPECT_FALSE(update.OnViewerOnlineUpdate(1, &server));
    EXPECT_EQ(loads_, 2);
    libraryThere_ = true;
    EXPECT_TRUE(update.OnViewerOnlineUpdate(1, &server));
    EXPECT_TRUE(update.OnViewerOnlineUpdate(0, nullptr));
    EXPECT_EQ(loads_, 3) << "loaded once it worked";
    EXPECT_EQ(FakeLibrary::calls, (std::vector<std::string>{"callback", "check", "stop"}));
}

TEST_F(OnlineUpdateTest, ACheckGetsACopyWithTheNameResolvedTheFolderAndTheRequest) {
    media::OnlineUpdate update = Make();
    update.SetUpdateInfo(0, L"cam", 0, L"", 8204, 0, 0);
    UpdateServerDescriptor server{};
    std::strcpy(server.host, "updates.example.com");
    server.port = 2121;
    server.addressKind = updater::kAddressName;
    std::strcpy(server.password, "secret");
    EXPECT_TRUE(update.OnViewerOnlineUpdate(1, &server));
    EXPECT_STREQ(FakeLibrary::server.host, "192.0.2.7");
    EXPECT_EQ(FakeLibrary::server.port, 2121);
    EXPECT_STREQ(FakeLibrary::server.password, "secret");
    EXPECT_STREQ(server.host, "updates.example.com") << "the viewer's own is left alone";
    EXPECT_EQ(FakeLibrary::folder, "C:\\Ombrix");
    EXPECT_EQ(FakeLibrary::request.controlVersion, 8204);
    // Any other kind is used as it is; flags other than 0 and 1 mean nothing.
    server.addressKind = 0;
    EXPECT_TRUE(update.OnViewerOnlineUpdate(1, &server));
    EXPECT_STREQ(FakeLibrary::server.host, "updates.example.com");
    EXPECT_FALSE(update.OnViewerOnlineUpdate(2, &server));
    EXPECT_FALSE(update.OnViewerStartUpdate(2, nullptr));
}

TEST_F(OnlineUpdateTest, StartAndStopNeedTheBinder) {
    media::OnlineUpdate update = Make();
    EXPECT_TRUE(update.OnViewerStartUpdate(1, nullptr));
    EXPECT_TRUE(update.OnViewerStartUpdate(0, nullptr));
    EXPECT_TRUE(FakeLibrary::calls.empty()) << "no binder: nothing called";
    UpdateServerDescriptor server{};
    update.OnViewerOnlineUpdate(1, &server);
    update.OnViewerStartUpdate(1, nullptr);
    update.OnViewerStartUpdate(0, nullptr);
    EXPECT_EQ(FakeLibrary::calls, (std::vector<std::string>{"callback", "check", "callback", "start", "stop"}));
}

TEST_F(OnlineUpdateTest, ReportsGoToTheViewerAndNoneAfterTheTeardown) {
    media::OnlineUpdate update = Make();
    UpdateServerDescriptor server{};
    update.OnViewerOnlineUpdate(1, &server);
    ASSERT_NE(FakeLibrary::callback, nullptr);
    updater::UpdateReport report{};
    updater::UpdateProgress progress{};
    viewer_.calls.clear();
    FakeLibrary::callback->OnReport(&report);
    FakeLibrary::callback->OnProgress(&progress);
    ASSERT_EQ(viewer_.calls.size(), 2u);
    EXPECT_EQ(viewer_.calls[0].id, viewpane::VI_UPDATE_RESULT);
    EXPECT_EQ(viewer_.calls[0].data, &report);
    EXPECT_EQ(viewer_.calls[1].id, viewpane::VI_UPDATE_PROGRESS);
    EXPECT_EQ(viewer_.calls[1].value, 1);
    // The worker is stopped and joined before the callback it reports through goes.
    update.Shutdown();
    EXPECT_EQ(FakeLibrary::calls, (std::vector<std::string>{"callback", "check", "stop", "no callback"}));
}

// The library holds one callback for the process: the work it does is the control's that asked last.
TEST_F(OnlineUpdateTest, ClosingOneControlLeavesAnothersWorkAndReports) {
    RecordingViewer otherViewer;
    media::OnlineUpdate first = Make();
    media::OnlineUpdate second = Make(otherViewer);
    UpdateServerDescriptor server{};
    EXPECT_TRUE(first.OnViewerOnlineUpdate(1, &server));
    EXPECT_TRUE(second.OnViewerOnlineUpdate(1, &server));
    updater::CKorUpdaterCallback* secondsCallback = FakeLibrary::callback;
    ASSERT_NE(secondsCallback, nullptr);

    // The first's stop and close leave the second's check running and its callback in place.
    FakeLibrary::calls.clear();
    EXPECT_TRUE(first.OnViewerOnlineUpdate(0, nullptr));
    EXPECT_TRUE(first.OnViewerStartUpdate(0, nullptr));
    first.Shutdown();
    EXPECT_TRUE(FakeLibrary::calls.empty());
    EXPECT_EQ(FakeLibrary::callback, secondsCallback);
    updater::UpdateReport report{};
    viewer_.calls.clear();
    FakeLibrary::callback->OnReport(&report);
    ASSERT_EQ(otherViewer.calls.size(), 1u);
    EXPECT_EQ(otherViewer.calls[0].id, viewpane::VI_UPDATE_RESULT);
    EXPECT_TRUE(viewer_.calls.empty()) << "nothing of the second's reaches the first's window";

    // A control that asks again takes the library back; the other's close then leaves it alone.
    EXPECT_TRUE(first.OnViewerOnlineUpdate(1, &server));
    FakeLibrary::calls.clear();
    second.Shutdown();
    EXPECT_TRUE(FakeLibrary::calls.empty());
    first.Shutdown();
    EXPECT_EQ(FakeLibrary::calls, (std::vector<std::string>{"stop", "no callback"}));
}

TEST(UpdaterLibrary, LoadsFromTheFolderThatHoldsIt) {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring folder(win::FolderOf(path));
    const std::optional<media::UpdaterEntries> entries = media::LoadUpdaterLibrary(folder);
    ASSERT_TRUE(entries);
    EXPECT_NE(entries->checkUpdates, nullptr);
    EXPECT_NE(entries->startUpdate, nullptr);
    EXPECT_NE(entries->setCallback, nullptr);
    EXPECT_NE(entries->stop, nullptr);
    // It stays loaded once its entry points are handed out.
    entries->stop(0);
    EXPECT_NE(::GetModuleHandleW(L"KorUpdaterDll.dll"), nullptr);
    EXPECT_FALSE(media::LoadUpdaterLibrary(folder + L"\\missing"));
    EXPECT_FALSE(media::LoadUpdaterLibrary(L""));
}

}  // namespace
