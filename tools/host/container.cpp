#include "container.h"

#include <olectl.h>

#include <utility>
#include <vector>

namespace host {

using win::ComPtr;

namespace {

constexpr wchar_t kContainerName[] = L"Ombrix sample host";

bool SameSize(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

}  // namespace

void ContainerListener::OnControlSizeRequest(ControlContainer& container, const RECT& wanted) {
    container.SetRect(wanted);
}

ControlContainer::ControlContainer(ContainerListener& listener, AmbientProperties ambient)
    : listener_(listener), ambient_(std::move(ambient)) {}

ControlContainer::~ControlContainer() {
    Close();
}

HWND ControlContainer::FrameWindow() {
    return ::GetAncestor(window_, GA_ROOT);
}

HRESULT ControlContainer::Create(std::wstring_view progIdOrClsid, HWND window, const RECT& rect) {
    const std::wstring name(progIdOrClsid);
    CLSID clsid;
    HRESULT hr =
        name.starts_with(L'{') ? ::CLSIDFromString(name.c_str(), &clsid) : ::CLSIDFromProgID(name.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> control;
    hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.PutVoid());
    if (FAILED(hr)) return hr;
    return Embed(control.Get(), window, rect);
}

HRESULT ControlContainer::Embed(IUnknown* control, HWND window, const RECT& rect) {
    if (!control || !window) return E_POINTER;
    if (control_) return E_UNEXPECTED;
    window_ = window;
    control_ = ComPtr<IUnknown>(control);
    oleObject_ = control_.As<IOleObject>(IID_IOleObject);
    if (!oleObject_) {
        Close();
        return E_NOINTERFACE;
    }
    site_ = MakeComObject<ControlSite>(static_cast<SiteOwner&>(*this));
    frame_ = MakeComObject<InPlaceFrame>(static_cast<FrameOwner&>(*this));
    position_ = clip_ = rect;

    // The order of a careful container: some controls want their site before InitNew.
    DWORD misc = 0;
    oleObject_->GetMiscStatus(DVASPECT_CONTENT, &misc);
    IOleClientSite* site = static_cast<IOleClientSite*>(site_.Get());
    if (misc & OLEMISC_SETCLIENTSITEFIRST) oleObject_->SetClientSite(site);
    HRESULT hr = S_OK;
    if (auto persist = control_.As<IPersistStreamInit>(IID_IPersistStreamInit)) hr = persist->InitNew();
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) oleObject_->SetClientSite(site);
    oleObject_->SetHostNames(kContainerName, nullptr);
    ConnectEvents();

    SIZEL extent = PixelsToHimetric(SIZE{rect.right - rect.left, rect.bottom - rect.top});
    oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
    RECT where = rect;
    hr = oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window_, &where);
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    // The control may have been closed by a handler of an event it fired while activating.
    if (!control_) return E_ABORT;
    inPlace_ = control_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    dispatch_ = control_.As<IDispatch>(IID_IDispatch);
    return S_OK;
}

void ControlContainer::ConnectEvents() {
    auto events = std::make_shared<EventInterface>();
    eventsResult_ = events->Load(control_.Get());
    if (FAILED(eventsResult_)) return;
    auto points = control_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!points) {
        eventsResult_ = E_NOINTERFACE;
        return;
    }
    ComPtr<IConnectionPoint> point;
    eventsResult_ = points->FindConnectionPoint(events->Iid(), point.Put());
    if (FAILED(eventsResult_)) return;
    auto sink = MakeComObject<EventSink>(events, static_cast<EventListener&>(listener_));
    DWORD cookie = 0;
    eventsResult_ = point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie);
    if (FAILED(eventsResult_)) return;
    events_ = std::move(events);
    sink_ = std::move(sink);
    connection_ = std::move(point);
    cookie_ = cookie;
}

void ControlContainer::SetRect(const RECT& position, const RECT* clip) {
    const bool resized = !SameSize(position, position_);
    position_ = position;
    clip_ = clip ? *clip : position;
    if (resized && oleObject_) {
        SIZEL extent = PixelsToHimetric(SIZE{position.right - position.left, position.bottom - position.top});
        oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
    }
    if (inPlace_) inPlace_->SetObjectRects(&position_, &clip_);
}

HWND ControlContainer::ControlWindow() const {
    HWND hwnd = nullptr;
    if (inPlace_ && FAILED(inPlace_->GetWindow(&hwnd))) hwnd = nullptr;
    return hwnd;
}

void ControlContainer::OnPosRectChange(const RECT& rect) {
    listener_.OnControlSizeRequest(*this, rect);
}

HRESULT ControlContainer::Invoke(std::wstring_view member, WORD flags, std::span<const VARIANT> args, VARIANT* result,
                                 std::wstring* error) {
    // Held here: a handler of an event fired during the call may close the container.
    ComPtr<IDispatch> dispatch = dispatch_;
    if (!dispatch) return E_NOINTERFACE;
    std::wstring name(member);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;

    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT argErr = 0;
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception, &argErr);
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        if (error && exception.bstrDescription) *error = exception.bstrDescription;
        if (exception.scode) hr = exception.scode;
    }
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    return hr;
}

HRESULT ControlContainer::GetProperty(std::wstring_view name, VARIANT* value) {
    return Invoke(name, DISPATCH_PROPERTYGET, {}, value);
}

HRESULT ControlContainer::PutProperty(std::wstring_view name, const VARIANT& value) {
    return Invoke(name, DISPATCH_PROPERTYPUT, std::span<const VARIANT>(&value, 1), nullptr);
}

HRESULT ControlContainer::ShowProperties() {
    ComPtr<IOleObject> object = oleObject_;
    if (!object) return E_UNEXPECTED;
    RECT where = position_;
    HRESULT hr =
        object->DoVerb(OLEIVERB_PROPERTIES, nullptr, static_cast<IOleClientSite*>(site_.Get()), 0, window_, &where);
    if (hr == S_OK) return hr;
    // A control without the verb may still name its pages.
    auto pages = object.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    if (!pages) return FAILED(hr) ? hr : E_NOINTERFACE;
    CAUUID ids{};
    hr = pages->GetPages(&ids);
    if (FAILED(hr)) return hr;
    IUnknown* objects[] = {control_.Get()};
    hr = ::OleCreatePropertyFrame(FrameWindow(), 20, 20, kContainerName, 1, objects, ids.cElems, ids.pElems,
                                  ambient_.locale, 0, nullptr);
    ::CoTaskMemFree(ids.pElems);
    return hr;
}

bool ControlContainer::TranslateAccelerator(MSG& msg) {
    IOleInPlaceActiveObject* active = frame_ ? frame_->ActiveObject() : nullptr;
    return active && ComPtr<IOleInPlaceActiveObject>(active)->TranslateAccelerator(&msg) == S_OK;
}

ULONG ControlContainer::Close() {
    // Everything is taken out first, so that a handler that closes again finds nothing to do.
    ComPtr<IUnknown> control = std::exchange(control_, nullptr);
    ComPtr<IOleObject> object = std::exchange(oleObject_, nullptr);
    ComPtr<IOleInPlaceObject> inPlace = std::exchange(inPlace_, nullptr);
    ComPtr<IDispatch> dispatch = std::exchange(dispatch_, nullptr);
    ComPtr<EventSink> sink = std::exchange(sink_, nullptr);
    ComPtr<IConnectionPoint> connection = std::exchange(connection_, nullptr);
    ComPtr<ControlSite> site = std::exchange(site_, nullptr);
    ComPtr<InPlaceFrame> frame = std::exchange(frame_, nullptr);
    const DWORD cookie = std::exchange(cookie_, 0);
    events_.reset();
    if (!control) return 0;

    if (sink) sink->Detach();
    if (connection) connection->Unadvise(cookie);
    if (inPlace) inPlace->InPlaceDeactivate();
    if (object) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    if (site) site->Detach();
    if (frame) frame->Detach();
    inPlaceActive_ = false;

    connection.Reset();
    sink.Reset();
    inPlace.Reset();
    dispatch.Reset();
    object.Reset();
    return control.Detach()->Release();
}

}  // namespace host
