#include "self_test.h"

#include <windows.h>

#include "host_window.h"
#include "message_loop.h"
#include "value_text.h"
#include "win/com.h"

namespace host {

namespace {

// Long enough for the messages the control posts itself at start-up to run.
constexpr DWORD kSettleMs = 1500;
constexpr DWORD kEventTimeoutMs = 5000;

class Checks {
  public:
    bool Check(bool ok, const std::wstring& what) {
        PrintLine((ok ? L"ok    " : L"FAIL  ") + what);
        if (!ok) ++failed_;
        return ok;
    }
    int Failed() const noexcept { return failed_; }

  private:
    int failed_ = 0;
};

std::wstring SizeText(LONG w, LONG h) {
    return std::to_wstring(w) + L" x " + std::to_wstring(h);
}

bool HasSize(HWND hwnd, const RECT& want, std::wstring& got) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    got = SizeText(r.right - r.left, r.bottom - r.top);
    return r.right - r.left == want.right - want.left && r.bottom - r.top == want.bottom - want.top;
}

}  // namespace

void PrintLine(std::wstring_view line) {
    std::wstring text(line);
    text.push_back(L'\n');
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) {
        ::OutputDebugStringW(text.c_str());
        return;
    }
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

int RunSelfTest(HostWindow& window, const std::wstring& progId, const std::wstring& method) {
    Checks checks;
    ControlContainer& container = window.Container();

    const HRESULT created = window.Embed(progId);
    if (!checks.Check(SUCCEEDED(created), L"create " + progId + L": " + ResultName(created))) return 1;
    PumpMessages(window, kSettleMs);

    HWND control = container.ControlWindow();
    const bool child = control && ::IsWindow(control) && ::IsChild(window.Hwnd(), control);
    checks.Check(container.IsInPlaceActive() && child && ::IsWindowVisible(control),
                 L"in-place active, with a visible window inside the host's");
    if (child) {
        std::wstring got;
        const RECT area = container.Rect();
        bool sized = HasSize(control, area, got);
        checks.Check(sized, L"the control's window has its area's size: " + got);

        // A container that clips still gives the window the whole position.
        const RECT bigger{area.left, area.top, area.left + 400, area.top + 300};
        const RECT clip{area.left, area.top, area.left + 200, area.top + 150};
        container.SetRect(bigger, &clip);
        PumpMessages(window, 200);
        sized = HasSize(control, bigger, got);
        checks.Check(sized, L"moved to 400 x 300 with a smaller clip: " + got);
        container.SetRect(area);
        PumpMessages(window, 200);
        sized = HasSize(control, area, got);
        checks.Check(sized, L"moved back: " + got);

        // The control asks its site for another size; the host's area, and window, follow.
        const RECT wanted{area.left, area.top, area.left + 480, area.top + 360};
        win::ComPtr<IOleClientSite> site;
        if (auto object = win::ComPtr<IUnknown>(container.Control()).As<IOleObject>(IID_IOleObject))
            object->GetClientSite(site.Put());
        auto inPlaceSite = site.As<IOleInPlaceSite>(IID_IOleInPlaceSite);
        if (checks.Check(static_cast<bool>(inPlaceSite), L"the control's site is an in-place site")) {
            inPlaceSite->OnPosRectChange(&wanted);
            PumpMessages(window, 200);
            RECT client{};
            ::GetClientRect(window.Hwnd(), &client);
            sized = HasSize(control, wanted, got) && client.right > wanted.right && client.bottom > wanted.bottom;
            checks.Check(sized, L"a size request of 480 x 360 is followed: " + got);
            inPlaceSite->OnPosRectChange(&area);
            PumpMessages(window, 200);
            sized = HasSize(control, area, got);
            checks.Check(sized, L"and one back to its first size: " + got);
        }
    }

    win::Variant result;
    std::wstring error;
    const HRESULT called = container.Invoke(method, DISPATCH_METHOD, {}, result.Get(), &error);
    checks.Check(SUCCEEDED(called),
                 method + L"() -> " + (SUCCEEDED(called) ? ValueText(*result.Get()) : ResultName(called) + error));

    if (child) {
        // The stock MouseDown event, through the sink built from the control's type information.
        std::wstring heard;
        window.SetEventObserver([&](const EventCall& call) {
            if (call.Name() == L"MouseDown") heard = call.Text();
        });
        ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
        ::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(10, 12));
        PumpMessages(window, kEventTimeoutMs, [&] { return !heard.empty(); });
        window.SetEventObserver({});
        checks.Check(!heard.empty(), L"a button press fires " + (heard.empty() ? std::wstring(L"MouseDown") : heard));
    }

    const ULONG left = container.Close();
    checks.Check(left == 0, L"closed; the last Release returned " + std::to_wstring(left));
    checks.Check(!control || !::IsWindow(control), L"the control's window is gone");

    PrintLine(checks.Failed() ? L"self-test FAILED" : L"self-test passed");
    window.Destroy();
    return checks.Failed() ? 1 : 0;
}

}  // namespace host
