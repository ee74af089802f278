// The control's site in the container: client site, in-place site, control site, and the
// ambient properties that the control reads through the site's IDispatch.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>

#include "com_object.h"

namespace host {

// What the container tells the control about its surroundings.
struct AmbientProperties {
    bool userMode = true;
    COLORREF backColor = ::GetSysColor(COLOR_WINDOW);
    COLORREF foreColor = ::GetSysColor(COLOR_WINDOWTEXT);
    LCID locale = ::GetUserDefaultLCID();
    LOGFONTW font{};  // an empty face name means the system's message font
    std::wstring displayName = L"Control1";
};

// What the site asks of the container that owns it. Calls stop when the site is detached.
class SiteOwner {
  public:
    virtual HWND SiteWindow() = 0;   // the window the control lives in
    virtual HWND FrameWindow() = 0;  // the container's top-level window
    virtual IOleInPlaceFrame* Frame() = 0;
    virtual RECT PositionRect() = 0;  // in the site window's client coordinates
    virtual RECT ClipRect() = 0;
    virtual const AmbientProperties& Ambient() = 0;
    // The control asks for a new position (it wants another size).
    virtual void OnPosRectChange(const RECT& rect) = 0;
    virtual void OnInPlaceActive(bool active) = 0;
    virtual void OnUIActive(bool active) = 0;

  protected:
    ~SiteOwner() = default;
};

class ControlSite final : public ComObject<IOleClientSite, IOleInPlaceSiteEx, IOleControlSite, IDispatch> {
  public:
    explicit ControlSite(SiteOwner& owner) : owner_(&owner) {}
    // After this the site answers the control without reaching its former owner.
    void Detach() noexcept { owner_ = nullptr; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** out) override;
    STDMETHODIMP GetContainer(IOleContainer** out) override;
    STDMETHODIMP ShowObject() override;
    STDMETHODIMP OnShowWindow(BOOL show) override;
    STDMETHODIMP RequestNewObjectLayout() override;

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override;
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, RECT* pos, RECT* clip,
                                  OLEINPLACEFRAMEINFO* info) override;
    STDMETHODIMP Scroll(SIZE extent) override;
    STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override;
    STDMETHODIMP DeactivateAndUndo() override;
    STDMETHODIMP OnPosRectChange(const RECT* pos) override;

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL noRedraw) override;
    STDMETHODIMP RequestUIActivate() override;

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override;
    STDMETHODIMP LockInPlaceActive(BOOL lock) override;
    STDMETHODIMP GetExtendedControl(IDispatch** out) override;
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
    STDMETHODIMP TranslateAccelerator(MSG* msg, DWORD modifiers) override;
    STDMETHODIMP OnFocus(BOOL gotFocus) override;
    STDMETHODIMP ShowPropertyFrame() override;

    // IDispatch: the ambient properties, read by dispatch id.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override;

  private:
    void* QueryExtra(REFIID iid) override;
    HRESULT Ambient(DISPID id, VARIANT* out);
    // Tells the owner, if there still is one; nothing it throws leaves the site.
    template <typename Fn>
    HRESULT Notify(Fn&& fn) noexcept {
        SiteOwner* owner = owner_;
        return win::ComBoundary([&] {
            if (owner) fn(*owner);
            return S_OK;
        });
    }

    SiteOwner* owner_;
};

// HIMETRIC (0.01 mm) and pixels of the screen, both ways.
SIZEL PixelsToHimetric(SIZE pixels);
SIZE HimetricToPixels(SIZEL himetric);

}  // namespace host
