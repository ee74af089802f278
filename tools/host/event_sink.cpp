#include "event_sink.h"

#include <ocidl.h>

#include <algorithm>

#include "value_text.h"

namespace host {

namespace {

using win::ComPtr;

// The coclass's [default, source] interface.
HRESULT DefaultSource(ITypeInfo* coclass, ComPtr<ITypeInfo>& out) {
    TYPEATTR* attr = nullptr;
    HRESULT hr = coclass->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    const WORD count = attr->cImplTypes;
    coclass->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        if (FAILED(coclass->GetImplTypeFlags(i, &flags))) continue;
        if ((flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
            continue;
        HREFTYPE ref = 0;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &ref))) continue;
        return coclass->GetRefTypeInfo(ref, out.Put());
    }
    return E_NOINTERFACE;
}

}  // namespace

HRESULT EventInterface::Load(IUnknown* control) {
    if (!control) return E_POINTER;
    auto info = ComPtr<IUnknown>(control).As<IProvideClassInfo>(IID_IProvideClassInfo);
    if (!info) return E_NOINTERFACE;
    ComPtr<ITypeInfo> coclass;
    HRESULT hr = info->GetClassInfo(coclass.Put());
    if (FAILED(hr)) return hr;
    // The control names its source interface; its type information comes from the same library.
    ComPtr<ITypeInfo> source;
    if (auto info2 = info.As<IProvideClassInfo2>(IID_IProvideClassInfo2)) {
        IID iid;
        ComPtr<ITypeLib> library;
        UINT index = 0;
        if (SUCCEEDED(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &iid)) &&
            SUCCEEDED(coclass->GetContainingTypeLib(library.Put(), &index)))
            library->GetTypeInfoOfGuid(iid, source.Put());
    }
    if (!source) {
        hr = DefaultSource(coclass.Get(), source);
        if (FAILED(hr)) return hr;
    }
    return Load(source.Get());
}

HRESULT EventInterface::Load(ITypeInfo* source) {
    if (!source) return E_POINTER;
    TYPEATTR* attr = nullptr;
    HRESULT hr = source->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    const IID iid = attr->guid;
    const WORD funcs = attr->cFuncs;
    const bool dispatch = attr->typekind == TKIND_DISPATCH;
    source->ReleaseTypeAttr(attr);
    if (!dispatch) return E_NOINTERFACE;

    std::vector<EventDescription> events;
    for (WORD i = 0; i < funcs; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(source->GetFuncDesc(i, &fd))) continue;
        // The first name is the event's, the rest its parameters'.
        std::vector<BSTR> names(static_cast<size_t>(fd->cParams) + 1, nullptr);
        UINT got = 0;
        source->GetNames(fd->memid, names.data(), static_cast<UINT>(names.size()), &got);
        EventDescription e{fd->memid, {}, {}};
        for (UINT n = 0; n < got; ++n) {
            win::Bstr name = win::Bstr::Attach(names[n]);
            if (n == 0)
                e.name = name.View();
            else
                e.parameters.emplace_back(name.View());
        }
        while (e.parameters.size() < static_cast<size_t>(fd->cParams))
            e.parameters.push_back(L"arg" + std::to_wstring(e.parameters.size() + 1));
        source->ReleaseFuncDesc(fd);
        events.push_back(std::move(e));
    }
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    iid_ = iid;
    events_ = std::move(events);
    return S_OK;
}

const EventDescription* EventInterface::Find(DISPID id) const noexcept {
    auto it = std::lower_bound(events_.begin(), events_.end(), id, [](const auto& e, DISPID v) { return e.id < v; });
    return it != events_.end() && it->id == id ? &*it : nullptr;
}

std::wstring EventCall::Text() const {
    std::wstring text = description ? description->name : L"event " + std::to_wstring(id);
    text.push_back(L'(');
    for (size_t i = 0; i < ArgCount(); ++i) {
        if (i) text.append(L", ");
        if (description && i < description->parameters.size()) text.append(description->parameters[i]).append(L"=");
        text.append(ValueText(Arg(i)));
    }
    text.push_back(L')');
    return text;
}

void* EventSink::QueryExtra(REFIID iid) {
    return iid == events_->Iid() ? static_cast<IDispatch*>(this) : nullptr;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
    if (result) ::VariantInit(result);
    EventListener* listener = listener_;
    if (!listener) return S_OK;
    // The listener may release the container, and with it this sink's last outside reference.
    ComPtr<IDispatch> self(this);
    DISPPARAMS none{};
    return win::ComBoundary([&] {
        listener->OnControlEvent(EventCall{id, events_->Find(id), params ? *params : none});
        return S_OK;
    });
}

}  // namespace host
