#include "remotelog/log_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include <string>

#include "remotelog/log_rows.h"

namespace remotelog {

namespace {

// The window's own messages: records wait in the queue; a login outcome in wParam.
constexpr UINT kMsgRecords = WM_APP + 1;
constexpr UINT kMsgLogin = WM_APP + 2;

constexpr int kMargin = 6;
constexpr int kBarHeight = 24;
constexpr int kButtonWidth = 96;
constexpr int kMinStatusWidth = 200;  // room for "Waiting for the server - 5000 entries"

struct ColumnShape {
    const wchar_t* title;
    int width;
};
constexpr ColumnShape kColumns[kColumnCount] = {
    {L"No.", 44}, {L"Time", 130}, {L"Kind", 90}, {L"Camera", 70}, {L"Event", 200},
};

HWND MakeChild(const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id) {
    HWND h = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), win::ThisModule(), nullptr);
    if (h) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return h;
}

}  // namespace

LogQuery::~LogQuery() {
    Uninit();
}

BOOL LogQuery::Init() noexcept {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
    return ::InitCommonControlsEx(&init);
}

void LogQuery::Uninit() noexcept {
    Destroy();
    list_ = status_ = refresh_ = camera_ = nullptr;
    waiting_.Lock()->clear();
}

BOOL LogQuery::SetParent(HWND parent, int child) noexcept {
    if (!parent || IsWindow()) return FALSE;
    try {
        const DWORD style = (child ? WS_CHILD : WS_POPUP | WS_CAPTION) | WS_VISIBLE | WS_CLIPCHILDREN;
        if (!Create(kWindowClass, WS_EX_CONTROLPARENT, style, L"Server event log", 0, 0, 640, 480, parent, nullptr,
                    ::GetSysColorBrush(COLOR_BTNFACE)))
            return FALSE;
        MakeParts();
        Layout();
        ShowStatus();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL LogQuery::Notify(int kind, int value, const void* data) noexcept {
    try {
        switch (kind) {
            case kNotifyPlace: {
                if (!data || !IsWindow()) return FALSE;
                const RECT& r = *static_cast<const RECT*>(data);
                ::MoveWindow(Hwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
                return TRUE;
            }
            case kNotifyLogin:
                return IsWindow() && ::PostMessageW(Hwnd(), kMsgLogin, value ? 1 : 0, 0);
            case kNotifyServerData: {
                if (!data) return FALSE;
                const auto& record = *static_cast<const streamclient::LogQueryRecord*>(data);
                if (!record.data || record.bytes > wire::MaxPayload(static_cast<std::uint16_t>(wire::Kind::EventLog)))
                    return FALSE;
                {
                    auto waiting = waiting_.Lock();
                    if (waiting->size() >= kMaxWaitingRecords) waiting->pop_front();
                    waiting->emplace_back(record.data, record.data + record.bytes);
                }
                return IsWindow() && ::PostMessageW(Hwnd(), kMsgRecords, 0, 0);
            }
            default:
                return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

void LogQuery::MakeParts() {
    status_ = MakeChild(L"Static", L"", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, Hwnd(), kStatusId);
    refresh_ = MakeChild(L"Button", L"Refresh", BS_PUSHBUTTON | WS_TABSTOP, Hwnd(), kRefreshId);
    camera_ = MakeChild(L"Button", L"This camera", BS_AUTOCHECKBOX | WS_TABSTOP, Hwnd(), kCameraId);
    list_ = MakeChild(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP,
                      Hwnd(), kListId);
    if (!list_) return;
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < kColumnCount; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(kColumns[i].title);
        column.cx = kColumns[i].width;
        column.iSubItem = i;
        ListView_InsertColumn(list_, i, &column);
    }
}

void LogQuery::Layout() noexcept {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    const int width = client.right, height = client.bottom;
    const int buttons = 2 * kButtonWidth + kMargin;
    // A narrow window puts the buttons on a row of their own, under the status line.
    const bool narrow = width - 3 * kMargin - buttons < kMinStatusWidth;
    const int statusWidth = narrow ? width - 2 * kMargin : width - 3 * kMargin - buttons;
    const int buttonTop = narrow ? 2 * kMargin + kBarHeight : kMargin;
    if (status_) ::MoveWindow(status_, kMargin, kMargin, std::max(0, statusWidth), kBarHeight, TRUE);
    if (camera_) ::MoveWindow(camera_, width - kMargin - buttons, buttonTop, kButtonWidth, kBarHeight, TRUE);
    if (refresh_) ::MoveWindow(refresh_, width - kMargin - kButtonWidth, buttonTop, kButtonWidth, kBarHeight, TRUE);
    const int top = buttonTop + kMargin + kBarHeight;
    if (!list_) return;
    ::MoveWindow(list_, kMargin, top, std::max(0, width - 2 * kMargin), std::max(0, height - top - kMargin), TRUE);
    // The event's text takes what the other columns leave, down to its own width.
    RECT inside{};
    ::GetClientRect(list_, &inside);
    int rest = inside.right;
    for (int i = 0; i < kColumnText; ++i)
        rest -= ListView_GetColumnWidth(list_, i);
    ListView_SetColumnWidth(list_, kColumnText, std::max(rest, kColumns[kColumnText].width));
}

void LogQuery::ShowStatus() noexcept {
    if (!status_) return;
    const wchar_t* text = L"";
    switch (login_) {
        case Login::Waiting:
            text = L"Waiting for the server";
            break;
        case Login::Done:
            text = L"Logged in";
            break;
        case Login::Failed:
            text = L"Login failed";
            break;
    }
    const int rows = list_ ? ListView_GetItemCount(list_) : 0;
    wchar_t line[96] = {};
    std::swprintf(line, std::size(line), L"%ls - %d %ls", text, rows, rows == 1 ? L"entry" : L"entries");
    ::SetWindowTextW(status_, line);
}

void LogQuery::TakeRecords() noexcept {
    try {
        std::deque<std::vector<std::uint8_t>> records;
        records.swap(*waiting_.Lock());
        if (!list_) return;
        for (const std::vector<std::uint8_t>& record : records) {
            const auto entries = NewEntries(record.data(), static_cast<std::uint32_t>(record.size()), last_);
            if (!entries) continue;  // a record that breaks its bounds is dropped alone
            for (const wire::LogEntry& entry : *entries) {
                LogRow row = RowOf(entry);
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = ListView_GetItemCount(list_);
                item.pszText = row.cells[0].data();
                const int at = ListView_InsertItem(list_, &item);
                if (at < 0) continue;
                for (int c = 1; c < kColumnCount; ++c)
                    ListView_SetItemText(list_, at, c, row.cells[c].data());
                last_ = entry.sequence;
            }
        }
        while (ListView_GetItemCount(list_) > kMaxRows)
            ListView_DeleteItem(list_, 0);
        if (const int rows = ListView_GetItemCount(list_); rows > 0) ListView_EnsureVisible(list_, rows - 1, FALSE);
    } catch (...) {
    }
    ShowStatus();
}

void LogQuery::Ask() noexcept {
    if (!callback_) return;
    try {
        wire::Bytes block = wire::EncodeLogQuery(NextQuery(last_));
        callback_->OnResult(cameraOnly_ ? kResultQueryCamera : kResultQuery, static_cast<int>(block.size()),
                            block.data());
    } catch (...) {
    }
}

bool LogQuery::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_SIZE:
            Layout();
            return true;
        case kMsgRecords:
            TakeRecords();
            return true;
        case kMsgLogin:
            login_ = wp ? Login::Done : Login::Failed;
            ShowStatus();
            return true;
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) break;
            if (LOWORD(wp) == kCameraId) {
                // The list starts over with the entries of the one camera, or of all.
                cameraOnly_ = ::SendMessageW(camera_, BM_GETCHECK, 0, 0) == BST_CHECKED;
                if (list_) ListView_DeleteAllItems(list_);
                last_ = 0;
                ShowStatus();
                Ask();
                return true;
            }
            if (LOWORD(wp) == kRefreshId) {
                Ask();
                return true;
            }
            break;
        default:
            break;
    }
    return win::Window::HandleMessage(msg, wp, lp, result);
}

}  // namespace remotelog
