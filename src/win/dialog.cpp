#include "win/dialog.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "win/window.h"

namespace win {

namespace {

constexpr wchar_t kObjectProp[] = L"OmbrixDialogObject";

// The heads of the two template layouts, as far as the extended style.
struct DialogTemplateHead {
    DWORD style;
    DWORD exStyle;
};
struct DialogTemplateExHead {
    WORD version;
    WORD signature;  // 0xFFFF marks the extended layout
    DWORD helpId;
    DWORD exStyle;
    DWORD style;
};
static_assert(sizeof(DialogTemplateHead) == 8 && offsetof(DialogTemplateHead, exStyle) == 4);
static_assert(sizeof(DialogTemplateExHead) == 16 && offsetof(DialogTemplateExHead, exStyle) == 8);

void AddExStyle(std::vector<std::byte>& tpl, DWORD add) {
    DialogTemplateExHead ex{};
    if (tpl.size() >= sizeof(ex)) std::memcpy(&ex, tpl.data(), sizeof(ex));
    if (tpl.size() >= sizeof(ex) && ex.version == 1 && ex.signature == 0xFFFF) {
        ex.exStyle |= add;
        std::memcpy(tpl.data(), &ex, sizeof(ex));
    } else if (tpl.size() >= sizeof(DialogTemplateHead)) {
        DialogTemplateHead head{};
        std::memcpy(&head, tpl.data(), sizeof(head));
        head.exStyle |= add;
        std::memcpy(tpl.data(), &head, sizeof(head));
    }
}

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
    ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// Messages whose result a dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT msg) {
    switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace {

// The class of dialog boxes, message boxes among them.
constexpr wchar_t kDialogClass[] = L"#32770";

struct OwnedDialogs {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwnedDialog(HWND window, LPARAM lp) {
    auto& search = *reinterpret_cast<OwnedDialogs*>(lp);
    wchar_t name[std::size(kDialogClass) + 1] = {};
    if (::GetClassNameW(window, name, static_cast<int>(std::size(name))) == 0 || std::wcscmp(name, kDialogClass) != 0)
        return TRUE;
    for (HWND o = ::GetWindow(window, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER)) {
        if (o == search.owner) {
            search.found.push_back(window);
            break;
        }
    }
    return TRUE;
}

}  // namespace

void EndOwnedDialogs(HWND owner) noexcept {
    if (!owner || !::IsWindow(owner)) return;
    try {
        OwnedDialogs search{owner, {}};
        ::EnumThreadWindows(::GetCurrentThreadId(), &CollectOwnedDialog, reinterpret_cast<LPARAM>(&search));
        for (HWND window : search.found)
            ::EndDialog(window, IDCANCEL);
    } catch (...) {
        // Out of memory: the boxes stay for the user to close.
    }
}

Dialog::~Dialog() {
    if (IsWindow()) ::DestroyWindow(hwnd_);
}

bool Dialog::LoadTemplate(std::vector<std::byte>& out) const {
    HINSTANCE module = ThisModule();
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(templateId_), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (!info) return false;
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = ::SizeofResource(module, info);
    if (!data || size < sizeof(DialogTemplateHead)) return false;
    out.resize(size);
    std::memcpy(out.data(), data, size);
    if (look_.rightToLeft) AddExStyle(out, kRightToLeftStyles);
    return true;
}

INT_PTR Dialog::DoModal(HWND owner) {
    if (hwnd_) return -1;
    std::vector<std::byte> tpl;
    if (!LoadTemplate(tpl)) return -1;
    modal_ = true;
    return ::DialogBoxIndirectParamW(ThisModule(), reinterpret_cast<const DLGTEMPLATE*>(tpl.data()), owner,
                                     &Dialog::StaticProc, reinterpret_cast<LPARAM>(this));
}

bool Dialog::Create(HWND owner) {
    if (hwnd_) return false;
    std::vector<std::byte> tpl;
    if (!LoadTemplate(tpl)) return false;
    modal_ = false;
    return ::CreateDialogIndirectParamW(ThisModule(), reinterpret_cast<const DLGTEMPLATE*>(tpl.data()), owner,
                                        &Dialog::StaticProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

void Dialog::End(INT_PTR result) noexcept {
    if (!IsWindow()) return;
    if (modal_)
        ::EndDialog(hwnd_, result);
    else
        ::DestroyWindow(hwnd_);
}

void Dialog::Destroy() noexcept {
    if (!IsWindow()) return;
    const HWND hwnd = hwnd_;
    const bool modal = modal_;
    if (modal) ::EndDialog(hwnd, IDCANCEL);  // gives the owner its input back
    ::DestroyWindow(hwnd);
    // The loop waits for a message before it sees its window gone.
    if (modal) ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

void Dialog::ApplyLook() {
    if (look_.font) ::EnumChildWindows(hwnd_, &SetFontOfChild, reinterpret_cast<LPARAM>(look_.font));
    if (!look_.text) return;
    for (const DialogText& t : texts_) {
        std::wstring text = look_.text(t.key);
        if (t.id == kCaption)
            ::SetWindowTextW(hwnd_, text.c_str());
        else
            ::SetDlgItemTextW(hwnd_, t.id, text.c_str());
    }
}

bool Dialog::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

INT_PTR Dialog::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    // A handler may end in the object's deletion (a modal loop it ran let the owner go): after it,
    // only this copy of the handle is used.
    const HWND hwnd = hwnd_;
    LRESULT result = 0;
    bool handled = false;
    try {
        if (msg == WM_INITDIALOG) {
            BindControls();
            ApplyLook();
            result = OnInitDialog() ? TRUE : FALSE;
            handled = true;
        } else {
            handled = HandleMessage(msg, wp, lp, result);
            if (!handled && msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED &&
                (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
                End(LOWORD(wp));
                handled = true;
            }
        }
    } catch (...) {
        // No exception leaves a dialog procedure; the message gets the default handling.
        handled = false;
    }
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(hwnd_, kObjectProp);
        hwnd_ = nullptr;
        modal_ = false;
        OnFinalMessage();
        return FALSE;
    }
    if (!handled) return FALSE;
    if (ReturnsResultDirectly(msg)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK Dialog::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<Dialog*>(::GetPropW(hwnd, kObjectProp));
    if (!self && msg == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lp);
        if (self) {
            self->hwnd_ = hwnd;
            ::SetPropW(hwnd, kObjectProp, self);
        }
    }
    return self ? self->Dispatch(msg, wp, lp) : FALSE;
}

}  // namespace win
