// A page its container marks untrusted, calling everything with hostile arguments: every member of
// the dispatch interface as the type library describes it (so that a member added later is called
// too) and every SetInfo and GetInfo code, before the control has a window, connected to the
// development server, while the server is stalled, and after the control was closed. Nothing may
// crash or hang: a watchdog ends the program naming the call that takes too long, a thread cancels
// the dialogs and menus that calls open, and a page of memory that nobody may touch stands for the
// addresses an untrusted page passes, so that reading or writing through one ends the program with
// the call's name.
#include <windows.h>
#include <objsafe.h>
#include <oleauto.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "page_fixture.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 330, 250};
// A call that takes longer than this hangs.
constexpr ULONGLONG kHangMs = 20000;
// The codes of SetInfo and GetInfo are a byte on the wire; the tables end below this.
constexpr int32_t kCodeRange = 256;

// ---- What is being called, for the watchdog and the crash reports ----

class CurrentCall {
  public:
    static CurrentCall& Get() {
        static CurrentCall call;
        return call;
    }
    void Begin(std::string what) {
        {
            std::lock_guard hold(lock_);
            what_ = std::move(what);
        }
        started_ = ::GetTickCount64();
    }
    void End() { started_ = 0; }
    ULONGLONG Started() const { return started_; }
    // Also from an exception handler on the calling thread, which may hold the lock.
    std::string What() {
        std::unique_lock hold(lock_, std::try_to_lock);
        return hold ? what_ : std::string("(a call)");
    }

  private:
    std::mutex lock_;
    std::string what_;
    std::atomic<ULONGLONG> started_{0};
};

[[noreturn]] void Die(const char* why) {
    std::fprintf(stderr, "\n%s: %s\n", why, CurrentCall::Get().What().c_str());
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    std::abort();
}

// ---- The untouchable page ----

std::atomic<uintptr_t> baitPage{0};
constexpr uintptr_t kPageBytes = 4096;

LONG CALLBACK CatchBaitAccess(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        const uintptr_t at = record->ExceptionInformation[1];
        const uintptr_t page = baitPage;
        if (page && at >= page && at < page + kPageBytes)
            Die(record->ExceptionInformation[0] ? "an untrusted caller's address was written"
                                                : "an untrusted caller's address was read");
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    char text[96];
    std::snprintf(text, sizeof text, "crashed with exception %08lX at %p",
                  static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                  info->ExceptionRecord->ExceptionAddress);
    Die(text);
}

int32_t BaitAddress() {
    return static_cast<int32_t>(baitPage.load());
}

// ---- The watchdog and the canceller of dialogs ----

// Ends the program when a call takes longer than kHangMs; cancels every new visible dialog and
// popup menu of this process, as often as it takes.
class Guard {
  public:
    Guard() : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Guard() {
        ::SetEvent(stop_.Get());
        thread_.join();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    int DialogsSeen() const { return dialogsSeen_; }

  private:
    void Run() noexcept {
        try {
            while (::WaitForSingleObject(stop_.Get(), 100) == WAIT_TIMEOUT) {
                const ULONGLONG started = CurrentCall::Get().Started();
                if (started && ::GetTickCount64() - started > kHangMs) Die("hung");
                ::EnumWindows(&Guard::Visit, reinterpret_cast<LPARAM>(this));
            }
        } catch (...) {
            Die("the guard failed");
        }
    }
    static BOOL CALLBACK Visit(HWND hwnd, LPARAM lp) {
        auto& self = *reinterpret_cast<Guard*>(lp);
        DWORD process = 0;
        ::GetWindowThreadProcessId(hwnd, &process);
        if (process != ::GetCurrentProcessId() || !::IsWindowVisible(hwnd)) return TRUE;
        wchar_t name[16] = {};
        ::GetClassNameW(hwnd, name, 16);
        const std::wstring_view kind(name);
        if (kind != L"#32770" && kind != L"#32768") return TRUE;
        int& tries = self.tries_[hwnd];
        if (tries++ == 0) ++self.dialogsSeen_;
        if (kind == L"#32768") {
            // A popup menu's loop ends at a cancel of its mode or an escape key.
            ::PostMessageW(hwnd, tries % 2 ? WM_CANCELMODE : WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
            ::PostMessageW(hwnd, tries % 5 ? WM_COMMAND : WM_CLOSE, IDCANCEL, 0);
        }
        return TRUE;
    }

    win::UniqueHandle stop_;
    std::thread thread_;
    std::map<HWND, int> tries_;  // the guard's thread alone
    std::atomic<int> dialogsSeen_{0};
};

// ---- A dispatch object of the page's, which must be released ----

class PageObject final : public IDispatch {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    ULONG Refs() const { return refs_; }

  private:
    std::atomic<ULONG> refs_{0};
};

PageObject pageObject;

// A client site that offers nothing beyond itself, as a bare container's does before activation.
class BareSite final : public IOleClientSite {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IOleClientSite) return E_NOINTERFACE;
        *out = static_cast<IOleClientSite*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    ULONG Refs() const { return refs_; }

  private:
    std::atomic<ULONG> refs_{0};
};

// ---- The members, as the type library describes them ----

struct Member {
    std::wstring name;
    DISPID id;
    WORD flags;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    std::vector<VARTYPE> params;
};

VARTYPE TypeOf(const TYPEDESC& type) {
    if (type.vt == VT_PTR && type.lptdesc) return TypeOf(*type.lptdesc);
    if (type.vt == VT_USERDEFINED) return VT_UNKNOWN;
    return type.vt;
}

std::vector<Member> MembersOf(IDispatch& dispatch) {
    std::vector<Member> members;
    win::ComPtr<ITypeInfo> info;
    EXPECT_EQ(dispatch.GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    if (!info) return members;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return members;
    for (UINT i = 0; i < attr->cVars; ++i) {
        VARDESC* var = nullptr;
        if (FAILED(info->GetVarDesc(i, &var))) continue;
        win::Bstr name;
        UINT count = 0;
        info->GetNames(var->memid, name.Put(), 1, &count);
        const VARTYPE type = TypeOf(var->elemdescVar.tdesc);
        members.push_back({name.Get() ? name.Get() : L"", var->memid, DISPATCH_PROPERTYGET, {}});
        if (!(var->wVarFlags & VARFLAG_FREADONLY))
            members.push_back({name.Get() ? name.Get() : L"", var->memid, DISPATCH_PROPERTYPUT, {type}});
        info->ReleaseVarDesc(var);
    }
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(i, &func))) continue;
        if (!(func->wFuncFlags & FUNCFLAG_FRESTRICTED)) {
            win::Bstr name;
            UINT count = 0;
            info->GetNames(func->memid, name.Put(), 1, &count);
            Member member{name.Get() ? name.Get() : L"", func->memid, static_cast<WORD>(func->invkind), {}};
            for (SHORT p = 0; p < func->cParams; ++p)
                member.params.push_back(TypeOf(func->lprgelemdescParam[p].tdesc));
            members.push_back(std::move(member));
        }
        info->ReleaseFuncDesc(func);
    }
    info->ReleaseTypeAttr(attr);
    return members;
}

// ---- Hostile values ----

struct Value {
    std::string label;
    std::function<void(VARIANT&)> make;
};

Value I4(std::string label, int32_t n) {
    return {std::move(label), [n](VARIANT& v) {
                V_VT(&v) = VT_I4;
                V_I4(&v) = n;
            }};
}

Value Text(std::string label, std::wstring text) {
    return {std::move(label), [text](VARIANT& v) {
                V_VT(&v) = VT_BSTR;
                V_BSTR(&v) = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            }};
}

std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH, path);
    return std::wstring(path, n);
}

// Files an untrusted page names that must never be made: no allowed extension, a named stream, a
// trailing dot.
std::vector<std::wstring> ProbeFiles() {
    const std::wstring folder = TempFolder();
    return {folder + L"hostile-probe.txt", folder + L"hostile-probe.jpg.exe", folder + L"hostile-probe.avi."};
}

std::vector<Value> TextValues() {
    const std::vector<std::wstring> probes = ProbeFiles();
    return {
        Text("empty", L""),
        {"null",
         [](VARIANT& v) {
             V_VT(&v) = VT_BSTR;
             V_BSTR(&v) = nullptr;
         }},
        Text("64 KiB", std::wstring(65536, L'A')),
        Text("format", L"%s%n%x%s%n%x%s%n"),
        Text("climbing path", L"..\\..\\..\\windows\\win.ini"),
        Text("UNC path", L"\\\\127.0.0.1\\c$\\hostile-probe.jpg"),
        Text("embedded NUL", std::wstring(L"hostile-probe.jpg\0.txt", 22)),
        Text("lone surrogates", std::wstring{L'\xD800', L'x', L'\xDC00', L'\xDBFF'}),
        Text("probe file", probes[0]),
        Text("probe file", probes[1]),
        Text("probe file", probes[2] + L":stream"),
    };
}

std::vector<Value> ValuesOf(VARTYPE type) {
    auto typed = [](std::string label, auto set) { return Value{std::move(label), set}; };
    switch (type) {
        case VT_I4:
        case VT_INT:
        case VT_UI4:
        case VT_UINT:
        case VT_HRESULT:
            return {I4("0", 0),
                    I4("-1", -1),
                    I4("minimum", std::numeric_limits<int32_t>::min()),
                    I4("maximum", std::numeric_limits<int32_t>::max()),
                    I4("65536", 65536),
                    I4("address 1", 1),
                    I4("bait address", BaitAddress())};
        case VT_I2:
        case VT_UI2:
        case VT_I1:
        case VT_UI1:
            return {typed("0",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_I2;
                              V_I2(&v) = 0;
                          }),
                    typed("-1",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_I2;
                              V_I2(&v) = -1;
                          }),
                    typed("minimum",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_I2;
                              V_I2(&v) = std::numeric_limits<int16_t>::min();
                          }),
                    typed("maximum",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_I2;
                              V_I2(&v) = std::numeric_limits<int16_t>::max();
                          }),
                    I4("65536", 65536),
                    I4("0x7FFFFFFF", std::numeric_limits<int32_t>::max())};
        case VT_BOOL:
            return {typed("TRUE",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_BOOL;
                              V_BOOL(&v) = VARIANT_TRUE;
                          }),
                    typed("FALSE",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_BOOL;
                              V_BOOL(&v) = VARIANT_FALSE;
                          }),
                    I4("2", 2), I4("minimum", std::numeric_limits<int32_t>::min())};
        case VT_R4:
        case VT_R8:
        case VT_DATE: {
            auto real = [type](std::string label, double d) {
                return Value{std::move(label), [type, d](VARIANT& v) {
                                 V_VT(&v) = type == VT_DATE ? VT_DATE : VT_R8;
                                 V_R8(&v) = d;
                             }};
            };
            return {real("0", 0), real("-1e7", -1e7), real("NaN", std::nan("")),
                    real("infinity", std::numeric_limits<double>::infinity()), real("1e300", 1e300)};
        }
        case VT_BSTR:
            return TextValues();
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return {typed("null",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_UNKNOWN;
                              V_UNKNOWN(&v) = nullptr;
                          }),
                    typed("the page's object",
                          [](VARIANT& v) {
                              V_VT(&v) = VT_DISPATCH;
                              V_DISPATCH(&v) = &pageObject;
                              pageObject.AddRef();
                          }),
                    I4("bait address", BaitAddress())};
        default: {
            // VARIANT, or anything else: what a script can hand over.
            std::vector<Value> values{
                typed("empty", [](VARIANT& v) { V_VT(&v) = VT_EMPTY; }),
                typed("null", [](VARIANT& v) { V_VT(&v) = VT_NULL; }),
                typed("missing",
                      [](VARIANT& v) {
                          V_VT(&v) = VT_ERROR;
                          V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
                      }),
                typed("array",
                      [](VARIANT& v) {
                          V_VT(&v) = VT_ARRAY | VT_I4;
                          V_ARRAY(&v) = ::SafeArrayCreateVector(VT_I4, 0, 4);
                      }),
                typed("the page's object",
                      [](VARIANT& v) {
                          V_VT(&v) = VT_DISPATCH;
                          V_DISPATCH(&v) = &pageObject;
                          pageObject.AddRef();
                      }),
                I4("address 1", 1),
                I4("-1", -1),
                I4("bait address", BaitAddress()),
                typed("a variable holding the bait address",
                      [](VARIANT& v) {
                          // What a script engine passes for a variable: a reference to its own VARIANT.
                          static VARIANT held;
                          V_VT(&held) = VT_I4;
                          V_I4(&held) = BaitAddress();
                          V_VT(&v) = VT_BYREF | VT_VARIANT;
                          V_VARIANTREF(&v) = &held;
                      }),
                typed("the number 2^31 as a double",
                      [](VARIANT& v) {
                          V_VT(&v) = VT_R8;
                          V_R8(&v) = 2147483648.0;
                      }),
            };
            values.push_back(Text("64 KiB", std::wstring(65536, L'A')));
            return values;
        }
    }
}

Value PlainOf(VARTYPE type) {
    switch (type) {
        case VT_BSTR:
            return Text("\"1\"", L"1");
        case VT_BOOL:
            return {"FALSE", [](VARIANT& v) {
                        V_VT(&v) = VT_BOOL;
                        V_BOOL(&v) = VARIANT_FALSE;
                    }};
        case VT_R4:
        case VT_R8:
        case VT_DATE:
            return {"1", [type](VARIANT& v) {
                        V_VT(&v) = type == VT_DATE ? VT_DATE : VT_R8;
                        V_R8(&v) = 1;
                    }};
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return {"null", [](VARIANT& v) {
                        V_VT(&v) = VT_UNKNOWN;
                        V_UNKNOWN(&v) = nullptr;
                    }};
        default:
            return I4("0", 0);
    }
}

std::string Narrow(std::wstring_view text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// ---- The calls ----

class Caller {
  public:
    Caller(IDispatch& dispatch, std::string state) : dispatch_(dispatch), state_(std::move(state)) {}

    // `values` are in declaration order.
    HRESULT Call(const Member& member, const std::vector<const Value*>& values) {
        std::string what = Narrow(member.name) + (member.flags == DISPATCH_PROPERTYPUT ? " = " : "(");
        std::vector<VARIANT> args(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            what += (i ? ", " : "") + values[i]->label;
            // DISPPARAMS hold the arguments last first.
            VARIANT& arg = args[values.size() - 1 - i];
            ::VariantInit(&arg);
            values[i]->make(arg);
        }
        if (member.flags != DISPATCH_PROPERTYPUT) what += ")";
        what += " " + state_;

        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        if (member.flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        win::Variant result;
        EXCEPINFO error{};
        UINT badArg = 0;
        CurrentCall::Get().Begin(std::move(what));
        const HRESULT hr = dispatch_.Invoke(member.id, IID_NULL, LOCALE_USER_DEFAULT, member.flags, &params,
                                            result.Get(), &error, &badArg);
        CurrentCall::Get().End();
        ::SysFreeString(error.bstrSource);
        ::SysFreeString(error.bstrDescription);
        ::SysFreeString(error.bstrHelpFile);
        for (VARIANT& arg : args)
            if (!(V_VT(&arg) & VT_BYREF)) ::VariantClear(&arg);
        ++calls_;
        // What the call posted runs before the next one, as it would on a page.
        Pump(0);
        return hr;
    }

    // Each parameter hostile in turn with the others plain, then all hostile together.
    void Sweep(const Member& member) {
        std::vector<Value> plain;
        std::vector<std::vector<Value>> hostile;
        size_t widest = 0;
        for (VARTYPE type : member.params) {
            plain.push_back(PlainOf(type));
            hostile.push_back(ValuesOf(type));
            widest = std::max(widest, hostile.back().size());
        }
        std::vector<const Value*> args(member.params.size());
        for (size_t p = 0; p < member.params.size(); ++p)
            args[p] = &plain[p];
        if (member.params.empty()) Call(member, args);
        for (size_t p = 0; p < member.params.size(); ++p) {
            for (const Value& value : hostile[p]) {
                args[p] = &value;
                Call(member, args);
            }
            args[p] = &plain[p];
        }
        if (member.params.size() < 2) return;
        for (size_t k = 0; k < widest; ++k) {
            for (size_t p = 0; p < member.params.size(); ++p)
                args[p] = &hostile[p][k % hostile[p].size()];
            Call(member, args);
        }
    }

    int Calls() const { return calls_; }

  private:
    IDispatch& dispatch_;
    std::string state_;
    int calls_ = 0;
};

// Each SetInfo and GetInfo code, and codes outside the tables, with hostile numbers, texts and
// addresses.
void SweepCodes(Caller& caller, const Member& setInfo, const Member& getInfo, const std::function<void()>& between) {
    std::vector<int32_t> codes{-1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1000,
                               65536};
    for (int32_t code = 0; code < kCodeRange; ++code)
        codes.push_back(code);
    const std::vector<Value> data = ValuesOf(VT_VARIANT);
    const std::vector<Value> texts = TextValues();
    const Value zero = I4("0", 0), minusOne = I4("-1", -1), huge = I4("maximum", std::numeric_limits<int32_t>::max());
    const Value empty = Text("empty", L"");
    for (int32_t number : codes) {
        const Value code = I4(std::to_string(number), number);
        // Every form of the data word, with plain numbers and text.
        for (const Value& v : data) {
            caller.Call(setInfo, {&code, &zero, &zero, &empty, &v});
            caller.Call(getInfo, {&code, &zero, &empty, &v});
        }
        // Hostile numbers and texts, the data word the untouchable address.
        const Value& bait =
            *std::find_if(data.begin(), data.end(), [](const Value& v) { return v.label == "bait address"; });
        for (size_t k = 0; k < 3; ++k) {
            const Value* index = k == 0 ? &minusOne : &huge;
            caller.Call(setInfo, {&code, index, k == 1 ? &minusOne : &huge, &texts[2 + k], &bait});
            caller.Call(getInfo, {&code, index, &texts[2 + k], &bait});
        }
        between();
    }
}

// Process names Wine itself starts on its own.
bool IsWineProcess(std::wstring_view name) {
    for (std::wstring_view own :
         {L"services.exe", L"winedevice.exe", L"plugplay.exe", L"explorer.exe", L"rpcss.exe", L"svchost.exe",
          L"conhost.exe", L"winemenubuilder.exe", L"wineboot.exe", L"tabtip.exe", L"start.exe", L"rundll32.exe"})
        if (_wcsicmp(name.data(), own.data()) == 0) return true;
    return false;
}

std::set<DWORD> Processes() {
    std::set<DWORD> ids;
    // A failed snapshot is INVALID_HANDLE_VALUE, as a failed file is.
    win::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{sizeof entry};
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        if (!IsWineProcess(entry.szExeFile)) ids.insert(entry.th32ProcessID);
    return ids;
}

struct FileStamp {
    bool exists = false;
    ULONGLONG size = 0;
    FILETIME written{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && size == o.size && ::CompareFileTime(&written, &o.written) == 0;
    }
};

FileStamp StampOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
    return {true, (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow, data.ftLastWriteTime};
}

std::wstring WindowsIni() {
    wchar_t folder[MAX_PATH] = {};
    ::GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\win.ini";
}

class HostileTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        void* page = ::VirtualAlloc(nullptr, kPageBytes, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
        ASSERT_TRUE(page);
        baitPage = reinterpret_cast<uintptr_t>(page);
        handler_ = ::AddVectoredExceptionHandler(1, &CatchBaitAccess);
        previousFilter_ = ::SetUnhandledExceptionFilter(&ReportCrash);
        for (const std::wstring& probe : ProbeFiles())
            ::DeleteFileW(probe.c_str());
        // Files a page may write under a relative name (capture files) land in a folder of the test's.
        wchar_t previous[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        previousFolder_ = previous;
        folder_ = TempFolder() + L"ombrix-hostile-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder_.c_str(), nullptr);
        ASSERT_TRUE(::SetCurrentDirectoryW(folder_.c_str()));
        winIni_ = StampOf(WindowsIni());
        processes_ = Processes();
        guard_.emplace();
    }
    void TearDown() override {
        guard_.reset();
        ::SetUnhandledExceptionFilter(previousFilter_);
        if (handler_) ::RemoveVectoredExceptionHandler(handler_);
        if (void* page = reinterpret_cast<void*>(baitPage.exchange(0))) ::VirtualFree(page, 0, MEM_RELEASE);
        if (!previousFolder_.empty()) ::SetCurrentDirectoryW(previousFolder_.c_str());
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
        PageTest::TearDown();
    }

    static void MarkUntrusted(IUnknown& control) {
        win::ComPtr<IObjectSafety> safety;
        ASSERT_EQ(control.QueryInterface(IID_IObjectSafety, safety.PutVoid()), S_OK);
        ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                    INTERFACESAFE_FOR_UNTRUSTED_CALLER),
                  S_OK);
    }

    // Every member swept, then every code; `between` runs after each member and each code.
    void SweepAll(
        IDispatch& dispatch, const std::string& state, const std::function<void()>& between = [] {}) {
        const std::vector<Member> members = MembersOf(dispatch);
        ASSERT_GT(members.size(), 200u) << "the type library's members were not read";
        Caller caller(dispatch, state);
        const int dialogsBefore = guard_->DialogsSeen();
        const Member *setInfo = nullptr, *getInfo = nullptr;
        for (const Member& member : members) {
            caller.Sweep(member);
            if (member.name == L"SetInfo") setInfo = &member;
            if (member.name == L"GetInfo") getInfo = &member;
            between();
        }
        ASSERT_TRUE(setInfo && getInfo);
        SweepCodes(caller, *setInfo, *getInfo, between);
        std::printf("%s: %d calls of %zu members, %d dialogs and menus cancelled\n", state.c_str(), caller.Calls(),
                    members.size(), guard_->DialogsSeen() - dialogsBefore);
    }

    // What an untrusted caller must have been refused.
    void ExpectNothingWrittenOrStarted() {
        for (const std::wstring& probe : ProbeFiles())
            EXPECT_FALSE(StampOf(probe).exists) << Narrow(probe) << " was written";
        EXPECT_TRUE(StampOf(WindowsIni()) == winIni_) << "win.ini was changed";
        for (DWORD id : Processes())
            EXPECT_TRUE(processes_.count(id)) << "a program was started, process " << id;
        EXPECT_EQ(pageObject.Refs(), 0u) << "the page's object was kept";
    }

    std::optional<Guard> guard_;

  private:
    PVOID handler_ = nullptr;
    std::wstring previousFolder_, folder_;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
    FileStamp winIni_;
    std::set<DWORD> processes_;
};

// A live control, embedded and connected, its events counted.
class ConnectedHostileTest : public HostileTest {
  protected:
    void SetUp() override {
        HostileTest::SetUp();
        server = StartServer();
        window.emplace();
        control = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        ASSERT_TRUE(control->IsInPlaceActive());
        MarkUntrusted(*control->Control());
        dispatch = win::ComPtr<IDispatch>(control->Dispatch());
        // The settings the sweep's puts overwrite, put back before each reconnection.
        for (const Member& member : MembersOf(*dispatch.Get())) {
            if (member.flags != DISPATCH_PROPERTYGET) continue;
            win::Variant value;
            if (SUCCEEDED(control->GetProperty(member.name, value.Get())))
                settings.emplace_back(member.name, std::move(value));
        }
        Connect();
        ASSERT_TRUE(IsPlaying()) << "no live picture before the sweep";
    }
    void TearDown() override {
        if (control) control->Close();
        control.reset();
        dispatch.Reset();
        window.reset();
        if (server) server->Stop();
        server.reset();
        HostileTest::TearDown();
    }

    int32_t Ask(const wchar_t* name) {
        win::Variant result;
        if (FAILED(control->Invoke(name, DISPATCH_METHOD, {}, result.Get()))) return 0;
        win::Variant number;
        return SUCCEEDED(::VariantChangeType(number.Get(), result.Get(), 0, VT_I4)) ? V_I4(number.Get()) : 0;
    }
    bool IsPlaying() { return Ask(L"IsLogin") != 0 && Ask(L"IsPlay") != 0; }
    void Connect() {
        for (auto& [name, value] : settings)
            control->PutProperty(name, *value.Get());
        Ask(L"Connect");
        Pump(15000, [&] { return IsPlaying(); });
    }
    // A member that ended the link: connected again for the next.
    void KeepConnected() {
        if (IsPlaying()) return;
        ++reconnections;
        Connect();
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    Recorder recorder;
    std::unique_ptr<host::ControlContainer> control;
    win::ComPtr<IDispatch> dispatch;
    std::vector<std::pair<std::wstring, win::Variant>> settings;
    int reconnections = 0;
};

TEST_F(HostileTest, BeforeTheControlHasAWindowNothingCrashesOrHangs) {
    win::ComPtr<IUnknown> control = CreateControl();
    ASSERT_TRUE(control);
    win::ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.PutVoid()), S_OK);
    ASSERT_EQ(persist->InitNew(), S_OK);
    persist.Reset();
    MarkUntrusted(*control.Get());
    win::ComPtr<IDispatch> dispatch = control.As<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);

    SweepAll(*dispatch.Get(), "before the window, without a site");

    // Again with a site that is never asked to activate the control.
    BareSite site;
    win::ComPtr<IOleObject> object = control.As<IOleObject>(IID_IOleObject);
    ASSERT_TRUE(object);
    EXPECT_HRESULT_SUCCEEDED(object->SetClientSite(&site));
    SweepAll(*dispatch.Get(), "before the window, with a site");

    EXPECT_HRESULT_SUCCEEDED(object->Close(OLECLOSE_NOSAVE));
    EXPECT_HRESULT_SUCCEEDED(object->SetClientSite(nullptr));
    object.Reset();
    dispatch.Reset();
    EXPECT_EQ(control.Detach()->Release(), 0u);
    EXPECT_EQ(site.Refs(), 0u) << "the site was kept";
    ExpectNothingWrittenOrStarted();
}

TEST_F(ConnectedHostileTest, ConnectedNothingCrashesOrHangsAndTheControlStillAnswers) {
    SweepAll(*dispatch.Get(), "connected", [this] { KeepConnected(); });
    std::map<std::wstring, int> events;
    for (const std::wstring& name : recorder.Names())
        ++events[name];
    std::printf("connected again %d times; events:", reconnections);
    for (const auto& [name, count] : events)
        std::printf(" %s %d", Narrow(name).c_str(), count);
    std::printf("\n");
    EXPECT_FALSE(events.empty());

    // Still answering, and closed in its time.
    EXPECT_NE(Ask(L"GetVersion"), 0);
    const ULONGLONG start = ::GetTickCount64();
    dispatch.Reset();
    EXPECT_EQ(control->Close(), 0u);
    EXPECT_LT(::GetTickCount64() - start, 3000u) << "the close took too long";
    control.reset();
    ExpectNothingWrittenOrStarted();
}

TEST_F(ConnectedHostileTest, WhileTheServerIsStalledNothingHangs) {
    server->Apply(devserver::StallIncident{true});
    SweepAll(*dispatch.Get(), "stalled");
    server->Apply(devserver::StallIncident{false});
    EXPECT_NE(Ask(L"GetVersion"), 0);
    dispatch.Reset();
    EXPECT_EQ(control->Close(), 0u);
    control.reset();
    ExpectNothingWrittenOrStarted();
}

TEST_F(ConnectedHostileTest, AfterCloseNothingCrashesOrHangs) {
    // The page keeps its reference past the container's close, and calls again.
    win::ComPtr<IUnknown> held(control->Control());
    EXPECT_GT(control->Close(), 0u);
    control.reset();

    SweepAll(*dispatch.Get(), "after close");

    dispatch.Reset();
    EXPECT_EQ(held.Detach()->Release(), 0u);
    ExpectNothingWrittenOrStarted();
}

}  // namespace
}  // namespace systemtest
