// The in-place frame (and, being the only window of the document, its UI window too): it keeps
// the control's active object for keyboard handling and offers no tool space and no menus.
#pragma once

#include <windows.h>
#include <oleidl.h>

#include <string>

#include "com_object.h"

namespace host {

class FrameOwner {
  public:
    virtual HWND FrameWindow() = 0;
    virtual void OnStatusText(std::wstring_view text) = 0;
    // The control runs (false) or ends (true) a modal dialog of its own.
    virtual void OnEnableModeless(bool enable) = 0;

  protected:
    ~FrameOwner() = default;
};

class InPlaceFrame final : public ComObject<IOleInPlaceFrame> {
  public:
    explicit InPlaceFrame(FrameOwner& owner) : owner_(&owner) {}
    void Detach() noexcept;
    // The control's in-place active object while it is UI active, for keystrokes.
    IOleInPlaceActiveObject* ActiveObject() const noexcept { return active_.Get(); }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
    // IOleInPlaceUIWindow
    STDMETHODIMP GetBorder(RECT* border) override;
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override;
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override;
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
    // IOleInPlaceFrame
    STDMETHODIMP InsertMenus(HMENU shared, OLEMENUGROUPWIDTHS* widths) override;
    STDMETHODIMP SetMenu(HMENU shared, HOLEMENU ole, HWND activeObject) override;
    STDMETHODIMP RemoveMenus(HMENU shared) override;
    STDMETHODIMP SetStatusText(LPCOLESTR text) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;
    STDMETHODIMP TranslateAccelerator(MSG* msg, WORD id) override;

  private:
    void* QueryExtra(REFIID iid) override;

    FrameOwner* owner_;
    win::ComPtr<IOleInPlaceActiveObject> active_;
};

}  // namespace host
