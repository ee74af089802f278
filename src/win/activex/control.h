// The ActiveX control base: in-place activation, the view, the control's window, persistence
// through streams and property bags, connection points, class information, property pages and
// the safety options a container sets. A control derives from it, supplies its property exchange
// and its dispatch table, and handles its window's messages.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <objsafe.h>

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "win/activex/connection.h"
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
    SIZE initialSize{100, 50};             // pixels, until the container or the saved data sizes it
};

// The type library in the module's own resources, loaded once per process.
HRESULT ModuleTypeLib(ITypeLib** lib);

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
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // IUnknown (every interface above shares this one identity).
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* name) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

    // IOleWindow (for IOleInPlaceObject and IOleInPlaceActiveObject alike)
    STDMETHODIMP GetWindow(HWND* hwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;

    // IOleInPlaceObject
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override;

    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG* msg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetInfo, HDC dc,
                      LPCRECTL bounds, LPCRECTL window, BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR),
                      ULONG_PTR contArg) override;
    STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetInfo,
                             LOGPALETTE** colors) override;
    STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    STDMETHODIMP Unfreeze(DWORD freeze) override;
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;

    // IPersist (for both persistence interfaces)
    STDMETHODIMP GetClassID(CLSID* clsid) override;

    // IPersistStreamInit; InitNew serves IPersistPropertyBag too.
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;

    // IPersistPropertyBag
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // IObjectSafety
    STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
    STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

    // IDispatch, through the control's dispatch table
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argErr) override;

  protected:
    friend struct std::default_delete<Control>;  // the last Release deletes the object
    explicit Control(const ControlClass& cls);
    ~Control() override;

    // Called on WM_CREATE of the control's window; -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // Called once, by IOleObject::Close or when the window is destroyed, whichever comes first.
    virtual void OnClose() {}
    // Loads, saves, or (for InitNew, and for a container that never initialises) sets defaults.
    virtual void DoPropExchange(PropertyExchange& px) = 0;
    // The table is bound to the dispinterface's type information by the base, once per process.
    virtual dispatch::Table& DispatchTable() = 0;
    // The object the table's entries are called on: the derived control's `this`, as the Root
    // type its entries name (so that the pointer is right whatever the derived class's layout).
    virtual void* DispatchRoot() noexcept = 0;
    // The container changed an ambient property (DISPID_UNKNOWN: any of them).
    virtual void OnAmbientChange(DISPID) {}
    // A key message on its way to the control while it is UI-active; true when it was used.
    virtual bool PreTranslateKey(const MSG&) { return false; }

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
    // Tells IPropertyNotifySink listeners that a property changed (DISPID_UNKNOWN: several).
    void PropertyChanged(DISPID id);

    // The container asked, through IObjectSafety, for a control safe for untrusted callers or data.
    bool IsUntrustedCaller() const noexcept { return safetyDispatch_ & INTERFACESAFE_FOR_UNTRUSTED_CALLER; }
    bool IsUntrustedData() const noexcept { return safetyPersist_ & INTERFACESAFE_FOR_UNTRUSTED_DATA; }

    // Asks the container to give the control this size in pixels.
    void RequestSize(int width, int height);
    IOleClientSite* ClientSite() const noexcept { return clientSite_.Get(); }
    // Shows the control's property pages in a frame owned by the container's window.
    HRESULT ShowPropertyPages();
    // Reads an ambient property of the container; false when there is none.
    bool GetAmbient(DISPID id, Variant& value);

    // The control's window messages. A derived control passes every message here first and
    // returns when this returns true; mouse presses fire MouseDown and come back false.
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    enum class State { Loaded, InPlaceActive, UIActive };

    IUnknown* KeepAlive() noexcept override;
    ComPtr<IOleObject> Self() noexcept { return ComPtr<IOleObject>(this); }
    HRESULT InPlaceActivate(LPCRECT position);
    HRESULT UIActivate();
    HRESULT Deactivate();                    // in-place deactivation: the window goes
    void RunOnClose();                       // OnClose, once per window (or once without one)
    void RunDefaultsOnce();                  // defaults for a container that never initialised
    void Teardown() noexcept;                // at the last Release
    void ExchangeAll(PropertyExchange& px);  // the base's own properties, then the control's
    void SendViewChange();
    void NotifyFocus(bool focus);
    void FireMouseDown(short button, WPARAM keys, LPARAM point);
    HRESULT LoadTypeInfo();  // the dispinterface's and the class's, once
    HRESULT BindDispatch();  // the table, once per process
    void DrawInto(HDC dc, const RECT& bounds);

    const ControlClass& class_;
    LONG refs_ = 1;  // the creator holds the first reference
    State state_ = State::Loaded;

    ComPtr<IOleClientSite> clientSite_;
    ComPtr<IOleAdviseHolder> adviseHolder_;
    ComPtr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0, viewFlags_ = 0;

    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IOleInPlaceFrame> frame_;
    ComPtr<IOleInPlaceUIWindow> uiWindow_;
    SIZEL extent_{};   // HIMETRIC
    RECT position_{};  // in the site window's client coordinates

    ConnectionPoint events_;
    ConnectionPoint propertyNotify_;
    ComPtr<ITypeInfo> dispatchInfo_;  // the dispinterface
    ComPtr<ITypeInfo> classInfo_;     // the coclass

    DWORD safetyDispatch_ = 0;
    DWORD safetyPersist_ = 0;
    bool dirty_ = false;
    bool initialised_ = false;  // InitNew or Load ran (a second InitNew is refused)
    bool loaded_ = false;       // Load ran (a second Load is refused)
    bool exchanged_ = false;    // some property exchange ran, explicit or defaults
    bool closed_ = false;       // OnClose ran for the current window
    bool dispatchBound_ = false;
    LONG freezeEvents_ = 0;  // events are dropped while the container has them frozen
};

}  // namespace win::ax
