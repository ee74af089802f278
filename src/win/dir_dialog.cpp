#include "win/dir_dialog.h"

#include <shlobj.h>

#include <memory>

namespace win {

namespace {

// The shell's item lists are freed with the task allocator.
struct ItemListFree {
    void operator()(ITEMIDLIST* list) const noexcept { ::CoTaskMemFree(list); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, ItemListFree>;

std::wstring CurrentDirectory() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, folder);
    return n > 0 && n < MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

std::wstring PathOf(LPCITEMIDLIST item) {
    wchar_t path[MAX_PATH] = {};
    if (!item || !::SHGetPathFromIDListW(item, path)) return {};
    return path;
}

}  // namespace

std::wstring TrimmedSelection(std::wstring path) {
    while (!path.empty() && path.back() == L' ')
        path.pop_back();
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool OffersFolder(const std::wstring& path) noexcept {
    return path.size() > 3;
}

UINT BrowseFlags(bool statusText) noexcept {
    return BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | (statusText ? BIF_STATUSTEXT : 0u);
}

CDirDialog::CDirDialog() : initialSelection(CurrentDirectory()), prompt(kDefaultPrompt), path_(initialSelection) {}

bool CDirDialog::SelectionAccepted(const std::wstring& path, std::wstring& status) {
    if (statusText) status = path;
    return true;
}

bool CDirDialog::DoBrowse(HWND owner) {
    initialSelection = TrimmedSelection(std::move(initialSelection));
    ItemList root;
    if (!rootFolder.empty()) {
        ITEMIDLIST* parsed = nullptr;
        if (FAILED(::SHParseDisplayName(rootFolder.c_str(), nullptr, &parsed, 0, nullptr)) || !parsed) return false;
        root.reset(parsed);
    }
    const std::wstring& title = prompt.empty() ? caption : prompt;
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = root.get();
    info.lpszTitle = title.c_str();
    info.ulFlags = BrowseFlags(statusText);
    info.lpfn = &Callback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    ItemList chosen(::SHBrowseForFolderW(&info));
    if (!chosen) return false;
    std::wstring path = PathOf(chosen.get());
    if (path.empty()) return false;
    path_ = std::move(path);
    return true;
}

int CALLBACK CDirDialog::Callback(HWND browser, UINT msg, LPARAM lp, LPARAM data) {
    auto* self = reinterpret_cast<CDirDialog*>(data);
    try {
        switch (msg) {
            case BFFM_INITIALIZED:
                if (!self->initialSelection.empty()) {
                    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE,
                                   reinterpret_cast<LPARAM>(self->initialSelection.c_str()));
                    // A shell that is already on the item reports no change: OK follows it here.
                    self->OnSelection(browser, self->initialSelection);
                }
                if (!self->caption.empty()) ::SetWindowTextW(browser, self->caption.c_str());
                break;
            case BFFM_SELCHANGED:
                self->OnSelection(browser, PathOf(reinterpret_cast<LPCITEMIDLIST>(lp)));
                break;
            default:
                break;
        }
    } catch (...) {
        // The browser goes on; only this selection's check is lost.
    }
    return 0;
}

void CDirDialog::OnSelection(HWND browser, const std::wstring& path) {
    bool ok = false;
    if (OffersFolder(path)) {
        std::wstring status;
        ok = SelectionAccepted(path, status);
        if (statusText) ::SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
    }
    ::SendMessageW(browser, BFFM_ENABLEOK, 0, ok ? TRUE : FALSE);
}

}  // namespace win
