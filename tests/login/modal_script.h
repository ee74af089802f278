// Drives a modal dialog from inside its own loop: a thread timer runs the step on each tick until
// the step says it is done.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace test {

class ModalScript {
  public:
    explicit ModalScript(std::function<bool()> step) {
        Step() = std::move(step);
        id_ = ::SetTimer(nullptr, 0, 50, &Tick);
    }
    ~ModalScript() {
        ::KillTimer(nullptr, id_);
        Step() = nullptr;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

  private:
    static std::function<bool()>& Step() {
        static std::function<bool()> step;
        return step;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        if (Step() && Step()()) {
            Step() = nullptr;
            ::KillTimer(nullptr, id);
        }
    }
    UINT_PTR id_;
};

inline std::wstring TextOf(HWND h) {
    wchar_t text[512] = {};
    ::GetWindowTextW(h, text, 512);
    return text;
}

}  // namespace test
