// A window object: the window procedure finds the object through the window's user data and
// hands it every message. Derived classes override HandleMessage.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace win {

class Window {
  public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Hwnd() const noexcept { return hwnd_; }
    bool IsWindow() const noexcept { return hwnd_ && ::IsWindow(hwnd_); }
    void Destroy() noexcept;

    // Registers `className` once per process (with this class's procedure) and creates the window.
    HWND Create(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int w, int h,
                HWND parent, HMENU idOrMenu, HBRUSH background = nullptr, UINT classStyle = 0);

    // Takes over a window made elsewhere (a dialog's control, or a system class) by subclassing it.
    bool Subclass(HWND hwnd);

  protected:
    // Returns true with `result` set when the message was handled; otherwise the default runs.
    virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
    // After WM_NCDESTROY; the handle is already cleared.
    virtual void OnFinalMessage() {}
    // A window owned by a reference-counted object returns a new reference to it here, which is
    // held while one message is handled: a handler may then drop the object's last outside one.
    virtual IUnknown* KeepAlive() noexcept { return nullptr; }

  private:
    static LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);

    HWND hwnd_ = nullptr;
    WNDPROC previous_ = nullptr;  // set when subclassed
};

// The module that holds our code (the .ocx, or an .exe for the tools), for resources and classes.
HINSTANCE ThisModule() noexcept;

// Unregisters every window class that Window::Create registered, before the module is unloaded:
// a class left registered would point at code that is gone. Classes with windows still open stay.
void UnregisterWindowClasses() noexcept;

}  // namespace win
