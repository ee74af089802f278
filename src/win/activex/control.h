// The ActiveX control base: in-place activation, the view, the control's window, persistence
// through streams and property bags, connection points, class information, property pages and
// the safety options a container sets. A control derives from it, supplies its property exchange
// and its dispatch table, and handles its window's messages.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <objsafe.h>

#include <span>
#include <utility>
#include <vector>

#include "win/activex/persist.h"
#include "win/com.h"
#include "win/dispatch.h"
#include "win/window.h"

namespace win::ax {

// What the registry and the container learn of one control class.
struct ControlClass {
    const CLSID* clsid;
    const IID* dispatchIid;  // the control's dispinterface
    const IID* eventsIid;    // its source dispinterface
    const GUID* libid;
    WORD versionMajor, versionMinor;
    DWORD miscStatus;                      // OLEMISC_ flags
    std::span<const CLSID> propertyPages;  // for ISpecifyPropertyPages and the properties verb
    const wchar_t* windowClass;            // class name of the control's own window
};

class Control : public Window,
                public IOleObject,
                public IOleInPlaceObject,
                public IOleInPlaceActiveObject,
                public IOleControl,
                public IViewObject2,
                public IPersistStreamInit,
                public IPersistPropertyBag,
                public IProvideClassInfo2,
                public IConnectionPointContainer,
                public ISpecifyPropertyPages,
                public IObjectSafety,
                public IDispatch {
  public:
    // IUnknown (every interface above shares this one identity).
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // ... every method of the interfaces above (to be declared here).

  protected:
    explicit Control(const ControlClass& cls);
    ~Control() override;

    // Called on WM_CREATE of the control's window; -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // Called once, by IOleObject::Close or when the window is destroyed, whichever comes first.
    virtual void OnClose() {}
    // Loads, saves, or (for InitNew, and for a container that never initialises) sets defaults.
    virtual void DoPropExchange(PropertyExchange& px) = 0;
    virtual const dispatch::Table& DispatchTable() = 0;

    // Marks the control modified for the container (IsDirty).
    void SetModifiedFlag(bool modified = true) noexcept { dirty_ = modified; }

    // Fires an event at every connected sink, on the calling (user-interface) thread. Sinks are
    // taken as a snapshot and the control holds a reference of its own meanwhile, so a handler may
    // unadvise or release the control.
    template <typename... A>
    void FireEvent(DISPID id, A&&... args) {
        VARIANT argv[sizeof...(A) + 1];
        dispatch::FillArgs(argv, std::forward<A>(args)...);
        FireEventArgs(id, std::span<VARIANT>(argv, sizeof...(A)));
    }
    void FireEventArgs(DISPID id, std::span<VARIANT> argsLastFirst);  // clears the arguments

    // The container asked, through IObjectSafety, for a control safe for untrusted callers or data.
    bool IsUntrustedCaller() const noexcept { return safetyDispatch_ & INTERFACESAFE_FOR_UNTRUSTED_CALLER; }
    bool IsUntrustedData() const noexcept { return safetyPersist_ & INTERFACESAFE_FOR_UNTRUSTED_DATA; }

    // Asks the container to give the control this size in pixels.
    void RequestSize(int width, int height);
    IOleClientSite* ClientSite() const noexcept { return clientSite_.Get(); }
    // Shows the control's property pages in a frame owned by the container's window.
    HRESULT ShowPropertyPages();

    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    // ... state: reference count, client site, advise sinks, in-place site and frame, extent,
    // position, connection points, the dirty flag, the safety options.
    DWORD safetyDispatch_ = 0;
    DWORD safetyPersist_ = 0;
    bool dirty_ = false;
    ComPtr<IOleClientSite> clientSite_;
};

}  // namespace win::ax
