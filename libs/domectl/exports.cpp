// The library's exports: panels are numbered handles into one table.
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "domectl/panel.h"
#include "platform/domectl.h"

namespace domectl {

namespace {

// The mutex guards the map and the counter only. Callers get a shared_ptr and use the panel after
// the lock is released, so a panel removed meanwhile lives until the last call using it returns.
class PanelTable {
  public:
    std::int32_t Add(std::shared_ptr<Panel> panel) {
        std::lock_guard lock(mutex_);
        const std::int32_t id = next_;
        // After 2147483647 the count starts again at 1: signed overflow is avoided, and 0 and
        // negative numbers are never given out.
        next_ = next_ == std::numeric_limits<std::int32_t>::max() ? 1 : next_ + 1;
        panels_[id] = std::move(panel);
        return id;
    }
    std::shared_ptr<Panel> Find(std::int32_t id) {
        std::lock_guard lock(mutex_);
        auto it = panels_.find(id);
        return it == panels_.end() ? nullptr : it->second;
    }
    // Lookup and removal happen under one lock, so when two threads delete the same handle one
    // gets the panel and the other null.
    std::shared_ptr<Panel> Take(std::int32_t id) {
        std::lock_guard lock(mutex_);
        auto it = panels_.find(id);
        if (it == panels_.end()) return nullptr;
        auto panel = std::move(it->second);
        panels_.erase(it);
        return panel;
    }

  private:
    std::mutex mutex_;
    std::map<std::int32_t, std::shared_ptr<Panel>> panels_;
    std::int32_t next_ = 1;
};

// Built on the first call; the language makes that safe when several threads arrive at once.
PanelTable& Panels() {
    static PanelTable table;
    return table;
}

}  // namespace

extern "C" {

// Only a panel that opened enters the table. The unnamed parameters are ignored, and a null
// resourceFolder becomes an empty path.
std::int32_t __cdecl pcdCreateDlg2(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, std::int32_t,
                                   std::int32_t, std::int32_t camera, const wchar_t* resourceFolder,
                                   PTZPanelCreateParams params) noexcept {
    // Declared outside the try so that the handler can still reach a panel that was already made.
    std::shared_ptr<Panel> panel;
    try {
        panel = std::make_shared<Panel>(camera, resourceFolder ? resourceFolder : L"", params);
        if (!panel->Open()) {
            panel->Delete();
            return kNoPanel;
        }
        // Add receives a copy of the pointer, so if the insertion throws, panel is still set and
        // the handler deletes it.
        return Panels().Add(panel);
    } catch (...) {
        if (panel) panel->Delete();
        return kNoPanel;
    }
}

BOOL __cdecl pcdSetOption2(std::int32_t handle, const PTZPanelOptions* options, const PTZPanelCaps* caps,
                           std::int32_t) noexcept {
    // Every export catches its exceptions here: one leaving a noexcept function would end the host
    // process.
    try {
        auto panel = Panels().Find(handle);
        if (!panel) return FALSE;
        panel->SetOptions(options, caps);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl pcdRegCallBack(std::int32_t handle, CPCDCallBack* sink) noexcept {
    try {
        auto panel = Panels().Find(handle);
        if (!panel) return FALSE;
        panel->SetSink(sink);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl pcdSetTimeColor(std::int32_t handle, COLORREF colour) noexcept {
    try {
        auto panel = Panels().Find(handle);
        if (!panel) return FALSE;
        panel->SetTimeColour(colour);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl pcdSetTime(std::int32_t handle, const char* text) noexcept {
    try {
        auto panel = Panels().Find(handle);
        if (!panel) return FALSE;
        panel->SetTime(text);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl pcdCommand(std::int32_t handle, std::int32_t command, std::int32_t) noexcept {
    try {
        // Checked before the handle, so any other command gives FALSE even for a live panel.
        if (command != kCommandPowerOn && command != kCommandPowerOff) return FALSE;
        auto panel = Panels().Find(handle);
        if (!panel) return FALSE;
        panel->Command(command);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl pcdDeleteDlg(std::int32_t handle) noexcept {
    try {
        // The handle is out of the table before Delete runs, so later calls with it find nothing,
        // and Delete runs without the table's lock.
        auto panel = Panels().Take(handle);
        if (!panel) return FALSE;
        panel->Delete();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

HWND __cdecl pcdGetWindow(std::int32_t handle) noexcept {
    try {
        auto panel = Panels().Find(handle);
        return panel ? panel->Handle() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

}  // extern "C"

}  // namespace domectl
