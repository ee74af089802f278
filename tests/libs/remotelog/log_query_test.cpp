// The log query library as the control uses it: loaded by name from beside the program, its window
// made in a parent, fed the server's records from another thread as the client library feeds them,
// and its requests heard through the callback.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/remotelog.h"
#include "remotelog/log_rows.h"
#include "win/library.h"
#include "win/window.h"

namespace {

using namespace remotelog;

struct Request {
    int type;
    int value;
    wire::LogQuery query;
};

class HeardCallback final : public CKrReLogQueryCallBack {
  public:
    void ReservedSlot0() noexcept override {}
    BOOL OnResult(int type, int value, void* data) noexcept override {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        const auto query = wire::DecodeLogQuery(wire::ByteView(bytes, static_cast<std::size_t>(value)));
        heard.push_back({type, value, query.value_or(wire::LogQuery{})});
        return TRUE;
    }
    std::vector<Request> heard;
};

class Parent final : public win::Window {
  public:
    Parent() {
        Create(L"OmbrixLogTestParent", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Log test", 0, 0, 800, 600, nullptr,
               nullptr);
    }
};

void Pump(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

wire::LogEntry Entry(std::uint32_t sequence, wire::LogKind kind, std::int32_t camera, std::string text) {
    return {sequence, wire::Time{2026, 12, 3, 30, 4, 5, 6, 0}, kind, camera, std::move(text)};
}

// A record handed over on another thread, as the client library's callback thread hands it.
void Feed(RemoteLogQuery& query, const wire::Bytes& payload) {
    std::thread([&] {
        const streamclient::LogQueryRecord record{static_cast<std::uint32_t>(payload.size()), payload.data()};
        query.Notify(kNotifyServerData, 0, &record);
    }).join();
}

std::wstring Cell(HWND list, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(list, row, column, text, 256);
    return text;
}

std::wstring TextOf(HWND h) {
    wchar_t text[256] = {};
    ::GetWindowTextW(h, text, 256);
    return text;
}

class LogQueryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library = win::Library::Load(kLibraryFile);
        ASSERT_TRUE(library);
        ASSERT_TRUE(library.Require(win::Entry{"ReLQ_Create", &create}, win::Entry{"ReLQ_Destroy", &destroy}));
        query = create();
        ASSERT_NE(query, nullptr);
        ASSERT_TRUE(query->Init());
        query->SetCallBack(&callback);
        ASSERT_TRUE(query->SetParent(parent.Hwnd(), 1));
        window = ::FindWindowExW(parent.Hwnd(), nullptr, kWindowClass, nullptr);
        ASSERT_NE(window, nullptr);
        list = ::GetDlgItem(window, kListId);
        status = ::GetDlgItem(window, kStatusId);
    }
    void TearDown() override {
        if (query) {
            query->Uninit();
            destroy(query);
        }
    }

    Parent parent;
    HeardCallback callback;
    win::Library library;
    decltype(&ReLQ_Create) create = nullptr;
    decltype(&ReLQ_Destroy) destroy = nullptr;
    RemoteLogQuery* query = nullptr;
    HWND window = nullptr, list = nullptr, status = nullptr;
};

TEST_F(LogQueryTest, TheServersEntriesAreListedOnceEachAndABrokenRecordIsDropped) {
    const RECT place{0, 0, 500, 300};
    EXPECT_TRUE(query->Notify(kNotifyPlace, 0, &place));
    RECT r{};
    ::GetClientRect(window, &r);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 300);

    wire::EventLog log;
    log.next = 3;
    log.entries = {Entry(1, wire::LogKind::Login, wire::kNoCamera, "viewer logged in"),
                   Entry(2, wire::LogKind::Alarm, 1, "motion detected")};
    Feed(*query, wire::Encode(log));
    // An answer that overlaps what is listed adds only what is new.
    log.entries.push_back(Entry(3, wire::LogKind::Note, wire::kNoCamera, "caf\xC3\xA9"));
    Feed(*query, wire::Encode(log));
    wire::Bytes broken = wire::Encode(log);
    broken[4] = 60;  // a count beyond the entries there are
    Feed(*query, broken);
    Pump(300);

    ASSERT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(Cell(list, 0, kColumnTime), L"2026-12-30 04:05:06");
    EXPECT_EQ(Cell(list, 0, kColumnKind), L"Login");
    EXPECT_EQ(Cell(list, 0, kColumnCamera), L"-");
    EXPECT_EQ(Cell(list, 1, kColumnCamera), L"Camera 2");
    EXPECT_EQ(Cell(list, 1, kColumnText), L"motion detected");
    EXPECT_EQ(Cell(list, 2, kColumnNumber), L"3");
    EXPECT_EQ(Cell(list, 2, kColumnText), L"caf\u00E9");
    EXPECT_EQ(TextOf(status), L"Waiting for the server - 3 entries");
    EXPECT_TRUE(callback.heard.empty()) << "records asked for nothing";
}

TEST_F(LogQueryTest, TheLoginOutcomeIsShownAndTheButtonsAskForWhatFollows) {
    EXPECT_TRUE(query->Notify(kNotifyLogin, 0, nullptr));
    Pump(100);
    EXPECT_EQ(TextOf(status), L"Login failed - 0 entries");
    query->Notify(kNotifyLogin, 1, nullptr);
    Pump(100);
    EXPECT_EQ(TextOf(status), L"Logged in - 0 entries");
    EXPECT_TRUE(callback.heard.empty()) << "a notification made a request";

    wire::EventLog log;
    log.entries = {Entry(7, wire::LogKind::Settings, wire::kNoCamera, "saved io-mask")};
    Feed(*query, wire::Encode(log));
    Pump(100);
    ::SendMessageW(::GetDlgItem(window, kRefreshId), BM_CLICK, 0, 0);
    ASSERT_EQ(callback.heard.size(), 1u);
    EXPECT_EQ(callback.heard[0].type, kResultQuery);
    EXPECT_EQ(callback.heard[0].value, static_cast<int>(wire::kLogQueryBytes));
    EXPECT_EQ(callback.heard[0].query.first, 8u) << "the entries after the last listed";

    // One camera's entries: the list starts over.
    ::SendMessageW(::GetDlgItem(window, kCameraId), BM_CLICK, 0, 0);
    ASSERT_EQ(callback.heard.size(), 2u);
    EXPECT_EQ(callback.heard[1].type, kResultQueryCamera);
    EXPECT_EQ(callback.heard[1].query.first, 1u);
    EXPECT_EQ(ListView_GetItemCount(list), 0);
}

}  // namespace
