#include "frame.h"

namespace host {

void InPlaceFrame::Detach() noexcept {
    owner_ = nullptr;
    active_.Reset();
}

void* InPlaceFrame::QueryExtra(REFIID iid) {
    if (iid == IID_IOleWindow) return static_cast<IOleWindow*>(this);
    if (iid == IID_IOleInPlaceUIWindow) return static_cast<IOleInPlaceUIWindow*>(this);
    return nullptr;
}

STDMETHODIMP InPlaceFrame::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = owner_ ? owner_->FrameWindow() : nullptr;
    return *out ? S_OK : E_FAIL;
}

STDMETHODIMP InPlaceFrame::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP InPlaceFrame::GetBorder(RECT*) {
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP InPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) {
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP InPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS widths) {
    // Only "no tool space at all" can be granted.
    if (!widths) return S_OK;
    const bool none = !widths->left && !widths->top && !widths->right && !widths->bottom;
    return none ? S_OK : INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP InPlaceFrame::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    active_ = owner_ ? win::ComPtr<IOleInPlaceActiveObject>(object) : nullptr;
    return S_OK;
}

STDMETHODIMP InPlaceFrame::InsertMenus(HMENU, OLEMENUGROUPWIDTHS* widths) {
    // The host has no menu bar: every group is empty.
    if (widths)
        for (LONG& w : widths->width)
            w = 0;
    return S_OK;
}

STDMETHODIMP InPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) {
    return S_OK;
}

STDMETHODIMP InPlaceFrame::RemoveMenus(HMENU) {
    return S_OK;
}

STDMETHODIMP InPlaceFrame::SetStatusText(LPCOLESTR text) {
    FrameOwner* owner = owner_;
    return win::ComBoundary([&] {
        if (owner) owner->OnStatusText(text ? std::wstring_view(text) : std::wstring_view());
        return S_OK;
    });
}

STDMETHODIMP InPlaceFrame::EnableModeless(BOOL enable) {
    FrameOwner* owner = owner_;
    return win::ComBoundary([&] {
        if (owner) owner->OnEnableModeless(enable != FALSE);
        return S_OK;
    });
}

STDMETHODIMP InPlaceFrame::TranslateAccelerator(MSG*, WORD) {
    return S_FALSE;
}

}  // namespace host
