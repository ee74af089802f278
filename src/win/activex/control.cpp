/*
 * Implements the container-facing side of a windowed ActiveX control: activation, drawing,
 * persistence, scripting and events. The state climbs from Loaded through InPlaceActive, where the
 * window is made, to UIActive, where it has the focus, and Deactivate takes it back down.
 * Properties get stored or default values through ExchangeAll before the window is made or a
 * script call is answered. Calls to the container can come back into the control or drop
 * references to it, so many methods hold Self() and work on local copies of the interface
 * pointers. OnClose runs once for each window, from Close or from WM_DESTROY, whichever comes
 * first.
 */
#include "win/activex/control.h"

#include <olectl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>

#include "win/activex/enumerator.h"
#include "win/activex/exchange.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/module.h"

namespace win::ax {

namespace {

constexpr int kHimetricPerInch = 2540;  // HIMETRIC: hundredths of a millimetre

// The screen's device context, for sizes in pixels and bitmaps that match it.
class ScreenDc {
  public:
    ScreenDc() noexcept : dc_(::GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ::ReleaseDC(nullptr, dc_);
    }
    // A copy would release the same device context twice.
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC Get() const noexcept { return dc_; }

  private:
    HDC dc_;
};

SIZE ScreenDpi() noexcept {
    ScreenDc screen;
    // Without a screen context the usual Windows density of 96 dots per inch is taken, so that
    // sizes can still be converted.
    if (!screen.Get()) return SIZE{96, 96};
    return SIZE{::GetDeviceCaps(screen.Get(), LOGPIXELSX), ::GetDeviceCaps(screen.Get(), LOGPIXELSY)};
}

SIZEL PixelsToHimetric(SIZE pixels) noexcept {
    const SIZE dpi = ScreenDpi();
    // MulDiv multiplies in 64 bits and rounds to the nearest: at 96 dots per inch, 320 pixels give
    // 320 * 2540 / 96 = 8466.67, so 8467.
    return SIZEL{::MulDiv(pixels.cx, kHimetricPerInch, dpi.cx), ::MulDiv(pixels.cy, kHimetricPerInch, dpi.cy)};
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A path that was cut short is reported by a result equal to the buffer's size, so only a
        // smaller one is complete. Otherwise the buffer doubles, from 260 to 520 to 1040
        // characters, and the call is made again.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The module's type library; its lock also serialises the binding of dispatch tables, which
// controls on different threads of one process share.
Guarded<ComPtr<ITypeLib>>& TypeLibCache() {
    static Guarded<ComPtr<ITypeLib>> cache;
    return cache;
}

// The caller must hold the cache's lock, since `cached` is the shared pointer itself. A failure is
// not remembered: the pointer stays null and the next call tries again.
HRESULT LoadCached(ComPtr<ITypeLib>& cached) {
    if (cached) return S_OK;
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(::GetLastError());
    // REGKIND_NONE loads the library without registering it, so nothing is written to the
    // registry.
    return ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, cached.Put());
}

// As with connections, the enumerator's caller receives a reference that it must release.
IConnectionPoint* CopyPoint(const ComPtr<IConnectionPoint>& p) noexcept {
    return ComPtr<IConnectionPoint>(p).Detach();
}
using PointEnumerator = Enumerator<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>, &CopyPoint>;

// The two interfaces that can bring in stored data share one word of safety options. Plain
// IPersist is not counted and gets the answer for other interfaces.
bool IsPersistence(REFIID iid) noexcept {
    return iid == IID_IPersistStreamInit || iid == IID_IPersistPropertyBag;
}

}  // namespace

HRESULT ModuleTypeLib(ITypeLib** lib) {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    return ComBoundary([&] {
        auto cached = TypeLibCache().Lock();
        HRESULT hr = LoadCached(*cached);
        // The caller gets a reference of its own, and the cached one stays for later calls.
        if (SUCCEEDED(hr)) *lib = ComPtr<ITypeLib>(*cached).Detach();
        return hr;
    });
}

// The events point is made as a dispinterface's, so it also takes sinks that know only IDispatch;
// the property-notify point insists on its exact interface.
Control::Control(const ControlClass& cls)
    : class_(cls), events_(*this, *cls.eventsIid, true), propertyNotify_(*this, IID_IPropertyNotifySink, false) {
    extent_ = PixelsToHimetric(cls.initialSize);
    module::ObjectCreated();
}

Control::~Control() {
    module::ObjectDestroyed();
}

// ---- IUnknown ----

STDMETHODIMP Control::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    void* p = nullptr;
    // COM wants the same IUnknown pointer at every request, and the control has several IUnknown
    // bases. The one under IOleObject is the chosen identity, which KeepAlive and
    // ShowPropertyPages use too. The other casts likewise settle which base answers where an
    // interface such as IOleWindow or IPersist is inherited by more than one path.
    if (iid == IID_IUnknown || iid == IID_IOleObject)
        p = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        p = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        p = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IOleControl)
        p = static_cast<IOleControl*>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2)
        p = static_cast<IViewObject2*>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        p = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IPersistPropertyBag)
        p = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        p = static_cast<IProvideClassInfo2*>(this);
    else if (iid == IID_IConnectionPointContainer)
        p = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_ISpecifyPropertyPages)
        p = static_cast<ISpecifyPropertyPages*>(this);
    else if (iid == IID_IObjectSafety)
        p = static_cast<IObjectSafety*>(this);
    else if (iid == IID_IDispatch || iid == *class_.dispatchIid)
        p = static_cast<IDispatch*>(this);
    *out = p;
    if (!p) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) Control::AddRef() {
    return ::InterlockedIncrement(&refs_);
}

STDMETHODIMP_(ULONG) Control::Release() {
    // The count comes from the decrement itself. Reading refs_ again could touch an object that
    // another thread's release has already deleted.
    const ULONG n = ::InterlockedDecrement(&refs_);
    if (n != 0) return n;
    refs_ = 1;  // what the teardown calls may take and drop references of its own
    // With the count back at 1, a paired AddRef and Release in here goes 1, 2, 1 and never reaches
    // 0, so the teardown is not entered a second time.
    Teardown();
    std::unique_ptr<Control> last(this);
    return 0;
}

// The caller owns the reference taken here and must release it through the returned pointer.
IUnknown* Control::KeepAlive() noexcept {
    AddRef();
    return static_cast<IOleObject*>(this);
}

void Control::Teardown() noexcept {
    // The container has let go; it is not called back. The window's WM_DESTROY runs OnClose
    // unless Close already did, while the derived control is still whole.
    state_ = State::Loaded;
    // The state is already Loaded, so a focus message that arrives while the window goes cannot
    // make the control UI-active again.
    Destroy();
    events_.Clear();
    propertyNotify_.Clear();
    frame_.Reset();
    uiWindow_.Reset();
    inPlaceSite_.Reset();
    viewSink_.Reset();
    adviseHolder_.Reset();
    clientSite_.Reset();
}

// ---- IOleObject ----

STDMETHODIMP Control::SetClientSite(IOleClientSite* site) {
    // A null site clears the stored one; InPlaceActivate then fails with E_UNEXPECTED until a site
    // is set again.
    clientSite_ = ComPtr<IOleClientSite>(site);
    return S_OK;
}

STDMETHODIMP Control::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = ComPtr<IOleClientSite>(clientSite_).Detach();
    return S_OK;
}

STDMETHODIMP Control::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}

STDMETHODIMP Control::Close(DWORD saveOption) {
    return ComBoundary([&] {
        auto self = Self();
        // Saving comes first, before OnClose and the loss of the window can change what would be
        // stored. The prompting option saves as well, without a question to the user.
        if ((saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE) && dirty_ && clientSite_)
            clientSite_->SaveObject();
        // OnClose runs while the window still exists. The WM_DESTROY that follows from Deactivate
        // finds closed_ set and does not run it again.
        RunOnClose();
        Deactivate();
        if (adviseHolder_) adviseHolder_->SendOnClose();
        return S_OK;
    });
}

STDMETHODIMP Control::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}

STDMETHODIMP Control::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Control::InitFromData(IDataObject*, BOOL, DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP Control::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT position) {
    return ComBoundary([&]() -> HRESULT {
        auto self = Self();
        // A site passed along with the verb is used only when SetClientSite has not supplied one.
        if (!clientSite_ && site) clientSite_ = ComPtr<IOleClientSite>(site);
        switch (verb) {
            case OLEIVERB_INPLACEACTIVATE:
                return InPlaceActivate(position);
            case OLEIVERB_PRIMARY:
            case OLEIVERB_SHOW:
            case OLEIVERB_UIACTIVATE: {
                HRESULT hr = InPlaceActivate(position);
                return SUCCEEDED(hr) ? UIActivate() : hr;
            }
            case OLEIVERB_HIDE:
                UIDeactivate();
                // Hiding keeps the window and the in-place state. A later show verb finds the
                // state above Loaded, and InPlaceActivate makes the hidden window visible again.
                if (IsWindow()) ::ShowWindow(Hwnd(), SW_HIDE);
                return S_OK;
            case OLEIVERB_PROPERTIES:
                return ShowPropertyPages();
            default:
                // Negative numbers are OLE's predefined verbs, and one not handled above is
                // refused. For a positive one the work is done, and OLEOBJ_S_INVALIDVERB, a
                // success code, tells the container that the number was not known.
                if (verb < 0) return E_NOTIMPL;
                // An unknown positive verb does what the primary one does.
                HRESULT hr = InPlaceActivate(position);
                if (SUCCEEDED(hr)) hr = UIActivate();
                return SUCCEEDED(hr) ? OLEOBJ_S_INVALIDVERB : hr;
        }
    });
}

STDMETHODIMP Control::EnumVerbs(IEnumOLEVERB** verbs) {
    if (!verbs) return E_POINTER;
    return ::OleRegEnumVerbs(*class_.clsid, verbs);
}

STDMETHODIMP Control::Update() {
    return S_OK;
}

STDMETHODIMP Control::IsUpToDate() {
    return S_OK;
}

STDMETHODIMP Control::GetUserClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = *class_.clsid;
    return S_OK;
}

STDMETHODIMP Control::GetUserType(DWORD form, LPOLESTR* name) {
    if (!name) return E_POINTER;
    return ::OleRegGetUserType(*class_.clsid, form, name);
}

STDMETHODIMP Control::SetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    if (size->cx <= 0 || size->cy <= 0) return E_INVALIDARG;
    return ComBoundary([&] {
        auto self = Self();
        // Setting the same size again neither marks the control dirty nor tells the view sink. The
        // window is not resized here; that happens in SetObjectRects.
        if (size->cx != extent_.cx || size->cy != extent_.cy) {
            extent_ = *size;
            dirty_ = true;
            SendViewChange();
        }
        return S_OK;
    });
}

STDMETHODIMP Control::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
}

STDMETHODIMP Control::Advise(IAdviseSink* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    // The holder is made at the first Advise, so elsewhere a null holder means that nobody ever
    // connected.
    if (!adviseHolder_) {
        HRESULT hr = ::CreateOleAdviseHolder(adviseHolder_.Put());
        if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, cookie);
}

STDMETHODIMP Control::Unadvise(DWORD cookie) {
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP Control::EnumAdvise(IEnumSTATDATA** advises) {
    if (!advises) return E_POINTER;
    *advises = nullptr;
    // With no holder the call succeeds and leaves a null enumerator, which by OLE's rules means
    // that there are no connections.
    return adviseHolder_ ? adviseHolder_->EnumAdvise(advises) : S_OK;
}

STDMETHODIMP Control::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = class_.miscStatus;
    return S_OK;
}

STDMETHODIMP Control::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

// ---- In-place activation ----

HRESULT Control::InPlaceActivate(LPCRECT position) {
    // A second activation creates nothing. At most it shows the existing window again, without
    // giving it the focus.
    if (state_ != State::Loaded) {
        if (IsWindow() && !::IsWindowVisible(Hwnd())) ::ShowWindow(Hwnd(), SW_SHOWNA);  // after a hide
        return S_OK;
    }
    // A container may activate the control without loading or initialising it, so the defaults are
    // put in place before OnCreate can read a property.
    RunDefaultsOnce();
    if (!clientSite_) return E_UNEXPECTED;
    auto site = clientSite_.As<IOleInPlaceSite>(IID_IOleInPlaceSite);
    if (!site) return E_NOINTERFACE;  // we have no window of our own to open in
    // A site refuses with S_FALSE, which counts as success for SUCCEEDED, hence the comparison
    // with S_OK itself.
    if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
    HRESULT hr = site->OnInPlaceActivate();
    if (FAILED(hr)) return hr;

    // Site and state are set before the window is created, because Create runs OnCreate and
    // whatever is called from there must find them in place.
    inPlaceSite_ = site;
    state_ = State::InPlaceActive;
    HWND parent = nullptr;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{sizeof frameInfo};
    hr = site->GetWindow(&parent);
    if (SUCCEEDED(hr)) hr = site->GetWindowContext(frame_.Put(), uiWindow_.Put(), &pos, &clip, &frameInfo);
    // A rectangle that came with the verb takes precedence over the one in the container's window
    // context.
    if (SUCCEEDED(hr) && position) pos = *position;
    if (SUCCEEDED(hr)) {
        position_ = pos;
        // Created hidden, so that OnCreate runs before anything is shown.
        if (!Create(class_.windowClass, 0, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, nullptr, pos.left, pos.top,
                    pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, nullptr, CS_DBLCLKS))
            hr = E_FAIL;
    }
    // The container has already been told of the activation, so a failure from here on must be
    // answered with OnInPlaceDeactivate. The members are reset first and the call goes through the
    // local `site`, so that a call back from it finds the control simply Loaded.
    if (FAILED(hr)) {
        state_ = State::Loaded;
        frame_.Reset();
        uiWindow_.Reset();
        inPlaceSite_.Reset();
        site->OnInPlaceDeactivate();
        return hr;
    }
    ::ShowWindow(Hwnd(), SW_SHOWNA);
    return S_OK;
}

HRESULT Control::UIActivate() {
    if (state_ == State::UIActive) return S_OK;
    // Only a control that is already active in place can go on to UI activation, so callers run
    // InPlaceActivate first.
    if (state_ != State::InPlaceActive || !inPlaceSite_) return E_UNEXPECTED;
    state_ = State::UIActive;  // before the focus moves: WM_SETFOCUS comes back here
    HRESULT hr = inPlaceSite_->OnUIActivate();
    // A refusal by the site puts the state back, so that a later click or focus message can try
    // again.
    if (FAILED(hr)) {
        state_ = State::InPlaceActive;
        return hr;
    }
    HWND focus = ::GetFocus();
    // The focus is left alone when a child window already has it; taking it would pull the caret
    // out of a child that the user has just entered.
    if (IsWindow() && focus != Hwnd() && !::IsChild(Hwnd(), focus)) ::SetFocus(Hwnd());
    // Copies: the container may deactivate us from inside these calls.
    auto frame = frame_;
    auto uiWindow = uiWindow_;
    if (frame) {
        frame->SetActiveObject(this, L"");
        // A null border space tells the container that the control brings no toolbars, so the
        // container's own can stay.
        frame->SetBorderSpace(nullptr);
    }
    if (uiWindow) {
        uiWindow->SetActiveObject(this, L"");
        uiWindow->SetBorderSpace(nullptr);
    }
    return S_OK;
}

HRESULT Control::Deactivate() {
    if (state_ == State::Loaded) return S_OK;
    UIDeactivate();
    // The state drops before the window is destroyed, so a nested Deactivate returns at once and a
    // focus message cannot start a new UI activation.
    state_ = State::Loaded;
    Destroy();
    frame_.Reset();
    uiWindow_.Reset();
    // The site is moved into a local first, so that code the container calls from
    // OnInPlaceDeactivate no longer finds an in-place site here.
    if (auto site = std::move(inPlaceSite_)) site->OnInPlaceDeactivate();
    return S_OK;
}

void Control::RunOnClose() {
    if (closed_) return;
    // Set before the call, so that a window destroyed from inside OnClose does not run it a second
    // time. WM_CREATE clears the flag for the next window.
    closed_ = true;
    OnClose();
}

void Control::RunDefaultsOnce() {
    if (exchanged_) return;
    // Set before the exchange, so that property code which comes back here does not start it
    // again. Load and InitNew set the same flag, which keeps defaults from overwriting loaded
    // values.
    exchanged_ = true;
    ExchangeDefaults([this](PropertyExchange& px) { ExchangeAll(px); });
}

// ---- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject ----

STDMETHODIMP Control::GetWindow(HWND* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = Hwnd();
    // Before activation there is no window, and the answer is a null handle with E_FAIL.
    return *hwnd ? S_OK : E_FAIL;
}

STDMETHODIMP Control::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP Control::InPlaceDeactivate() {
    return ComBoundary([&] {
        auto self = Self();
        return Deactivate();
    });
}

STDMETHODIMP Control::UIDeactivate() {
    if (state_ != State::UIActive) return S_OK;
    return ComBoundary([&] {
        auto self = Self();
        // Lowering the state first makes a nested call return at the top. The steps then undo
        // UIActivate in reverse: the document window, the frame, and last the site, which FALSE
        // tells that no undo state is kept.
        state_ = State::InPlaceActive;
        auto frame = frame_;
        auto uiWindow = uiWindow_;
        auto site = inPlaceSite_;
        if (uiWindow) uiWindow->SetActiveObject(nullptr, nullptr);
        if (frame) frame->SetActiveObject(nullptr, nullptr);
        if (site) site->OnUIDeactivate(FALSE);
        return S_OK;
    });
}

STDMETHODIMP Control::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    // Kept even while there is no window, since RequestSize takes its top left corner from here.
    position_ = *position;
    // The window takes the whole position rectangle: the container clips it, not we.
    if (IsWindow())
        ::SetWindowPos(Hwnd(), nullptr, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP Control::ReactivateAndUndo() {
    return E_NOTIMPL;
}

STDMETHODIMP Control::TranslateAccelerator(LPMSG msg) {
    if (!msg) return E_POINTER;
    // S_FALSE hands the key back to the container, which may then treat it as one of its own
    // accelerators.
    return ComBoundary([&] { return PreTranslateKey(*msg) ? S_OK : S_FALSE; });
}

STDMETHODIMP Control::OnFrameWindowActivate(BOOL) {
    return S_OK;
}

STDMETHODIMP Control::OnDocWindowActivate(BOOL) {
    return S_OK;
}

STDMETHODIMP Control::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}

STDMETHODIMP Control::EnableModeless(BOOL) {
    return S_OK;
}

// ---- IOleControl ----

STDMETHODIMP Control::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    // An empty accelerator table says that the control has no mnemonics, in keeping with
    // OnMnemonic, which is not implemented.
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP Control::OnMnemonic(MSG*) {
    return E_NOTIMPL;
}

STDMETHODIMP Control::OnAmbientPropertyChange(DISPID id) {
    return ComBoundary([&] {
        auto self = Self();
        OnAmbientChange(id);
        return S_OK;
    });
}

STDMETHODIMP Control::FreezeEvents(BOOL freeze) {
    // Freezes nest: after TRUE, TRUE, FALSE the count is 1 and events are still held back. A
    // surplus FALSE leaves it at 0. An event fired while frozen is dropped, not queued for the
    // thaw.
    if (freeze)
        ++freezeEvents_;
    else if (freezeEvents_ > 0)
        --freezeEvents_;
    return S_OK;
}

// ---- IViewObject2 ----

STDMETHODIMP Control::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                           BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    // A print of the document gets the same picture as the screen; icon and thumbnail aspects are
    // refused.
    if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_DOCPRINT) return DV_E_DVASPECT;
    if (!dc || !bounds) return E_INVALIDARG;
    return ComBoundary([&] {
        auto self = Self();
        DrawInto(dc, RECT{bounds->left, bounds->top, bounds->right, bounds->bottom});
        return S_OK;
    });
}

void Control::DrawInto(HDC dc, const RECT& bounds) {
    RECT client{};
    // Without a window, or with an empty client area, there is nothing to copy, and the bounds are
    // filled with black below. The same fill serves when the memory context or the bitmap cannot
    // be made.
    if (IsWindow() && ::GetClientRect(Hwnd(), &client) && client.right > 0 && client.bottom > 0) {
        // The window paints (WM_PRINT, answered through WM_PRINTCLIENT) into a bitmap of its own
        // size, which is then fitted to the bounds: a metafile or a printer takes a bitmap.
        ScreenDc screen;
        UniqueDc memory(::CreateCompatibleDC(screen.Get()));
        UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
        if (memory && bitmap) {
            // The previous bitmap is remembered so that it can be selected back at the end: GDI
            // does not delete a bitmap that is still selected into a device context, and both
            // objects are freed on leaving this block.
            HGDIOBJ previous = ::SelectObject(memory.Get(), bitmap.Get());
            ::PatBlt(memory.Get(), 0, 0, client.right, client.bottom, BLACKNESS);
            ::SendMessageW(Hwnd(), WM_PRINT, reinterpret_cast<WPARAM>(memory.Get()),
                           PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                         memory.Get(), 0, 0, client.right, client.bottom, SRCCOPY);
            ::SelectObject(memory.Get(), previous);
            return;
        }
    }
    ::FillRect(dc, &bounds, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

STDMETHODIMP Control::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors) *colors = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Control::Freeze(DWORD, LONG, void*, DWORD*) {
    return E_NOTIMPL;
}

STDMETHODIMP Control::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP Control::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    return ComBoundary([&] {
        auto self = Self();
        // There is a single view sink: a new one replaces the old, and null disconnects it.
        viewSink_ = ComPtr<IAdviseSink>(sink);
        viewAspects_ = aspects;
        viewFlags_ = flags;
        // ADVF_PRIMEFIRST asks for one notice at once. Combined with ADVF_ONLYONCE, that first
        // notice is also the last, because SendViewChange then drops the sink.
        if (sink && (flags & ADVF_PRIMEFIRST)) SendViewChange();
        return S_OK;
    });
}

STDMETHODIMP Control::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) *sink = ComPtr<IAdviseSink>(viewSink_).Detach();
    return S_OK;
}

STDMETHODIMP Control::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(aspect, size);
}

void Control::SendViewChange() {
    auto sink = viewSink_;
    if (!sink) return;
    // Dropped before the notice is sent, so that a sink which registers again from inside
    // OnViewChange keeps its new registration.
    if (viewFlags_ & ADVF_ONLYONCE) viewSink_.Reset();
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}

// ---- Persistence ----

void Control::ExchangeAll(PropertyExchange& px) {
    // Loading, saving, measuring and defaults all come through here, with the two sizes ahead of
    // the derived control's properties. The sizes travel in locals, so a stored pair such as 0 and
    // 5000 is ignored as a whole and the present extent stays.
    int32_t cx = extent_.cx, cy = extent_.cy;
    px.Exchange(L"_ExtentX", cx, extent_.cx);
    px.Exchange(L"_ExtentY", cy, extent_.cy);
    if (px.IsLoading() && cx > 0 && cy > 0) extent_ = SIZEL{cx, cy};
    DoPropExchange(px);
}

STDMETHODIMP Control::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = *class_.clsid;
    return S_OK;
}

STDMETHODIMP Control::IsDirty() {
    return dirty_ ? S_OK : S_FALSE;
}

STDMETHODIMP Control::Load(LPSTREAM stream) {
    if (!stream) return E_POINTER;
    // Only an earlier load blocks this one, so InitNew followed by Load is accepted. InitNew is
    // stricter and refuses after either of them.
    if (loaded_) return CO_E_ALREADYINITIALIZED;
    return ComBoundary([&] {
        auto self = Self();
        HRESULT hr = LoadFromStream(*stream, [this](PropertyExchange& px) { ExchangeAll(px); });
        // After a failure no flag is set, so the control may still be loaded, initialised or given
        // its defaults.
        if (FAILED(hr)) return hr;
        initialised_ = loaded_ = exchanged_ = true;
        dirty_ = false;
        return S_OK;
    });
}

STDMETHODIMP Control::Save(LPSTREAM stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    return ComBoundary([&] {
        auto self = Self();
        RunDefaultsOnce();  // what is saved is what a caller would have read
        HRESULT hr = SaveToStream(*stream, [this](PropertyExchange& px) { ExchangeAll(px); });
        // A caller that writes only a copy passes FALSE, and the control then still counts as
        // changed.
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        if (SUCCEEDED(hr) && adviseHolder_) adviseHolder_->SendOnSave();
        return hr;
    });
}

STDMETHODIMP Control::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    return ComBoundary([&] {
        // Measured on the same values that Save would write, so the defaults must be in place here
        // too.
        RunDefaultsOnce();
        size->QuadPart = StreamSize([this](PropertyExchange& px) { ExchangeAll(px); });
        return S_OK;
    });
}

STDMETHODIMP Control::InitNew() {
    if (initialised_) return CO_E_ALREADYINITIALIZED;
    return ComBoundary([&] {
        auto self = Self();
        // Unlike RunDefaultsOnce, this runs the exchange even if the defaults were taken before,
        // so values set in between go through it again.
        ExchangeDefaults([this](PropertyExchange& px) { ExchangeAll(px); });
        initialised_ = exchanged_ = true;
        dirty_ = false;
        return S_OK;
    });
}

STDMETHODIMP Control::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    if (loaded_) return CO_E_ALREADYINITIALIZED;
    return ComBoundary([&] {
        auto self = Self();
        HRESULT hr = LoadFromBag(*bag, log, [this](PropertyExchange& px) { ExchangeAll(px); });
        if (FAILED(hr)) return hr;
        initialised_ = loaded_ = exchanged_ = true;
        dirty_ = false;
        return S_OK;
    });
}

STDMETHODIMP Control::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag) return E_POINTER;
    return ComBoundary([&] {
        auto self = Self();
        RunDefaultsOnce();
        HRESULT hr = SaveToBag(*bag, [this](PropertyExchange& px) { ExchangeAll(px); });
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
    });
}

// ---- Class information, connection points, property pages ----

HRESULT Control::LoadTypeInfo() {
    // The two descriptions are kept by each control, so once both are there the shared lock is not
    // needed. If only one was found, the next call asks for the missing one alone.
    if (dispatchInfo_ && classInfo_) return S_OK;
    auto lib = TypeLibCache().Lock();
    HRESULT hr = LoadCached(*lib);
    if (SUCCEEDED(hr) && !dispatchInfo_) hr = (*lib)->GetTypeInfoOfGuid(*class_.dispatchIid, dispatchInfo_.Put());
    if (SUCCEEDED(hr) && !classInfo_) hr = (*lib)->GetTypeInfoOfGuid(*class_.clsid, classInfo_.Put());
    return hr;
}

HRESULT Control::BindDispatch() {
    if (dispatchBound_) return S_OK;
    HRESULT hr = LoadTypeInfo();
    if (FAILED(hr)) return hr;
    // LoadTypeInfo has let go of this lock on returning, so it can be taken again. It is held
    // across both the check and the binding, so that of two controls on different threads just one
    // fills the shared table.
    auto lock = TypeLibCache().Lock();
    dispatch::Table& table = DispatchTable();
    if (!table.IsBound()) hr = table.Bind(dispatchInfo_.Get());
    // Remembered for each control, which spares its later calls the lock; a failed binding is
    // tried again at the next call.
    dispatchBound_ = SUCCEEDED(hr);
    return hr;
}

STDMETHODIMP Control::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    return ComBoundary([&] {
        HRESULT hr = LoadTypeInfo();
        if (SUCCEEDED(hr)) *info = ComPtr<ITypeInfo>(classInfo_).Detach();
        return hr;
    });
}

STDMETHODIMP Control::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    // The one kind offered is the default event interface, which lets a script host find out what
    // to connect to.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = *class_.eventsIid;
    return S_OK;
}

STDMETHODIMP Control::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = nullptr;
    return ComBoundary([&] {
        // The points are members of the control and count their references on it, so an enumerator
        // that is still held keeps the whole control alive.
        std::vector<ComPtr<IConnectionPoint>> all{ComPtr<IConnectionPoint>(&events_),
                                                  ComPtr<IConnectionPoint>(&propertyNotify_)};
        return PointEnumerator::Create(std::move(all), points);
    });
}

STDMETHODIMP Control::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // The interface id must match exactly: asking for IDispatch does not find the events point,
    // although its sinks are called through IDispatch.
    ConnectionPoint* found = iid == events_.Iid()           ? &events_
                             : iid == propertyNotify_.Iid() ? &propertyNotify_
                                                            : nullptr;
    if (!found) return CONNECT_E_NOCONNECTION;
    found->AddRef();
    *point = found;
    return S_OK;
}

STDMETHODIMP Control::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    // Count and pointer are cleared before anything can fail, so a class without pages and a
    // failed allocation both leave an empty array. The caller frees a filled one with
    // CoTaskMemFree.
    pages->cElems = 0;
    pages->pElems = nullptr;
    const auto& ids = class_.propertyPages;
    if (ids.empty()) return S_OK;
    pages->pElems = static_cast<GUID*>(::CoTaskMemAlloc(ids.size() * sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    std::copy(ids.begin(), ids.end(), pages->pElems);
    pages->cElems = static_cast<ULONG>(ids.size());
    return S_OK;
}

HRESULT Control::ShowPropertyPages() {
    auto self = Self();
    // A container that shows the frame itself (with its own pages beside ours) goes first.
    if (auto site = clientSite_.As<IOleControlSite>(IID_IOleControlSite))
        if (site->ShowPropertyFrame() == S_OK) return S_OK;
    // A control without pages shows nothing and still reports success.
    if (class_.propertyPages.empty()) return S_OK;

    // The dialog is owned by the container's window, or by our window's parent when there is no
    // in-place site, so that it stays in front of the right window.
    HWND owner = nullptr;
    if (inPlaceSite_)
        inPlaceSite_->GetWindow(&owner);
    else if (IsWindow())
        owner = ::GetParent(Hwnd());
    // The caption is the registered short name. If the registry has none, the class's name in the
    // type library is used, and failing that the caption stays empty.
    LPOLESTR typeName = nullptr;
    ::OleRegGetUserType(*class_.clsid, USERCLASSTYPE_SHORT, &typeName);
    Bstr caption;
    if (typeName) {
        caption = Bstr(typeName);
        ::CoTaskMemFree(typeName);
    } else if (SUCCEEDED(LoadTypeInfo())) {
        classInfo_->GetDocumentation(MEMBERID_NIL, caption.Put(), nullptr, nullptr, nullptr);
    }
    // OleCreatePropertyFrame takes a pointer to non-const ids, so it is given a copy of the
    // class's list.
    std::vector<CLSID> pages(class_.propertyPages.begin(), class_.propertyPages.end());
    IUnknown* objects[] = {static_cast<IOleObject*>(this)};
    auto frame = frame_;  // the container may deactivate us while the frame is up
    // The dialog is modal, so the frame is told to disable its own modeless windows meanwhile. The
    // local copy makes sure that the matching TRUE reaches the same frame afterwards.
    if (frame) frame->EnableModeless(FALSE);
    HRESULT hr = ::OleCreatePropertyFrame(owner, 0, 0, caption.Get(), 1, objects, static_cast<ULONG>(pages.size()),
                                          pages.data(), ::GetUserDefaultLCID(), 0, nullptr);
    if (frame) frame->EnableModeless(TRUE);
    return hr;
}

// ---- IObjectSafety ----

STDMETHODIMP Control::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
    if (!supported || !enabled) return E_POINTER;
    *supported = *enabled = 0;
    if (iid == IID_IDispatch || iid == *class_.dispatchIid) {
        *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
        *enabled = safetyDispatch_;
        return S_OK;
    }
    if (IsPersistence(iid)) {
        *supported = INTERFACESAFE_FOR_UNTRUSTED_DATA;
        *enabled = safetyPersist_;
        return S_OK;
    }
    // Any other interface of ours is safe for nothing.
    ComPtr<IUnknown> p;
    // QueryInterface serves only as the test whether the control has the interface; the reference
    // it takes goes with `p`.
    return SUCCEEDED(QueryInterface(iid, p.PutVoid())) ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP Control::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
    DWORD* options = nullptr;
    DWORD supported = 0;
    if (iid == IID_IDispatch || iid == *class_.dispatchIid) {
        options = &safetyDispatch_;
        supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    } else if (IsPersistence(iid)) {
        options = &safetyPersist_;
        supported = INTERFACESAFE_FOR_UNTRUSTED_DATA;
    } else {
        ComPtr<IUnknown> p;
        if (FAILED(QueryInterface(iid, p.PutVoid()))) return E_NOINTERFACE;
        // For the remaining interfaces there is no option to set: an empty mask changes nothing
        // and succeeds, while any bit in it fails.
        return mask == 0 ? S_OK : E_FAIL;
    }
    // One unsupported bit refuses the whole request before anything changes. Otherwise only the
    // masked bits move: with options 1, mask 1 and enabled 0 the result is (1 & ~1) | (0 & 1) = 0,
    // and with mask 0 it stays 1.
    if (mask & ~supported) return E_FAIL;
    *options = (*options & ~mask) | (enabled & mask);
    return S_OK;
}

// ---- IDispatch ----

STDMETHODIMP Control::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP Control::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    // There is one type description, in line with the count of 1, and it is the same for every
    // locale.
    if (index != 0) return DISP_E_BADINDEX;
    return ComBoundary([&] {
        HRESULT hr = LoadTypeInfo();
        if (SUCCEEDED(hr)) *info = ComPtr<ITypeInfo>(dispatchInfo_).Detach();
        return hr;
    });
}

STDMETHODIMP Control::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // IDispatch reserves this argument, and it must be IID_NULL.
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    return ComBoundary([&] {
        HRESULT hr = BindDispatch();
        return SUCCEEDED(hr) ? DispatchTable().GetIDsOfNames(names, count, ids) : hr;
    });
}

STDMETHODIMP Control::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                             UINT* argErr) {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return ComBoundary([&] {
        auto self = Self();  // a method may fire an event whose handler releases the control
        // A script host that creates the control by name neither initialises nor activates it;
        // its first call still finds the properties' defaults.
        RunDefaultsOnce();
        HRESULT hr = BindDispatch();
        return SUCCEEDED(hr) ? DispatchTable().Invoke(DispatchRoot(), id, flags, params, result, argErr) : hr;
    });
}

// ---- Events ----

void Control::FireEventArgs(DISPID id, std::span<VARIANT> argsLastFirst) {
    // The arguments belong to this call. The guard stands ahead of the early return, so strings
    // and objects in them are freed even when events are frozen or nobody listens.
    struct ClearArgs {
        std::span<VARIANT> args;
        ~ClearArgs() {
            for (VARIANT& v : args)
                ::VariantClear(&v);
        }
    } clear{argsLastFirst};
    if (freezeEvents_ > 0 || events_.Empty()) return;
    auto self = Self();
    // The handlers run on a snapshot, so one that disconnects itself or another sink does not
    // upset the loop. A sink removed during the loop is still called this once.
    const auto sinks = events_.Snapshot<IDispatch>();
    // Automation passes arguments in reverse order: for a mouse press with button, shift, x and y,
    // the array begins with y and ends with button.
    DISPPARAMS params{argsLastFirst.data(), nullptr, static_cast<UINT>(argsLastFirst.size()), 0};
    for (const auto& sink : sinks) {
        // Each sink gets a fresh result, which is thrown away with the return code, so a failing
        // handler does not keep the others from being called.
        Variant ignored;
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, ignored.Get(), nullptr, nullptr);
    }
}

void Control::PropertyChanged(DISPID id) {
    // The freeze count is not consulted here: it holds back events, while property notices still
    // go out.
    if (propertyNotify_.Empty()) return;
    auto self = Self();
    for (const auto& sink : propertyNotify_.Snapshot<IPropertyNotifySink>())
        sink->OnChanged(id);
}

// ---- What the control asks of its container ----

void Control::RequestSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    auto self = Self();
    extent_ = PixelsToHimetric(SIZE{width, height});
    // An active control asks its site for a rectangle with the same corner: at (10, 20) a size of
    // 320 by 240 gives 10, 20, 330, 260. The window is not moved here but when the container calls
    // SetObjectRects. An inactive control has only its extent to offer, so the container is asked
    // for a new layout.
    if (auto site = inPlaceSite_) {
        RECT wanted{position_.left, position_.top, position_.left + width, position_.top + height};
        site->OnPosRectChange(&wanted);
    } else if (auto client = clientSite_) {
        client->RequestNewObjectLayout();
    }
    SendViewChange();
}

bool Control::GetAmbient(DISPID id, Variant& value) {
    auto ambient = clientSite_.As<IDispatch>(IID_IDispatch);
    // False covers a missing site, one without IDispatch and a property that the container does
    // not supply, so callers need a value of their own to fall back on.
    if (!ambient) return false;
    DISPPARAMS none{};
    return SUCCEEDED(ambient->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Reset(),
                                     nullptr, nullptr));
}

void Control::NotifyFocus(bool focus) {
    if (auto site = clientSite_.As<IOleControlSite>(IID_IOleControlSite)) site->OnFocus(focus);
}

void Control::FireMouseDown(short button, WPARAM keys, LPARAM point) {
    // Stock event: Shift holds 1 for Shift, 2 for Ctrl, 4 for Alt; x and y are client pixels.
    const short shift = static_cast<short>(((keys & MK_SHIFT) ? 1 : 0) | ((keys & MK_CONTROL) ? 2 : 0) |
                                           (::GetKeyState(VK_MENU) < 0 ? 4 : 0));
    // Ctrl and Alt together make 2 | 4 = 6. The coordinate macros keep the sign, so a press
    // reported left of or above the client area gives negative numbers.
    FireEvent(DISPID_MOUSEDOWN, button, shift, static_cast<int32_t>(GET_X_LPARAM(point)),
              static_cast<int32_t>(GET_Y_LPARAM(point)));
}

// True means that the message is finished and `result` holds its answer. False leaves `result`
// untouched, even where a case has done some work, so the message goes on to its further handling.
bool Control::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_CREATE:
            closed_ = false;  // OnClose pairs with each OnCreate
            result = OnCreate();
            return true;
        case WM_DESTROY:
            RunOnClose();
            return false;
        case WM_SETFOCUS:
            // Reached when the focus comes from outside, by the Tab key for instance. When
            // UIActivate itself sets the focus the state is already UIActive, so the two do not
            // call each other in a circle.
            if (state_ == State::InPlaceActive) UIActivate();
            NotifyFocus(true);
            return false;
        case WM_KILLFOCUS:
            NotifyFocus(false);
            return false;
        case WM_LBUTTONDOWN:
        // The window class has CS_DBLCLKS, so the second press of a double click arrives as a
        // message of its own. Listing it here makes a double click fire the event twice, once for
        // each press.
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            // The activation comes before the event, so a handler finds the control already
            // UI-active.
            if (state_ == State::InPlaceActive) UIActivate();
            // The button codes are 1 for left, 2 for right and 4 for middle; only the button that
            // caused this message is reported, not others held down at the time.
            const short button = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK   ? 1
                                 : msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ? 2
                                                                                    : 4;
            FireMouseDown(button, wp, lp);
            return false;
        }
        default:
            return false;
    }
}

}  // namespace win::ax
