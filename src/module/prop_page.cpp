#include "module/prop_page.h"

#include <cwchar>

#include "resource.h"
#include "win/module.h"
#include "win/window.h"

namespace ombrix {

namespace {

// The page has no controls to look after yet: the dialog manager does all there is.
INT_PTR CALLBACK PageDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

HWND CreatePageDialog(HWND parent) {
    return ::CreateDialogParamW(win::ThisModule(), MAKEINTRESOURCEW(IDD_PROPPAGE_OMBRIX), parent, &PageDialogProc, 0);
}

// The page's size in pixels, which depends on the dialog font: measured on a hidden copy of the
// dialog that has a message-only window for parent.
SIZE PageSize() {
    win::Unique<win::HandleTraits<HWND, ::DestroyWindow>> probe(CreatePageDialog(HWND_MESSAGE));
    RECT rect{};
    if (!probe || !::GetWindowRect(probe.Get(), &rect)) return SIZE{};
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

LPOLESTR CoTaskString(const wchar_t* text, size_t length) {
    auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
    if (copy) {
        std::wmemcpy(copy, text, length);
        copy[length] = L'\0';
    }
    return copy;
}

}  // namespace

COmbrixPropPage::COmbrixPropPage() noexcept {
    win::module::ObjectCreated();
}

COmbrixPropPage::~COmbrixPropPage() {
    win::module::ObjectDestroyed();
}

STDMETHODIMP COmbrixPropPage::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPropertyPage) {
        *out = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COmbrixPropPage::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

STDMETHODIMP_(ULONG) COmbrixPropPage::Release() {
    LONG refs = ::InterlockedDecrement(&refs_);
    if (refs == 0) delete this;  // the class factory released its unique_ptr to the COM references
    return static_cast<ULONG>(refs);
}

STDMETHODIMP COmbrixPropPage::SetPageSite(IPropertyPageSite* site) {
    site_ = win::ComPtr<IPropertyPageSite>(site);
    return S_OK;
}

STDMETHODIMP COmbrixPropPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (!rect) return E_POINTER;
    if (dialog_) return E_UNEXPECTED;
    dialog_.Reset(CreatePageDialog(parent));
    if (!dialog_) return HRESULT_FROM_WIN32(::GetLastError());
    return Move(rect);
}

STDMETHODIMP COmbrixPropPage::Deactivate() {
    dialog_.Reset();
    return S_OK;
}

STDMETHODIMP COmbrixPropPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    const wchar_t* title = nullptr;
    int length = ::LoadStringW(win::ThisModule(), IDS_OMBRIX_PPG_CAPTION, reinterpret_cast<LPWSTR>(&title), 0);
    *info = PROPPAGEINFO{sizeof(PROPPAGEINFO)};
    info->pszTitle = CoTaskString(title ? title : L"", length > 0 ? static_cast<size_t>(length) : 0);
    if (!info->pszTitle) return E_OUTOFMEMORY;
    info->size = PageSize();
    return S_OK;
}

STDMETHODIMP COmbrixPropPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count && !objects) return E_POINTER;
    return win::ComBoundary([&] {
        std::vector<win::ComPtr<IUnknown>> taken;
        taken.reserve(count);
        for (ULONG i = 0; i < count; ++i)
            taken.emplace_back(objects[i]);
        objects_ = std::move(taken);
        return S_OK;
    });
}

STDMETHODIMP COmbrixPropPage::Show(UINT cmdShow) {
    if (!dialog_) return E_UNEXPECTED;
    ::ShowWindow(dialog_.Get(), static_cast<int>(cmdShow));
    return S_OK;
}

STDMETHODIMP COmbrixPropPage::Move(LPCRECT rect) {
    if (!rect) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    ::MoveWindow(dialog_.Get(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP COmbrixPropPage::IsPageDirty() {
    return S_FALSE;
}

STDMETHODIMP COmbrixPropPage::Apply() {
    return S_OK;
}

STDMETHODIMP COmbrixPropPage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP COmbrixPropPage::TranslateAccelerator(MSG* msg) {
    if (!msg) return E_POINTER;
    return dialog_ && ::IsDialogMessageW(dialog_.Get(), msg) ? S_OK : S_FALSE;
}

}  // namespace ombrix
