// What the end-to-end tests against the development server share: the server on ports the system
// chooses, a control embedded as a page embeds it and set up for that server, its properties and
// methods reached through IDispatch, the events it raised, and its dialogs found and driven as a
// user drives them while a modal loop runs.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container.h"
#include "control_fixture.h"
#include "server.h"

namespace systemtest {

// The development server's one account.
inline constexpr char kServerUser[] = "viewer";
inline constexpr char kServerPassword[] = "s3cret";

// A development server with the account above unless `options` names another, on ports the system
// chooses unless `options` names its own; what it reports goes to `output` (on its threads).
inline std::unique_ptr<devserver::DevServer> StartServer(devserver::Options options = {},
                                                         devserver::Output output = {}) {
    if (options.commandPort == devserver::Options{}.commandPort)
        options.commandPort = options.dataPort = options.audioPort = 0;
    if (!options.user) options.user = kServerUser;
    if (!options.password) options.password = kServerPassword;
    if (!output) output = [](const std::string&) {};
    auto server = std::make_unique<devserver::DevServer>(options, std::move(output));
    EXPECT_EQ(server->Start(), 0) << "the development server did not start";
    return server;
}

struct Heard {
    std::wstring name;
    std::wstring text;
    DWORD thread;
};

// Every event the control raised, in order, with its text and the thread it came on.
struct Recorder : host::ContainerListener {
    std::vector<Heard> heard;
    std::function<void(const host::EventCall&)> onEvent;
    void OnControlEvent(const host::EventCall& call) override {
        heard.push_back({std::wstring(call.Name()), call.Text(), ::GetCurrentThreadId()});
        if (onEvent) onEvent(call);
    }
    bool Has(std::wstring_view name) const { return Count(name) > 0; }
    int Count(std::wstring_view name) const {
        int n = 0;
        for (const Heard& h : heard)
            n += h.name == name;
        return n;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const Heard& h : heard)
            names.push_back(h.name);
        return names;
    }
};

inline void Put(host::ControlContainer& c, const wchar_t* name, const wchar_t* text) {
    win::Variant v;
    V_VT(v.Get()) = VT_BSTR;
    V_BSTR(v.Get()) = ::SysAllocString(text);
    EXPECT_HRESULT_SUCCEEDED(c.PutProperty(name, *v.Get())) << name;
}
inline void Put(host::ControlContainer& c, const wchar_t* name, int32_t value) {
    win::Variant v;
    V_VT(v.Get()) = VT_I4;
    V_I4(v.Get()) = value;
    EXPECT_HRESULT_SUCCEEDED(c.PutProperty(name, *v.Get())) << name;
}
inline void Put(host::ControlContainer& c, const wchar_t* name, bool value) {
    win::Variant v;
    V_VT(v.Get()) = VT_BOOL;
    V_BOOL(v.Get()) = value ? VARIANT_TRUE : VARIANT_FALSE;
    EXPECT_HRESULT_SUCCEEDED(c.PutProperty(name, *v.Get())) << name;
}

// Calls a method with `args`; its result as an integer (booleans as -1 and 0) or, for a text, in `text`.
inline int32_t CallWith(host::ControlContainer& c, const wchar_t* name, std::vector<VARIANT> args,
                        std::wstring* text = nullptr) {
    win::Variant result;
    EXPECT_HRESULT_SUCCEEDED(c.Invoke(name, DISPATCH_METHOD, args, result.Get())) << name;
    if (text && V_VT(result.Get()) == VT_BSTR) *text = V_BSTR(result.Get()) ? V_BSTR(result.Get()) : L"";
    win::Variant number;
    if (FAILED(::VariantChangeType(number.Get(), result.Get(), 0, VT_I4))) return 0;
    return V_I4(number.Get());
}
inline int32_t Call(host::ControlContainer& c, const wchar_t* name, std::vector<int32_t> args = {},
                    std::wstring* text = nullptr) {
    std::vector<VARIANT> vars(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        V_VT(&vars[i]) = VT_I4;
        V_I4(&vars[i]) = args[i];
    }
    return CallWith(c, name, std::move(vars), text);
}
inline int32_t Call(host::ControlContainer& c, const wchar_t* name, const win::Variant& arg) {
    return CallWith(c, name, {*arg.Get()});
}

// Opens an I/O link from the control to `server` with the development server's account; the
// link's index, or what IOConnect answered when it refused.
inline int32_t IOConnectTo(host::ControlContainer& c, const devserver::DevServer& server) {
    std::vector<win::Variant> texts(3);
    const auto text = [&texts](size_t i, const wchar_t* s) {
        V_VT(texts[i].Get()) = VT_BSTR;
        V_BSTR(texts[i].Get()) = ::SysAllocString(s);
        return *texts[i].Get();
    };
    std::vector<VARIANT> args(5);
    args[0] = text(0, L"127.0.0.1");
    V_VT(&args[1]) = VT_I4;
    V_I4(&args[1]) = server.CommandPort();
    V_VT(&args[2]) = VT_I4;
    V_I4(&args[2]) = server.DataPort();
    args[3] = text(1, L"viewer");
    args[4] = text(2, L"s3cret");
    return CallWith(c, L"IOConnect", std::move(args));
}

// Runs `step` on this thread's timer ticks, also inside a modal loop, until it returns true.
struct Script {
    static inline std::function<bool()> step;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (step && step()) step = nullptr;
    }
    explicit Script(std::function<bool()> s) {
        step = std::move(s);
        id = ::SetTimer(nullptr, 0, 100, &Tick);
    }
    ~Script() {
        ::KillTimer(nullptr, id);
        step = nullptr;
    }
    UINT_PTR id;
};

inline std::wstring TextOf(HWND h) {
    wchar_t text[256] = {};
    ::GetWindowTextW(h, text, 256);
    return text;
}

namespace detail {

struct DialogSearch {
    const std::function<bool(HWND)>* pick;
    HWND found = nullptr;
};

inline BOOL CALLBACK MatchDialog(HWND hwnd, LPARAM lp) {
    auto& search = *reinterpret_cast<DialogSearch*>(lp);
    wchar_t name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    if (std::wstring_view(name) == L"#32770" && ::IsWindowVisible(hwnd) && (*search.pick)(hwnd)) {
        search.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct ChildSearch {
    int id;
    HWND found = nullptr;
};

inline BOOL CALLBACK MatchChildDialog(HWND hwnd, LPARAM lp) {
    auto& search = *reinterpret_cast<ChildSearch*>(lp);
    wchar_t name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    if (std::wstring_view(name) == L"#32770" && ::GetDlgItem(hwnd, search.id)) {
        search.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace detail

// The child dialog below `parent` that has a control `id`.
inline HWND ChildDialogWith(HWND parent, int id) {
    detail::ChildSearch search{id};
    ::EnumChildWindows(parent, &detail::MatchChildDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The visible dialog box of this thread that `pick` chooses.
inline HWND FindDialog(const std::function<bool(HWND)>& pick) {
    detail::DialogSearch search{&pick};
    ::EnumThreadWindows(::GetCurrentThreadId(), &detail::MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// This thread's visible dialog titled `caption`: with an edit (a dialog of the control's) or
// without (a message box).
inline HWND FindDialog(const wchar_t* caption, bool withEdit) {
    return FindDialog([&](HWND h) {
        const bool hasEdit = ::FindWindowExW(h, nullptr, L"Edit", nullptr) != nullptr;
        return TextOf(h) == caption && hasEdit == withEdit;
    });
}

// A message box's text (its icon is a static without one), and the box ended with OK.
inline std::wstring Acknowledge(HWND box) {
    std::wstring text;
    for (HWND item = ::FindWindowExW(box, nullptr, L"Static", nullptr); item;
         item = ::FindWindowExW(box, item, L"Static", nullptr))
        if (std::wstring t = TextOf(item); !t.empty()) text = t;
    ::SendMessageW(box, WM_COMMAND, IDOK, 0);
    return text;
}

// A button pressed as by the user's click. Posted: what it opens modally runs in the dialog's
// loop, not inside a script's step.
inline void Press(HWND dialog, int id) {
    ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

inline void Type(HWND dialog, int id, const std::wstring& text) {
    ::SetWindowTextW(::GetDlgItem(dialog, id), text.c_str());
}

class PageTest : public SystemTest {
  protected:
    // A control embedded in `parent` over `area`, its events told to `recorder`, set up for a server
    // of this machine at `commandPort` and `dataPort`.
    std::unique_ptr<host::ControlContainer> EmbedControl(Recorder& recorder, HWND parent, const RECT& area,
                                                         uint16_t commandPort, uint16_t dataPort) {
        auto container = std::make_unique<host::ControlContainer>(recorder);
        auto control = CreateControl();
        EXPECT_TRUE(control);
        EXPECT_HRESULT_SUCCEEDED(container->Embed(control.Get(), parent, area));
        Put(*container, L"IpAddress", L"127.0.0.1");
        Put(*container, L"CommandPort", int32_t{commandPort});
        Put(*container, L"DataPort", int32_t{dataPort});
        return container;
    }
    std::unique_ptr<host::ControlContainer> EmbedControl(Recorder& recorder, HWND parent, const RECT& area,
                                                         const devserver::DevServer& server) {
        return EmbedControl(recorder, parent, area, server.CommandPort(), server.DataPort());
    }
    // The same with the account and `password` given and no login dialog.
    std::unique_ptr<host::ControlContainer> EmbedSignedIn(Recorder& recorder, HWND parent, const RECT& area,
                                                          const devserver::DevServer& server,
                                                          const wchar_t* password = L"s3cret") {
        auto container = EmbedControl(recorder, parent, area, server);
        Put(*container, L"UserName", L"viewer");
        Put(*container, L"Password", password);
        Put(*container, L"DisablePWD", true);
        return container;
    }
};

}  // namespace systemtest
