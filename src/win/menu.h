// Popup menus, and the command updates that decide each item's state when a popup opens.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

#include "win/handle.h"

namespace win {

class PopupMenu {
  public:
    PopupMenu() noexcept : menu_(::CreatePopupMenu()) {}
    PopupMenu(PopupMenu&&) noexcept = default;
    PopupMenu& operator=(PopupMenu&&) noexcept = default;

    HMENU Get() const noexcept { return menu_.Get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(menu_); }

    bool Append(UINT id, std::wstring_view text, bool enabled = true, bool checked = false);
    bool AppendSeparator() noexcept;
    // Appends `sub` as a submenu, which this menu owns from then on; returns its handle.
    HMENU AppendSubmenu(std::wstring_view text, PopupMenu sub);

    bool Remove(UINT id) noexcept { return ::DeleteMenu(Get(), id, MF_BYCOMMAND) != FALSE; }
    void Clear() noexcept;
    int Count() const noexcept { return ::GetMenuItemCount(Get()); }
    bool Contains(UINT id) const noexcept { return ::GetMenuState(Get(), id, MF_BYCOMMAND) != static_cast<UINT>(-1); }

    void Check(UINT id, bool checked) noexcept {
        ::CheckMenuItem(Get(), id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
    void Enable(UINT id, bool enabled) noexcept {
        ::EnableMenuItem(Get(), id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
    bool IsChecked(UINT id) const noexcept { return (State(id) & MF_CHECKED) != 0; }
    bool IsEnabled(UINT id) const noexcept { return (State(id) & (MF_GRAYED | MF_DISABLED)) == 0; }
    void UncheckAll() noexcept;

    // Tracks the menu at the cursor; its commands reach `owner` as WM_COMMAND, and the owner's
    // WM_INITMENUPOPUP runs the command updates first. With TPM_RETURNCMD the command is returned.
    UINT TrackAtCursor(HWND owner, UINT flags = TPM_RIGHTBUTTON) const noexcept;

  private:
    UINT State(UINT id) const noexcept {
        UINT s = ::GetMenuState(Get(), id, MF_BYCOMMAND);
        return s == static_cast<UINT>(-1) ? 0 : s;
    }

    UniqueMenu menu_;
};

// What an update handler sets for the one item it is asked about.
class CommandUi {
  public:
    UINT Id() const noexcept { return id_; }
    // For an item that opens a submenu, the submenu (the handler may refill it); else null.
    HMENU Submenu() const noexcept { return submenu_; }
    void Enable(bool enabled) noexcept;
    void Check(bool checked) noexcept;

  private:
    friend class CommandUpdates;
    CommandUi(HMENU menu, UINT index, UINT id, HMENU submenu) noexcept
        : menu_(menu), index_(index), id_(id), submenu_(submenu) {}
    HMENU menu_;
    UINT index_;
    UINT id_;
    HMENU submenu_;
};

// When a popup opens, the handler registered for each item's command id decides that item's
// state. An item that opens a submenu is asked about under the id of the submenu's first item.
// Items without a handler keep the state they have.
class CommandUpdates {
  public:
    using Handler = std::function<void(CommandUi&)>;

    void Add(UINT id, Handler handler) { AddRange(id, id, std::move(handler)); }
    void AddRange(UINT first, UINT last, Handler handler);

    // The owner's WM_INITMENUPOPUP: true when it was handled.
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp) const;
    void Update(HMENU popup) const;

  private:
    struct Entry {
        UINT first, last;
        Handler handler;
    };
    const Handler* Find(UINT id) const noexcept;

    std::vector<Entry> entries_;
};

// Menu commands: the handler for each command id, or range of ids, that a popup's item carries.
class CommandRoutes {
  public:
    using Handler = std::function<void(UINT id)>;

    void Add(UINT id, Handler handler) { AddRange(id, id, std::move(handler)); }
    void AddRange(UINT first, UINT last, Handler handler);

    // The owner's WM_COMMAND for a menu item: true when a handler took it. Commands from controls
    // and accelerators are not menu commands.
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp) const;

  private:
    struct Entry {
        UINT first, last;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

}  // namespace win
