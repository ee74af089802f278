// The log query's host and the log viewer's launch: what the module is told and when, with a module
// of the test's own, and which sub-keys of the viewer's key the page may name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_fixture.h"
#include "link/remote_log.h"

namespace {

using namespace link;

struct Call {
    std::string what;
    int kind = 0;
    int value = 0;
    RECT place{};
    const void* data = nullptr;
};

class FakeQuery final : public remotelog::RemoteLogQuery {
  public:
    void ReservedSlot0() noexcept override {}
    BOOL Init() noexcept override { return Record("Init"), TRUE; }
    void Uninit() noexcept override { Record("Uninit"); }
    void SetCallBack(remotelog::CKrReLogQueryCallBack* cb) noexcept override {
        callback = cb;
        Record("SetCallBack");
    }
    BOOL SetParent(HWND, int child) noexcept override {
        Record("SetParent").value = child;
        return TRUE;
    }
    BOOL Notify(int kind, int value, const void* data) noexcept override {
        Call& c = Record("Notify");
        c.kind = kind;
        c.value = value;
        c.data = data;
        if (kind == remotelog::kNotifyPlace && data) c.place = *static_cast<const RECT*>(data);
        return TRUE;
    }
    Call& Record(const char* what) {
        calls.push_back({what});
        return calls.back();
    }
    std::vector<Call> calls;
    remotelog::CKrReLogQueryCallBack* callback = nullptr;
};

class NullCallback final : public remotelog::CKrReLogQueryCallBack {
  public:
    void ReservedSlot0() noexcept override {}
    BOOL OnResult(int, int, void*) noexcept override { return TRUE; }
};

FakeQuery* made = nullptr;
int destroyed = 0;
std::string lastBeforeDestroy;

class RemoteLogHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        made = nullptr;
        destroyed = 0;
    }
    RemoteLogQueryHost::Parts Parts() {
        return {.load = [this]() -> std::unique_ptr<RemoteLogQueryLib> {
                    ++loads;
                    if (!loadable) return nullptr;
                    return std::make_unique<RemoteLogQueryLib>(
                        RemoteLogEntries{[]() noexcept -> remotelog::RemoteLogQuery* { return made = new FakeQuery; },
                                         [](remotelog::RemoteLogQuery* q) noexcept {
                                             ++destroyed;
                                             auto* fake = static_cast<FakeQuery*>(q);
                                             lastBeforeDestroy = fake->calls.empty() ? "" : fake->calls.back().what;
                                             delete fake;
                                         }});
                },
                .callback = callback,
                .poster = poster,
                .window = [] { return HWND{}; },
                .showCaption = [this](bool shown) { captionShown = shown; },
                .displayMode = [this] { return mode; },
                .showNotInstalled = [this] { ++boxes; }};
    }

    NullCallback callback;
    test::RecordingPoster poster;
    bool loadable = true;
    int loads = 0;
    int32_t mode = 12;
    bool captionShown = true;
    int boxes = 0;
};

TEST_F(RemoteLogHostTest, OpeningMakesThePlacedWindowOnceAndAFailedLoadIsTriedAgain) {
    RemoteLogQueryHost host(Parts());
    loadable = false;
    host.OpenRemoteLogQuery(0, 0);
    EXPECT_FALSE(host.HasQuery());
    EXPECT_TRUE(poster.Take().empty());
    host.NotifyRemoteLogQueryLogin(false);  // skipped without a module

    loadable = true;
    host.OpenRemoteLogQuery(0, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(loads, 2);
    std::vector<std::string> order;
    for (const Call& c : made->calls)
        order.push_back(c.what);
    EXPECT_EQ(order, (std::vector<std::string>{"Init", "SetCallBack", "SetParent", "Notify"}));
    EXPECT_EQ(made->callback, &callback);
    EXPECT_EQ(made->calls[2].value, 1) << "a child window";
    // Width 0: the module's window and the control are laid out for 640 x 480.
    EXPECT_EQ(made->calls[3].kind, remotelog::kNotifyPlace);
    EXPECT_EQ(made->calls[3].place.right, 640);
    EXPECT_EQ(made->calls[3].place.bottom, 480);
    const std::vector<test::Posted> posted = poster.Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, ombrix::WM_OCX_RELAYOUT);
    EXPECT_EQ(posted[1].message, ombrix::WM_OCX_GUI_WINDOW_SIZE);
    for (const test::Posted& p : posted)
        EXPECT_TRUE(p.wp == 640 && p.lp == 480);
    EXPECT_FALSE(captionShown);

    // A second opening changes nothing.
    FakeQuery* first = made;
    host.OpenRemoteLogQuery(320, 240);
    EXPECT_EQ(made, first);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(made->calls.size(), 4u);
}

TEST_F(RemoteLogHostTest, LoginsAndRecordsReachTheModuleOutsideModeZeroUntilItIsClosed) {
    RemoteLogQueryHost host(Parts());
    host.OpenRemoteLogQuery(320, 240);
    ASSERT_TRUE(made);
    made->calls.clear();

    // The window follows the control's size in its own mode only.
    host.FollowControlSize(500, 400);
    ASSERT_EQ(made->calls.size(), 1u);
    EXPECT_EQ(made->calls[0].kind, remotelog::kNotifyPlace);
    EXPECT_TRUE(made->calls[0].place.right == 500 && made->calls[0].place.bottom == 400);
    mode = 1;
    host.FollowControlSize(300, 200);
    EXPECT_EQ(made->calls.size(), 1u);
    mode = 12;
    made->calls.clear();

    host.NotifyRemoteLogQueryLogin(false);
    const streamclient::LogQueryRecord record{0, nullptr};
    host.ForwardToRemoteLogQuery(0, &record);
    mode = 0;  // the mode left: the module stays, and records pass it by
    host.ForwardToRemoteLogQuery(0, &record);
    host.NotifyRemoteLogQueryLogin(true);
    ASSERT_EQ(made->calls.size(), 3u);
    EXPECT_EQ(made->calls[0].kind, remotelog::kNotifyLogin);
    EXPECT_EQ(made->calls[0].value, 0);
    EXPECT_EQ(made->calls[0].data, nullptr);
    EXPECT_EQ(made->calls[1].kind, remotelog::kNotifyServerData);
    EXPECT_EQ(made->calls[1].data, &record);
    EXPECT_EQ(made->calls[2].value, 1);

    host.CloseRemoteLogQuery();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(lastBeforeDestroy, "Uninit");
    host.CloseRemoteLogQuery();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(host.HasQuery());
}

TEST(RemoteLogViewer, ThePageNamesASubKeyOfTheViewersKey) {
    struct Case {
        std::wstring_view text;
        bool allowed;
    } cases[] = {
        {L"Viewer", true}, {L"Viewer 2.1", true}, {L"Viewer\\Deeper", true},  // a nested key stays under the viewer's
        {L"a..b", true},   {L"", false},          {std::wstring_view(L"Viewer\0Other", 12), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsViewerSubKey(c.text), c.allowed) << std::wstring(c.text).c_str();
    EXPECT_TRUE(IsViewerSubKey(std::wstring(kMaxSubKeyChars, L'k')));
    EXPECT_FALSE(IsViewerSubKey(std::wstring(kMaxSubKeyChars + 1, L'k')));
}

TEST_F(RemoteLogHostTest, AViewerThatIsNotRegisteredGivesTheMessageAndFalse) {
    RemoteLogQueryHost host(Parts());
    EXPECT_FALSE(host.LaunchRemoteLogViewer(L"NoSuchViewerForTests"));
    EXPECT_FALSE(host.LaunchRemoteLogViewer(L"..\\..\\Microsoft"));
    EXPECT_EQ(boxes, 2);
}

}  // namespace
