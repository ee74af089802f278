#include "win/window.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace win {

namespace {
constexpr wchar_t kObjectProp[] = L"OmbrixWindowObject";

struct RegisteredClasses {
    std::mutex mutex;
    std::vector<std::wstring> names;
};
RegisteredClasses& Registered() {
    static RegisteredClasses classes;
    return classes;
}
}  // namespace

void UnregisterWindowClasses() noexcept {
    try {
        auto& classes = Registered();
        std::lock_guard lock(classes.mutex);
        std::erase_if(classes.names,
                      [](const std::wstring& name) { return ::UnregisterClassW(name.c_str(), ThisModule()) != 0; });
    } catch (...) {
    }
}

HINSTANCE ThisModule() noexcept {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

Window::~Window() {
    Destroy();
}

void Window::Destroy() noexcept {
    if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

HWND Window::Create(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int w,
                    int h, HWND parent, HMENU idOrMenu, HBRUSH background, UINT classStyle) {
    HINSTANCE module = ThisModule();
    WNDCLASSEXW wc{sizeof(wc)};
    if (!::GetClassInfoExW(module, className, &wc)) {
        wc = WNDCLASSEXW{sizeof(wc)};
        wc.style = classStyle;
        wc.lpfnWndProc = &Window::StaticProc;
        wc.hInstance = module;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        if (!::RegisterClassExW(&wc)) return nullptr;
        auto& classes = Registered();
        std::lock_guard lock(classes.mutex);
        classes.names.emplace_back(className);
    }
    return ::CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, idOrMenu, module, this);
}

bool Window::Subclass(HWND hwnd) {
    if (!hwnd || hwnd_) return false;
    hwnd_ = hwnd;
    ::SetPropW(hwnd, kObjectProp, this);
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::SubclassProc)));
    return previous_ != nullptr;
}

bool Window::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

LRESULT Window::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    return previous_ ? ::CallWindowProcW(previous_, hwnd_, msg, wp, lp) : ::DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT Window::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    IUnknown* owner = KeepAlive();  // released last: nothing of `this` is touched after it
    LRESULT result = 0;
    bool handled = false;
    try {
        handled = HandleMessage(msg, wp, lp, result);
    } catch (...) {
        // No exception leaves a window procedure; the message gets the default handling.
        handled = false;
    }
    if (!handled) result = DefaultProc(msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(hwnd_, kObjectProp);
        if (previous_) ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        hwnd_ = nullptr;
        previous_ = nullptr;
        OnFinalMessage();
    }
    if (owner) owner->Release();
    return result;
}

LRESULT CALLBACK Window::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<Window*>(::GetPropW(hwnd, kObjectProp));
    if (!self && msg == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        if (self) {
            self->hwnd_ = hwnd;
            ::SetPropW(hwnd, kObjectProp, self);
        }
    }
    return self ? self->Dispatch(msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<Window*>(::GetPropW(hwnd, kObjectProp));
    return self ? self->Dispatch(msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace win
