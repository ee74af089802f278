#include "control/control.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <ocidl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ombrix_idl.h"
#include "win/com.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/window.h"

namespace {

using win::Bstr;
using win::ComPtr;
using win::Variant;

// A container's property bag: saved values by name.
class MemoryBag final : public IPropertyBag {
  public:
    std::map<std::wstring, Variant> values;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
            *out = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on the test's stack
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto it = values.find(name);
        if (it == values.end()) return E_INVALIDARG;
        VARTYPE wanted = V_VT(value);
        HRESULT hr = ::VariantCopy(value, it->second.Get());
        if (SUCCEEDED(hr) && wanted != VT_EMPTY && wanted != V_VT(value))
            hr = ::VariantChangeType(value, value, 0, wanted);
        return hr;
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override { return ::VariantCopy(values[name].Reset(), value); }
};

Variant Text(const wchar_t* text) {
    Variant v;
    V_VT(v.Get()) = VT_BSTR;
    V_BSTR(v.Get()) = Bstr(text).Detach();
    return v;
}
Variant Long(long value) {
    Variant v;
    V_VT(v.Get()) = VT_I4;
    V_I4(v.Get()) = value;
    return v;
}
Variant Short(short value) {
    Variant v;
    V_VT(v.Get()) = VT_I2;
    V_I2(v.Get()) = value;
    return v;
}
Variant Bool(bool value) {
    Variant v;
    V_VT(v.Get()) = VT_BOOL;
    V_BOOL(v.Get()) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// A value as text, so that expectations read plainly: "I4:4550", "BSTR:LAN", "BOOL:-1".
std::wstring Show(const Variant& v) {
    const VARIANT& x = *v.Get();
    switch (V_VT(&x)) {
        case VT_BOOL:
            return L"BOOL:" + std::to_wstring(V_BOOL(&x));
        case VT_I2:
            return L"I2:" + std::to_wstring(V_I2(&x));
        case VT_I4:
            return L"I4:" + std::to_wstring(V_I4(&x));
        case VT_BSTR:
            return L"BSTR:" + std::wstring(V_BSTR(&x) ? V_BSTR(&x) : L"");
        case VT_EMPTY:
            return L"EMPTY";
        default:
            return L"VT" + std::to_wstring(V_VT(&x));
    }
}

// The saved properties, each with a value other than its default.
struct Saved {
    const wchar_t* name;
    Variant (*value)();
    const wchar_t* shown;
};
const Saved kSavedProperties[] = {
    {L"IpAddress", [] { return Text(L"http://cam.example:81/live"); }, L"BSTR:http://cam.example:81/live"},
    {L"CommandPort", [] { return Long(7550); }, L"I4:7550"},
    {L"DataPort", [] { return Long(7551); }, L"I4:7551"},
    {L"AudioDataPort", [] { return Long(7552); }, L"I4:7552"},
    {L"BandWidth", [] { return Text(L"DSL"); }, L"BSTR:DSL"},
    {L"FixSize", [] { return Bool(true); }, L"BOOL:-1"},
    {L"FixWidth", [] { return Long(640); }, L"I4:640"},
    {L"FixHeight", [] { return Long(480); }, L"I4:480"},
    {L"SvrType", [] { return Long(4005); }, L"I4:4005"},
    {L"DisablePWD", [] { return Bool(true); }, L"BOOL:-1"},
    {L"UserName", [] { return Text(L"operator"); }, L"BSTR:operator"},
    {L"Password", [] { return Text(L"s3cret"); }, L"BSTR:s3cret"},
    {L"AutoLogin", [] { return Bool(true); }, L"BOOL:-1"},
    {L"DefaultCam", [] { return Short(3); }, L"I2:3"},
    {L"AutoReConnect", [] { return Bool(false); }, L"BOOL:0"},
    {L"MaxRetries", [] { return Long(5); }, L"I4:5"},
    {L"RetryInterval", [] { return Long(15); }, L"I4:15"},
};

HRESULT Call(IDispatch* control, const wchar_t* name, WORD flags, std::vector<Variant> argsLastFirst = {},
             Variant* result = nullptr) {
    DISPID id = 0;
    auto* names = const_cast<LPOLESTR>(name);
    HRESULT hr = control->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> args;
    for (Variant& a : argsLastFirst)
        args.push_back(*a.Get());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    return control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result->Reset() : nullptr,
                           nullptr, nullptr);
}

std::wstring Get(IDispatch* control, const wchar_t* name) {
    Variant value;
    HRESULT hr = Call(control, name, DISPATCH_PROPERTYGET, {}, &value);
    return SUCCEEDED(hr) ? Show(value) : L"failed";
}

HRESULT Put(IDispatch* control, const wchar_t* name, Variant value) {
    std::vector<Variant> args;
    args.push_back(std::move(value));
    return Call(control, name, DISPATCH_PROPERTYPUT, std::move(args));
}

// What a method gives, as text; "failed 80004001" when the call fails.
std::wstring CallMethod(IDispatch* control, const wchar_t* name, std::vector<Variant> argsLastFirst = {}) {
    Variant value;
    HRESULT hr = Call(control, name, DISPATCH_METHOD, std::move(argsLastFirst), &value);
    if (FAILED(hr)) {
        wchar_t code[16];
        ::swprintf(code, 16, L"%08lX", static_cast<unsigned long>(hr));
        return std::wstring(L"failed ") + code;
    }
    return Show(value);
}

void PutAllSaved(IDispatch* control) {
    for (const Saved& p : kSavedProperties)
        ASSERT_EQ(Put(control, p.name, p.value()), S_OK) << p.name;
}

void ExpectAllSaved(IDispatch* control) {
    for (const Saved& p : kSavedProperties)
        EXPECT_EQ(Get(control, p.name), p.shown) << p.name;
}

// The values that every new control shows, whether or not its container initialises it.
void ExpectDefaults(IDispatch* control) {
    const struct {
        const wchar_t* name;
        const wchar_t* shown;
    } defaults[] = {
        {L"AutoLogin", L"BOOL:0"},      {L"BandWidth", L"BSTR:LAN"},   {L"CommandPort", L"I4:4550"},
        {L"DataPort", L"I4:5550"},      {L"DisablePWD", L"BOOL:0"},    {L"FixHeight", L"I4:240"},
        {L"FixSize", L"BOOL:0"},        {L"FixWidth", L"I4:320"},      {L"IpAddress", L"BSTR:127.0.0.1"},
        {L"Password", L"BSTR:"},        {L"UserName", L"BSTR:"},       {L"DefaultCam", L"I2:1"},
        {L"AudioDataPort", L"I4:6550"}, {L"AutoSetCamera", L"BOOL:0"}, {L"AutoReConnect", L"BOOL:-1"},
        {L"RetryInterval", L"I4:70"},   {L"MaxRetries", L"I4:-1"},     {L"SvrType", L"I4:0"},
        {L"WelcomeBMP", L"BSTR:"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(Get(control, d.name), d.shown) << d.name;
}

class ControlTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override { ::OleUninitialize(); }

    static ComPtr<IDispatch> NewControl() {
        ComPtr<IDispatch> control;
        EXPECT_EQ(factory.CreateInstance(nullptr, IID_IDispatch, control.PutVoid()), S_OK);
        return control;
    }
    template <typename I>
    static ComPtr<I> As(IDispatch* control, REFIID iid) {
        ComPtr<I> out;
        EXPECT_EQ(control->QueryInterface(iid, out.PutVoid()), S_OK);
        return out;
    }

    static inline win::ax::ClassFactory<ombrix::COmbrixCtrl> factory;
};

// A script host creates the control by name and calls it without initialising or activating it.
TEST_F(ControlTest, ACallerThatNeverInitialisesTheControlStillGetsTheDefaults) {
    auto control = NewControl();
    ExpectDefaults(control.Get());
}

// The system's own container, which attaches a control without initialising it.
TEST_F(ControlTest, AContainerThatNeverInitialisesTheControlGetsTheDefaultsWhenItActivatesIt) {
    win::UniqueModule atl(::LoadLibraryW(L"atl.dll"));
    ASSERT_TRUE(atl);
    using Attach = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    auto attach = reinterpret_cast<Attach>(::GetProcAddress(atl.Get(), "AtlAxAttachControl"));
    ASSERT_TRUE(attach);
    win::Window host;
    ASSERT_TRUE(host.Create(L"OmbrixTestContainer", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, L"container", 0, 0, 400,
                            300, nullptr, nullptr));

    auto control = NewControl();
    ComPtr<IUnknown> container;
    ASSERT_EQ(attach(control.Get(), host.Hwnd(), container.Put()), S_OK);
    ExpectDefaults(control.Get());

    As<IOleObject>(control.Get(), IID_IOleObject)->Close(OLECLOSE_NOSAVE);
    container.Reset();
}

// What the control's window brings up: the hidden caption label, and the install folder found
// from the client library loaded beside the program.
TEST_F(ControlTest, CreationFindsTheInstallFolderAndMakesTheHiddenCaptionLabel) {
    win::UniqueModule atl(::LoadLibraryW(L"atl.dll"));
    ASSERT_TRUE(atl);
    using Attach = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    auto attach = reinterpret_cast<Attach>(::GetProcAddress(atl.Get(), "AtlAxAttachControl"));
    win::Window host;
    ASSERT_TRUE(host.Create(L"OmbrixTestContainer", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, L"container", 0, 0, 400,
                            300, nullptr, nullptr));
    auto control = NewControl();
    ComPtr<IUnknown> container;
    ASSERT_EQ(attach(control.Get(), host.Hwnd(), container.Put()), S_OK);

    HWND window = nullptr;
    ASSERT_EQ(As<IOleWindow>(control.Get(), IID_IOleWindow)->GetWindow(&window), S_OK);
    HWND caption = ::GetDlgItem(window, 115);
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(::IsWindowVisible(caption));
    wchar_t text[16]{};
    ::GetWindowTextW(caption, text, 16);
    EXPECT_STREQ(text, L"LIVE");
    HWND video = ::GetDlgItem(window, 5000);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(::IsWindowVisible(video));

    wchar_t program[MAX_PATH]{};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program);
    folder.resize(folder.rfind(L'\\'));
    EXPECT_EQ(CallMethod(control.Get(), L"GetOCXPath"), L"BSTR:" + folder);

    As<IOleObject>(control.Get(), IID_IOleObject)->Close(OLECLOSE_NOSAVE);
    container.Reset();
}

// The firmware page's stop carries no block: it must still reach the client library, or an upload
// would go on after Cancel or the page's end.
TEST_F(ControlTest, TheFirmwarePagesStopReachesTheClientLibrary) {
    win::UniqueModule atl(::LoadLibraryW(L"atl.dll"));
    ASSERT_TRUE(atl);
    using Attach = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    auto attach = reinterpret_cast<Attach>(::GetProcAddress(atl.Get(), "AtlAxAttachControl"));
    win::Window host;
    ASSERT_TRUE(host.Create(L"OmbrixTestContainer", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, L"container", 0, 0, 400,
                            300, nullptr, nullptr));
    auto control = NewControl();
    ComPtr<IUnknown> container;
    ASSERT_EQ(attach(control.Get(), host.Hwnd(), container.Put()), S_OK);  // its window loads the library

    // The pages' view of the control is a private base of it: a C-style cast reaches it from here.
    auto& site = (config::ConfigSite&)*static_cast<ombrix::COmbrixCtrl*>(control.Get());
    EXPECT_TRUE(site.StopFirmwareUpgrade());

    As<IOleObject>(control.Get(), IID_IOleObject)->Close(OLECLOSE_NOSAVE);
    container.Reset();
}

TEST_F(ControlTest, InitNewGivesTheDefaults) {
    auto control = NewControl();
    ASSERT_EQ(As<IPersistStreamInit>(control.Get(), IID_IPersistStreamInit)->InitNew(), S_OK);
    ExpectDefaults(control.Get());
}

TEST_F(ControlTest, NamesResolveWithoutRegardToCase) {
    auto control = NewControl();
    ASSERT_EQ(Put(control.Get(), L"ipaddress", Text(L"10.1.2.3")), S_OK);
    EXPECT_EQ(Get(control.Get(), L"IPADDRESS"), L"BSTR:10.1.2.3");
    EXPECT_EQ(Get(control.Get(), L"IpAddress"), L"BSTR:10.1.2.3");
    EXPECT_EQ(CallMethod(control.Get(), L"getlogincount"), L"I4:0");
}

TEST_F(ControlTest, APutMarksTheControlModified) {
    auto control = NewControl();
    auto persist = As<IPersistStreamInit>(control.Get(), IID_IPersistStreamInit);
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(Put(control.Get(), L"WelcomeBMP", Text(L"hello.bmp")), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

TEST_F(ControlTest, ArgumentsAreCoercedAsScriptsPassThem) {
    auto control = NewControl();
    ASSERT_EQ(Put(control.Get(), L"CommandPort", Text(L"8000")), S_OK);
    EXPECT_EQ(Get(control.Get(), L"CommandPort"), L"I4:8000");
    ASSERT_EQ(Put(control.Get(), L"DefaultCam", Long(-3)), S_OK);
    EXPECT_EQ(Get(control.Get(), L"DefaultCam"), L"I2:1");
}

TEST_F(ControlTest, TheTrivialMethodsAnswer) {
    auto control = NewControl();
    const struct {
        const wchar_t* name;
        int args;  // of one kind each: a BOOL, a text, an interface or four longs
        const wchar_t* shown;
    } methods[] = {
        {L"CreateX", 0, L"BOOL:-1"},
        {L"DestroyX", 0, L"BOOL:-1"},
        {L"GetLoginCount", 0, L"I4:0"},
        {L"DebugTest", 0, L"I2:0"},
        {L"ShowDetectRect", 1, L"BOOL:-1"},
        {L"EnableAlertSound", 1, L"BOOL:-1"},
        {L"AutoSnapShotToFile", 1, L"BOOL:-1"},
        {L"EnableRSAEncrypt", 1, L"BOOL:-1"},
        {L"IOGetDataInfo", 4, L"I4:0"},
        {L"IOSetDataInfo", 4, L"I4:0"},
        {L"SetCntDeviceType2", 4, L"I4:0"},
    };
    for (const auto& m : methods) {
        std::vector<Variant> args;
        if (m.args == 1) args.push_back(Bool(true));
        for (int i = 0; m.args == 4 && i < 4; ++i)
            args.push_back(Long(i));
        EXPECT_EQ(CallMethod(control.Get(), m.name, std::move(args)), m.shown) << m.name;
    }
    std::vector<Variant> tip;
    tip.push_back(Text(L"tip"));
    EXPECT_EQ(CallMethod(control.Get(), L"SetToolTipX", std::move(tip)), L"BOOL:-1");
    std::vector<Variant> unknown;
    unknown.emplace_back();
    V_VT(unknown.back().Get()) = VT_UNKNOWN;  // a null interface
    EXPECT_EQ(CallMethod(control.Get(), L"Initialize", std::move(unknown)), L"BOOL:-1");

    // The panel's method always answers FALSE, the I/O dialog's does so before play, and the
    // server's monitoring switch before a login (no server version to pass its gate).
    EXPECT_EQ(CallMethod(control.Get(), L"PTZControlX"), L"BOOL:0");
    EXPECT_EQ(CallMethod(control.Get(), L"IOControlX"), L"BOOL:0");
    std::vector<Variant> flag;
    flag.push_back(Bool(true));
    EXPECT_EQ(CallMethod(control.Get(), L"StartSVRIOMonitor", std::move(flag)), L"BOOL:0");
}

TEST_F(ControlTest, TheSavedPropertiesSurviveAStream) {
    auto source = NewControl();
    PutAllSaved(source.Get());
    ComPtr<IStream> stream;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>(source.Get(), IID_IPersistStreamInit)->Save(stream.Get(), TRUE), S_OK);

    LARGE_INTEGER start{};
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    auto copy = NewControl();
    ASSERT_EQ(As<IPersistStreamInit>(copy.Get(), IID_IPersistStreamInit)->Load(stream.Get()), S_OK);
    ExpectAllSaved(copy.Get());
}

TEST_F(ControlTest, TheSavedPropertiesSurviveAPropertyBagAndOnlyThey) {
    auto source = NewControl();
    ASSERT_EQ(As<IPersistStreamInit>(source.Get(), IID_IPersistStreamInit)->InitNew(), S_OK);
    PutAllSaved(source.Get());
    ASSERT_EQ(Put(source.Get(), L"AutoSetCamera", Bool(true)), S_OK);
    ASSERT_EQ(Put(source.Get(), L"WelcomeBMP", Text(L"hello.bmp")), S_OK);
    MemoryBag bag;
    ASSERT_EQ(As<IPersistPropertyBag>(source.Get(), IID_IPersistPropertyBag)->Save(&bag, TRUE, TRUE), S_OK);
    for (const Saved& p : kSavedProperties)
        EXPECT_EQ(bag.values.count(p.name), 1u) << p.name;
    EXPECT_EQ(bag.values.count(L"AutoSetCamera"), 0u);
    EXPECT_EQ(bag.values.count(L"WelcomeBMP"), 0u);

    auto copy = NewControl();
    ASSERT_EQ(As<IPersistPropertyBag>(copy.Get(), IID_IPersistPropertyBag)->Load(&bag, nullptr), S_OK);
    ExpectAllSaved(copy.Get());
    EXPECT_EQ(Get(copy.Get(), L"AutoSetCamera"), L"BOOL:0");
}

TEST_F(ControlTest, APageThatNamesTheNetworkInLowerCaseGetsItUpperCased) {
    MemoryBag bag;
    bag.values[L"BandWidth"] = Text(L"lan");
    auto control = NewControl();
    ASSERT_EQ(As<IPersistPropertyBag>(control.Get(), IID_IPersistPropertyBag)->Load(&bag, nullptr), S_OK);
    EXPECT_EQ(Get(control.Get(), L"BandWidth"), L"BSTR:LAN");
    EXPECT_EQ(Get(control.Get(), L"RetryInterval"), L"I4:70");  // what the page left out
}

// Every entry of the table is a member of the type library, with the same argument and result
// types, every member has an entry, and no member is bound twice.
TEST(DispatchTable, AgreesWithTheTypeLibrary) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(win::ThisModule(), path.data(), MAX_PATH));
    ComPtr<ITypeLib> library;
    ASSERT_EQ(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()), S_OK);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(DIID__DOmbrix, info.Put()), S_OK);
    std::vector<std::wstring> mismatches = ombrix::COmbrixCtrl::DispatchMembers().Mismatches(info.Get());
    std::wstring all;
    for (const std::wstring& m : mismatches)
        all += m + L"\n";
    EXPECT_TRUE(mismatches.empty()) << testing::PrintToString(all);
}

}  // namespace

// Pages are written against these numbers: the ones that have always been fixed, and the extent
// of the interfaces.
TEST_F(ControlTest, TheFixedDispatchIdsAndTheInterfacesExtentHold) {
    auto control = NewControl();
    const struct {
        const wchar_t* name;
        DISPID id;
    } kFixed[] = {
        {L"AutoLogin", 1},          {L"WelcomeBMP", 19},         {L"ChangeCamX", 20},
        {L"CreateX", 23},           {L"DestroyX", 24},           {L"SetToolTipX", 32},
        {L"Initialize", 41},        {L"PTZControlX", 43},        {L"ActivePTZ", 45},
        {L"InActivePTZ", 46},       {L"GetLoginCount", 77},      {L"DebugTest", 93},
        {L"ShowDetectRect", 108},   {L"EnableAlertSound", 124},  {L"AutoSnapShotToFile", 125},
        {L"EnableRSAEncrypt", 141}, {L"IOGetDataInfo", 162},     {L"IOSetDataInfo", 163},
        {L"VisualPTZ", 192},        {L"SetCntDeviceType2", 193}, {L"ResetZigbeeHDDData", 263},
    };
    for (const auto& f : kFixed) {
        DISPID id = 0;
        auto* name = const_cast<LPOLESTR>(f.name);
        ASSERT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << f.name;
        EXPECT_EQ(id, f.id) << f.name;
    }

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(control->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    std::vector<DISPID> methods;
    for (WORD i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &fd), S_OK);
        methods.push_back(fd->memid);
        info->ReleaseFuncDesc(fd);
    }
    EXPECT_EQ(attr->cVars, 19);
    info->ReleaseTypeAttr(attr);
    std::sort(methods.begin(), methods.end());
    ASSERT_EQ(methods.size(), 244u);
    for (size_t i = 0; i < methods.size(); ++i)
        EXPECT_EQ(methods[i], static_cast<DISPID>(20 + i));

    auto classInfo = As<IProvideClassInfo>(control.Get(), IID_IProvideClassInfo);
    ComPtr<ITypeInfo> coclass, events;
    ASSERT_EQ(classInfo->GetClassInfo(coclass.Put()), S_OK);
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(1, &ref), S_OK);
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, events.Put()), S_OK);
    ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->cFuncs, 84);
    events->ReleaseTypeAttr(attr);
}
