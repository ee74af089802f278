#include "win/menu.h"

#include <string>

namespace win {

bool PopupMenu::Append(UINT id, std::wstring_view text, bool enabled, bool checked) {
    std::wstring s(text);
    UINT flags = MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) | (checked ? MF_CHECKED : MF_UNCHECKED);
    return ::AppendMenuW(Get(), flags, id, s.c_str()) != FALSE;
}

bool PopupMenu::AppendSeparator() noexcept {
    return ::AppendMenuW(Get(), MF_SEPARATOR, 0, nullptr) != FALSE;
}

HMENU PopupMenu::AppendSubmenu(std::wstring_view text, PopupMenu sub) {
    std::wstring s(text);
    HMENU h = sub.Get();
    if (!h || !::AppendMenuW(Get(), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(h), s.c_str())) return nullptr;
    sub.menu_.Release();  // destroyed with this menu
    return h;
}

void PopupMenu::Clear() noexcept {
    for (int i = Count() - 1; i >= 0; --i)
        ::DeleteMenu(Get(), static_cast<UINT>(i), MF_BYPOSITION);
}

void PopupMenu::UncheckAll() noexcept {
    for (int i = 0, n = Count(); i < n; ++i)
        ::CheckMenuItem(Get(), static_cast<UINT>(i), MF_BYPOSITION | MF_UNCHECKED);
}

UINT PopupMenu::TrackAtCursor(HWND owner, UINT flags) const noexcept {
    POINT at{};
    ::GetCursorPos(&at);
    // A popup closes on a click outside it only while its owner's top-level window is in the
    // foreground; the posted null message lets the menu end properly when it is dismissed.
    HWND top = ::GetAncestor(owner, GA_ROOT);
    if (top) ::SetForegroundWindow(top);
    UINT picked = static_cast<UINT>(::TrackPopupMenu(Get(), flags, at.x, at.y, 0, owner, nullptr));
    if (top) ::PostMessageW(top, WM_NULL, 0, 0);
    return picked;
}

void CommandUi::Enable(bool enabled) noexcept {
    ::EnableMenuItem(menu_, index_, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

void CommandUi::Check(bool checked) noexcept {
    ::CheckMenuItem(menu_, index_, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CommandUpdates::AddRange(UINT first, UINT last, Handler handler) {
    entries_.push_back(Entry{first, last, std::move(handler)});
}

const CommandUpdates::Handler* CommandUpdates::Find(UINT id) const noexcept {
    for (const Entry& e : entries_)
        if (id >= e.first && id <= e.last) return &e.handler;
    return nullptr;
}

bool CommandUpdates::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) const {
    if (msg != WM_INITMENUPOPUP || HIWORD(lp)) return false;  // the system menu is not ours
    Update(reinterpret_cast<HMENU>(wp));
    return true;
}

void CommandUpdates::Update(HMENU popup) const {
    int count = ::GetMenuItemCount(popup);
    for (int index = 0; index < count; ++index) {
        UINT id = ::GetMenuItemID(popup, index);
        HMENU submenu = nullptr;
        if (id == static_cast<UINT>(-1)) {
            submenu = ::GetSubMenu(popup, index);
            id = submenu ? ::GetMenuItemID(submenu, 0) : 0;
            if (id == static_cast<UINT>(-1)) id = 0;
        }
        if (id == 0) continue;  // a separator, or a submenu without a command of its own
        const Handler* handler = Find(id);
        if (!handler) continue;
        CommandUi ui(popup, static_cast<UINT>(index), id, submenu);
        (*handler)(ui);
        // A handler may have removed or added items: carry on after the item it was asked about.
        int now = ::GetMenuItemCount(popup);
        if (now < count) {
            index -= count - now;
            while (index + 1 < now && ::GetMenuItemID(popup, index + 1) == id)
                ++index;
        }
        count = now;
    }
}

void CommandRoutes::AddRange(UINT first, UINT last, Handler handler) {
    entries_.push_back({first, last, std::move(handler)});
}

bool CommandRoutes::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) const {
    if (msg != WM_COMMAND || HIWORD(wp) != 0 || lp != 0) return false;
    const UINT id = LOWORD(wp);
    for (const Entry& e : entries_) {
        if (id >= e.first && id <= e.last) {
            // A copy: the handler may change the routes, or close what owns them.
            Handler handler = e.handler;
            handler(id);
            return true;
        }
    }
    return false;
}

}  // namespace win
