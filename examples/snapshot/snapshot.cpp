// snapshot.exe HOST COMMAND-PORT DATA-PORT AUDIO-PORT USER PASSWORD FILE.jpg
//
// A small host program, as a user of the control writes one: it embeds the control in a window of
// its own through the system's ATL container, connects to a server, waits for the login's event,
// saves a snapshot of the live picture to FILE.jpg and disconnects. Members are reached by name
// (late binding), as a script would reach them; the event interface's id and the dispatch ids of
// its events are those of docs/api.md.
//
// The control draws and talks to the server from its window, so it needs a container that
// activates it in place: a script host (cscript, wscript) creates it without activating it, and
// a script can set its properties there but not connect.
#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The event interface _DOmbrixEvents, and the events this program waits for.
constexpr IID kEventsIid = {0x103be0a2, 0x8afe, 0x4d1f, {0x92, 0x38, 0xab, 0x38, 0x18, 0x92, 0xbe, 0xc1}};
constexpr DISPID kOnLoginOK = 5;
constexpr DISPID kOnLoginFail = 21;
constexpr DISPID kOnConnectFailed = 19;  // OnCntConnect

constexpr DWORD kLoginTimeoutMs = 30000;
constexpr DWORD kSnapshotTimeoutMs = 30000;

// A COM pointer that releases what it holds.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** put() { return &p_; }
    void** putVoid() { return reinterpret_cast<void**>(&p_); }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// What the events said so far.
struct Outcome {
    bool loggedIn = false;
    bool refused = false;
};

// The event sink: an IDispatch whose Invoke notes the events by their dispatch ids.
class EventSink final : public IDispatch {
  public:
    explicit EventSink(Outcome& outcome) : outcome_(outcome) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kEventsIid) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The sink lives on main's stack, longer than the connection that holds it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == kOnLoginOK) outcome_.loggedIn = true;
        if (id == kOnLoginFail || id == kOnConnectFailed) outcome_.refused = true;
        return S_OK;
    }

  private:
    Outcome& outcome_;
};

DISPID IdOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

bool Put(IDispatch* object, const wchar_t* name, VARIANT value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return SUCCEEDED(object->Invoke(IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                                    nullptr, nullptr, nullptr));
}

bool PutText(IDispatch* object, const wchar_t* name, const wchar_t* text) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = ::SysAllocString(text);
    bool ok = Put(object, name, v);
    ::VariantClear(&v);
    return ok;
}

bool PutNumber(IDispatch* object, const wchar_t* name, long number) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = number;
    return Put(object, name, v);
}

bool PutFlag(IDispatch* object, const wchar_t* name, bool flag) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return Put(object, name, v);
}

// Calls a method with no argument or one text argument; true when it answered TRUE.
bool Call(IDispatch* object, const wchar_t* name, const wchar_t* text = nullptr) {
    VARIANT arg;
    ::VariantInit(&arg);
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    if (text) {
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = ::SysAllocString(text);
        params = {&arg, nullptr, 1, 0};
    }
    VARIANT result;
    ::VariantInit(&result);
    HRESULT hr = object->Invoke(IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                nullptr, nullptr);
    bool ok = SUCCEEDED(hr) && V_VT(&result) == VT_BOOL && V_BOOL(&result) != VARIANT_FALSE;
    ::VariantClear(&result);
    ::VariantClear(&arg);
    return ok;
}

// Runs the window's messages (the control works from them) until `done` says so or time runs out.
template <typename Done>
bool PumpUntil(DWORD timeoutMs, Done done) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!done()) {
        if (::GetTickCount64() >= end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return true;
}

bool FileHasBytes(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(path, GetFileExInfoStandard, &data) && (data.nFileSizeHigh || data.nFileSizeLow);
}

int Fail(const char* what) {
    std::fprintf(stderr, "snapshot: %s\n", what);
    return 1;
}

using AttachControl = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);

// In `window`: create the control, connect, wait for the login, save the snapshot, disconnect.
int TakeSnapshot(HWND window, AttachControl attach, wchar_t** argv) {
    const wchar_t* file = argv[7];
    CLSID clsid{};
    Ref<IDispatch> control;
    if (FAILED(::CLSIDFromProgID(L"Ombrix_v8330", &clsid)) ||
        FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.putVoid())))
        return Fail("the control is not registered (regsvr32 Ombrix_8300.ocx)");
    Ref<IUnknown> container;
    if (FAILED(attach(control.get(), window, container.put()))) return Fail("the container did not take the control");

    Outcome outcome;
    EventSink sink(outcome);
    Ref<IConnectionPointContainer> points;
    Ref<IConnectionPoint> point;
    DWORD cookie = 0;
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, points.putVoid())) ||
        FAILED(points->FindConnectionPoint(kEventsIid, point.put())) || FAILED(point->Advise(&sink, &cookie)))
        return Fail("can't listen to the control's events");

    PutText(control.get(), L"IpAddress", argv[1]);
    PutNumber(control.get(), L"CommandPort", std::wcstol(argv[2], nullptr, 10));
    PutNumber(control.get(), L"DataPort", std::wcstol(argv[3], nullptr, 10));
    PutNumber(control.get(), L"AudioDataPort", std::wcstol(argv[4], nullptr, 10));
    PutText(control.get(), L"UserName", argv[5]);
    PutText(control.get(), L"Password", argv[6]);
    PutFlag(control.get(), L"DisablePWD", true);  // no login dialog: the account above

    int result = 1;
    Call(control.get(), L"Connect");
    if (!PumpUntil(kLoginTimeoutMs, [&] { return outcome.loggedIn || outcome.refused; })) {
        Fail("no answer to the login");
    } else if (!outcome.loggedIn) {
        Fail("the server refused the login, or could not be reached");
    } else {
        // The snapshot is taken from the next picture; until one has come the call answers FALSE.
        bool asked = false;
        bool saved = PumpUntil(kSnapshotTimeoutMs, [&] {
            if (!asked) asked = Call(control.get(), L"SnapShotToFile", file);
            return asked && FileHasBytes(file);
        });
        if (saved) {
            std::printf("saved %ls\n", file);
            result = 0;
        } else {
            Fail("no snapshot was saved");
        }
    }
    Call(control.get(), L"Disconnect");
    point->Unadvise(cookie);
    return result;
}

int Run(int argc, wchar_t** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: snapshot HOST COMMAND-PORT DATA-PORT AUDIO-PORT USER PASSWORD FILE.jpg\n");
        return 2;
    }
    ::DeleteFileW(argv[7]);

    // The system's ATL container hosts the control in a window of ours.
    HMODULE atl = ::LoadLibraryW(L"atl.dll");
    if (!atl) return Fail("atl.dll is missing");
    auto attach = reinterpret_cast<AttachControl>(::GetProcAddress(atl, "AtlAxAttachControl"));
    if (!attach) return Fail("atl.dll has no AtlAxAttachControl");
    HWND window =
        ::CreateWindowExW(0, L"STATIC", L"Ombrix snapshot", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                          CW_USEDEFAULT, CW_USEDEFAULT, 720, 520, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "snapshot: can't make a window (error %lu)\n", ::GetLastError());
        return 1;
    }
    int result = TakeSnapshot(window, attach, argv);
    // The container closes the control with the window.
    ::DestroyWindow(window);
    ::FreeLibrary(atl);
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (FAILED(::CoInitialize(nullptr))) return Fail("COM did not start");
    int result = Run(argc, argv);
    ::CoUninitialize();
    return result;
}
