// The library's exports: one panel per context, found in one table.
#include <map>
#include <memory>
#include <mutex>

#include "iapanel/panel.h"
#include "platform/iapanel.h"

namespace iapanel {

namespace {

// The two parts live apart: closing takes only the panel out, so info stays and a new panel can be
// created for the same context without another InitDlg.
struct Slot {
    std::shared_ptr<const PanelModel> info;  // from InitDlg
    std::shared_ptr<Panel> panel;
};

class PanelTable {
  public:
    // Runs f on the context's slot while the table is locked, adding an empty slot for a context
    // not seen before. The mutex is not recursive, so f must not come back to the table.
    template <typename F>
    auto With(void* context, F&& f) {
        std::lock_guard lock(mutex_);
        return f(slots_[context]);
    }
    // Hands out a shared pointer, so the panel outlives the lock even if another thread takes it
    // from the table meanwhile. Unlike With, it adds no slot.
    std::shared_ptr<Panel> Find(void* context) {
        std::lock_guard lock(mutex_);
        auto it = slots_.find(context);
        return it == slots_.end() ? nullptr : it->second.panel;
    }
    // The move leaves null behind, so a second close of the same context finds nothing.
    std::shared_ptr<Panel> Take(void* context) {
        std::lock_guard lock(mutex_);
        auto it = slots_.find(context);
        return it == slots_.end() ? nullptr : std::move(it->second.panel);
    }

  private:
    std::mutex mutex_;
    std::map<void*, Slot> slots_;
};

PanelTable& Panels() {
    static PanelTable table;
    return table;
}

}  // namespace

extern "C" {

// The copy is made before the table is locked. A later InitDlg replaces the slot's model only; a
// panel already created keeps its own copy.
BOOL __cdecl InitDlg(const PanelInfoBlock* block, void* context) noexcept {
    if (!block || !context) return FALSE;
    try {
        auto info = std::make_shared<const PanelModel>(CopyInfo(*block));
        Panels().With(context, [&](Slot& slot) { slot.info = std::move(info); });
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl IA_CreateDlg(std::int32_t, std::int32_t camera, void* context) noexcept {
    if (!context) return FALSE;
    // Close may send a stop command through the host's callback, which may call an export again,
    // so it runs after Take has let go of the lock. It also comes before the camera check: a bad
    // number still closes the old panel.
    if (std::shared_ptr<Panel> old = Panels().Take(context)) old->Close();
    if (camera < 0 || camera >= kMaxCameras) return FALSE;
    try {
        std::shared_ptr<Panel> panel;
        Panels().With(context, [&](Slot& slot) {
            // Without an earlier InitDlg there is no model, so panel stays null and the call gives
            // FALSE.
            if (!slot.info) return;
            slot.panel = std::make_shared<Panel>(slot.info, camera, context);
            panel = slot.panel;
        });
        return panel ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl SetObjectPtr(void* object, void* context) noexcept {
    std::shared_ptr<Panel> panel = Panels().Find(context);
    if (!panel) return FALSE;
    panel->SetObject(object);
    return TRUE;
}

BOOL __cdecl ShowDlg(HWND parent, RECT rect, void* context) noexcept {
    // Show calls the host back for video and status, and the host may answer at once through
    // RpyVideo or SetStatus. That works because no table lock is held here.
    std::shared_ptr<Panel> panel = Panels().Find(context);
    try {
        return panel && panel->Show(parent, rect) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL __cdecl CloseDlg(void* context) noexcept {
    std::shared_ptr<Panel> panel = Panels().Take(context);
    if (!panel) return FALSE;
    panel->Close();
    return TRUE;
}

BOOL __cdecl RpyVideo(const BITMAPINFOHEADER* header, const void* pixels, void* context) noexcept {
    if (!header) return FALSE;
    std::shared_ptr<Panel> panel = Panels().Find(context);
    return panel && panel->TakeFrame(*header, pixels) ? TRUE : FALSE;
}

BOOL __cdecl SetStatus(const IOModuleRecord* modules, void* context) noexcept {
    std::shared_ptr<Panel> panel = Panels().Find(context);
    if (!panel || !modules) return FALSE;
    panel->SetStatus(modules);
    return TRUE;
}

BOOL __cdecl SetPinName(std::int32_t kind, std::int32_t module, std::int32_t pin, const char* name,
                        void* context) noexcept {
    std::shared_ptr<Panel> panel = Panels().Find(context);
    if (!panel) return FALSE;
    panel->SetPinName(kind, module, pin, name);
    return TRUE;
}

BOOL __cdecl IA_SetInfo(std::int32_t id, std::int32_t value, const void* data, void* context) noexcept {
    std::shared_ptr<Panel> panel = Panels().Find(context);
    return panel && panel->SetInfo(id, value, data) ? TRUE : FALSE;
}

HWND __cdecl IA_GetWindow(void* context) noexcept {
    std::shared_ptr<Panel> panel = Panels().Find(context);
    return panel ? panel->Hwnd() : nullptr;
}

// One set of callbacks serves the panels of all contexts. A panel loads the pointer again before
// each call and skips a null one, so registering null turns that request off.
void __cdecl RegReqVideo(RequestVideoCallback callback) noexcept {
    TheCallbacks().requestVideo = callback;
}
void __cdecl RegSendCmd(SendCommandCallback callback) noexcept {
    TheCallbacks().sendCommand = callback;
}
void __cdecl RegSave(SaveCallback callback) noexcept {
    TheCallbacks().save = callback;
}
void __cdecl RegLoad(LoadCallback callback) noexcept {
    TheCallbacks().load = callback;
}
void __cdecl RegGetStatus(GetStatusCallback callback) noexcept {
    TheCallbacks().getStatus = callback;
}

}  // extern "C"

}  // namespace iapanel
