// COmbrixPropPage: the control's property page, a frame's tab over dialog 200. It edits nothing
// yet; a property frame shows it as the page "General".
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <vector>

#include "win/com.h"
#include "win/handle.h"

namespace ombrix {

class COmbrixPropPage final : public IPropertyPage {
  public:
    // The class factory makes the page with one reference; its last Release deletes it.
    COmbrixPropPage() noexcept;
    ~COmbrixPropPage();
    COmbrixPropPage(const COmbrixPropPage&) = delete;
    COmbrixPropPage& operator=(const COmbrixPropPage&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPropertyPage
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT cmdShow) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR helpDir) override;
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;

  private:
    using DialogWindow = win::Unique<win::HandleTraits<HWND, ::DestroyWindow>>;

    LONG refs_ = 1;
    win::ComPtr<IPropertyPageSite> site_;
    std::vector<win::ComPtr<IUnknown>> objects_;  // the controls the frame shows the page for
    DialogWindow dialog_;                         // while active
};

}  // namespace ombrix
