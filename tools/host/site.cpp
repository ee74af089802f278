#include "site.h"

#include <olectl.h>

#include <cmath>

namespace host {

namespace {

constexpr LONG kHimetricPerInch = 2540;

struct AmbientName {
    DISPID id;
    const wchar_t* name;
};
constexpr AmbientName kAmbientNames[] = {
    {DISPID_AMBIENT_BACKCOLOR, L"BackColor"},
    {DISPID_AMBIENT_DISPLAYNAME, L"DisplayName"},
    {DISPID_AMBIENT_FONT, L"Font"},
    {DISPID_AMBIENT_FORECOLOR, L"ForeColor"},
    {DISPID_AMBIENT_LOCALEID, L"LocaleID"},
    {DISPID_AMBIENT_MESSAGEREFLECT, L"MessageReflect"},
    {DISPID_AMBIENT_USERMODE, L"UserMode"},
    {DISPID_AMBIENT_UIDEAD, L"UIDead"},
    {DISPID_AMBIENT_SHOWGRABHANDLES, L"ShowGrabHandles"},
    {DISPID_AMBIENT_SHOWHATCHING, L"ShowHatching"},
    {DISPID_AMBIENT_DISPLAYASDEFAULT, L"DisplayAsDefault"},
    {DISPID_AMBIENT_SUPPORTSMNEMONICS, L"SupportsMnemonics"},
    {DISPID_AMBIENT_AUTOCLIP, L"AutoClip"},
    {DISPID_AMBIENT_APPEARANCE, L"Appearance"},
};

SIZE ScreenDpi() {
    HDC dc = ::GetDC(nullptr);
    SIZE dpi{::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY)};
    ::ReleaseDC(nullptr, dc);
    return dpi;
}

void SetBool(VARIANT* out, bool value) {
    V_VT(out) = VT_BOOL;
    V_BOOL(out) = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetLong(VARIANT* out, LONG value) {
    V_VT(out) = VT_I4;
    V_I4(out) = value;
}

HRESULT MakeFont(const LOGFONTW& wanted, VARIANT* out) {
    LOGFONTW font = wanted;
    if (!font.lfFaceName[0]) {
        NONCLIENTMETRICSW metrics{sizeof(metrics)};
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        font = metrics.lfMessageFont;
    }
    FONTDESC desc{sizeof(desc)};
    desc.lpstrName = font.lfFaceName;
    // The font's size in points, as a currency value (units of 1/10000).
    const LONG pixels = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight ? font.lfHeight : 11);
    desc.cySize.int64 = static_cast<LONGLONG>(pixels) * 72 * 10000 / ScreenDpi().cy;
    desc.sWeight = static_cast<SHORT>(font.lfWeight ? font.lfWeight : FW_NORMAL);
    desc.sCharset = font.lfCharSet;
    desc.fItalic = font.lfItalic;
    desc.fUnderline = font.lfUnderline;
    desc.fStrikethrough = font.lfStrikeOut;
    IFontDisp* disp = nullptr;
    HRESULT hr = ::OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&disp));
    if (FAILED(hr)) return hr;
    V_VT(out) = VT_DISPATCH;
    V_DISPATCH(out) = disp;
    return S_OK;
}

}  // namespace

SIZEL PixelsToHimetric(SIZE pixels) {
    const SIZE dpi = ScreenDpi();
    return SIZEL{::MulDiv(pixels.cx, kHimetricPerInch, dpi.cx), ::MulDiv(pixels.cy, kHimetricPerInch, dpi.cy)};
}

SIZE HimetricToPixels(SIZEL himetric) {
    const SIZE dpi = ScreenDpi();
    return SIZE{::MulDiv(himetric.cx, dpi.cx, kHimetricPerInch), ::MulDiv(himetric.cy, dpi.cy, kHimetricPerInch)};
}

void* ControlSite::QueryExtra(REFIID iid) {
    if (iid == IID_IOleInPlaceSite) return static_cast<IOleInPlaceSite*>(this);
    if (iid == IID_IOleWindow) return static_cast<IOleWindow*>(this);
    return nullptr;
}

// IOleClientSite ---------------------------------------------------------------------------------

STDMETHODIMP ControlSite::SaveObject() {
    return S_OK;  // nothing is stored: every run starts from InitNew
}

STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD, IMoniker** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::ShowObject() {
    return S_OK;
}

STDMETHODIMP ControlSite::OnShowWindow(BOOL) {
    return S_OK;
}

STDMETHODIMP ControlSite::RequestNewObjectLayout() {
    return E_NOTIMPL;
}

// IOleWindow and IOleInPlaceSite --------------------------------------------------------------

STDMETHODIMP ControlSite::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = owner_ ? owner_->SiteWindow() : nullptr;
    return *out ? S_OK : E_FAIL;
}

STDMETHODIMP ControlSite::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::CanInPlaceActivate() {
    return owner_ ? S_OK : S_FALSE;
}

STDMETHODIMP ControlSite::OnInPlaceActivate() {
    return Notify([](SiteOwner& o) { o.OnInPlaceActive(true); });
}

STDMETHODIMP ControlSite::OnUIActivate() {
    return Notify([](SiteOwner& o) { o.OnUIActive(true); });
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, RECT* pos, RECT* clip,
                                           OLEINPLACEFRAMEINFO* info) {
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = nullptr;
    *doc = nullptr;  // the frame is also the document window
    if (!owner_) return E_UNEXPECTED;
    *frame = owner_->Frame();
    if (*frame) (*frame)->AddRef();
    *pos = owner_->PositionRect();
    *clip = owner_->ClipRect();
    info->fMDIApp = FALSE;
    info->hwndFrame = owner_->FrameWindow();
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::Scroll(SIZE) {
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::OnUIDeactivate(BOOL) {
    return Notify([](SiteOwner& o) { o.OnUIActive(false); });
}

STDMETHODIMP ControlSite::OnInPlaceDeactivate() {
    return Notify([](SiteOwner& o) { o.OnInPlaceActive(false); });
}

STDMETHODIMP ControlSite::DiscardUndoState() {
    return S_OK;  // there is no undo
}

STDMETHODIMP ControlSite::DeactivateAndUndo() {
    return S_OK;
}

STDMETHODIMP ControlSite::OnPosRectChange(const RECT* pos) {
    if (!pos) return E_POINTER;
    return Notify([pos](SiteOwner& o) { o.OnPosRectChange(*pos); });
}

STDMETHODIMP ControlSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD) {
    if (noRedraw) *noRedraw = FALSE;
    return OnInPlaceActivate();
}

STDMETHODIMP ControlSite::OnInPlaceDeactivateEx(BOOL) {
    return OnInPlaceDeactivate();
}

STDMETHODIMP ControlSite::RequestUIActivate() {
    return owner_ ? S_OK : S_FALSE;
}

// IOleControlSite ------------------------------------------------------------------------------

STDMETHODIMP ControlSite::OnControlInfoChanged() {
    return S_OK;  // the host has no mnemonics of the control to refresh
}

STDMETHODIMP ControlSite::LockInPlaceActive(BOOL) {
    return S_OK;
}

STDMETHODIMP ControlSite::GetExtendedControl(IDispatch** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// Container units are the site window's pixels.
STDMETHODIMP ControlSite::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) {
    if (!himetric || !container) return E_POINTER;
    const SIZE dpi = ScreenDpi();
    if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
        container->x = static_cast<float>(himetric->x) * dpi.cx / kHimetricPerInch;
        container->y = static_cast<float>(himetric->y) * dpi.cy / kHimetricPerInch;
        if (flags & XFORMCOORDS_EVENTCOMPAT) {
            container->x = std::round(container->x);
            container->y = std::round(container->y);
        }
        return S_OK;
    }
    if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
        himetric->x = std::lround(container->x * kHimetricPerInch / dpi.cx);
        himetric->y = std::lround(container->y * kHimetricPerInch / dpi.cy);
        return S_OK;
    }
    return E_INVALIDARG;
}

STDMETHODIMP ControlSite::TranslateAccelerator(MSG*, DWORD) {
    return S_FALSE;  // the host has no accelerators of its own
}

STDMETHODIMP ControlSite::OnFocus(BOOL) {
    return S_OK;
}

STDMETHODIMP ControlSite::ShowPropertyFrame() {
    return E_NOTIMPL;  // the control shows its own frame
}

// IDispatch: ambient properties -----------------------------------------------------------------

STDMETHODIMP ControlSite::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (i > 0) {  // ambient properties take no named arguments
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        for (const AmbientName& a : kAmbientNames)
            if (::CompareStringOrdinal(names[i], -1, a.name, -1, TRUE) == CSTR_EQUAL) ids[i] = a.id;
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP ControlSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                 UINT*) {
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (!result) return E_POINTER;
    ::VariantInit(result);
    return win::ComBoundary([&] { return Ambient(id, result); });
}

HRESULT ControlSite::Ambient(DISPID id, VARIANT* out) {
    if (!owner_) return DISP_E_MEMBERNOTFOUND;
    const AmbientProperties& a = owner_->Ambient();
    switch (id) {
        case DISPID_AMBIENT_USERMODE:
            SetBool(out, a.userMode);
            return S_OK;
        case DISPID_AMBIENT_BACKCOLOR:
            SetLong(out, static_cast<LONG>(a.backColor));
            return S_OK;
        case DISPID_AMBIENT_FORECOLOR:
            SetLong(out, static_cast<LONG>(a.foreColor));
            return S_OK;
        case DISPID_AMBIENT_LOCALEID:
            SetLong(out, static_cast<LONG>(a.locale));
            return S_OK;
        case DISPID_AMBIENT_FONT:
            return MakeFont(a.font, out);
        case DISPID_AMBIENT_DISPLAYNAME:
            V_VT(out) = VT_BSTR;
            V_BSTR(out) = win::Bstr(a.displayName).Detach();
            return S_OK;
        case DISPID_AMBIENT_MESSAGEREFLECT:  // the host reflects no notifications back to the control
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_DISPLAYASDEFAULT:
        case DISPID_AMBIENT_SUPPORTSMNEMONICS:
            SetBool(out, false);
            return S_OK;
        case DISPID_AMBIENT_AUTOCLIP:
            SetBool(out, true);
            return S_OK;
        case DISPID_AMBIENT_APPEARANCE:
            SetLong(out, 1);
            return S_OK;  // 3-D
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace host
