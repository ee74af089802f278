// SetInfo, GetInfo and the menus through the control's dispatch interface, as pages and hosts
// call them.
#include <gtest/gtest.h>

#include <objbase.h>
#include <objsafe.h>
#include <ocidl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "control/control.h"
#include "link/account_requests.h"
#include "support/fake_side_server.h"
#include "win/com.h"
#include "win/handle.h"
#include "win/module.h"

namespace {

using win::ComPtr;
using win::Variant;

Variant Long(long value) {
    Variant v;
    V_VT(v.Get()) = VT_I4;
    V_I4(v.Get()) = value;
    return v;
}
Variant Text(const std::wstring& text) {
    Variant v;
    V_VT(v.Get()) = VT_BSTR;
    V_BSTR(v.Get()) = win::Bstr(text).Detach();
    return v;
}

// The result of a method as "VT:value" text; "failed" when the call fails.
std::wstring Invoke(IDispatch* control, const wchar_t* name, std::vector<Variant> args) {
    DISPID id = 0;
    auto* names = const_cast<LPOLESTR>(name);
    if (FAILED(control->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id))) return L"no such name";
    std::vector<VARIANT> last(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        last[args.size() - 1 - i] = *args[i].Get();
    DISPPARAMS params{last.data(), nullptr, static_cast<UINT>(last.size()), 0};
    Variant result;
    if (FAILED(control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.Get(), nullptr,
                               nullptr)))
        return L"failed";
    const VARIANT& r = *result.Get();
    switch (V_VT(&r)) {
        case VT_EMPTY:
            return L"EMPTY";
        case VT_BOOL:
            return L"BOOL:" + std::to_wstring(V_BOOL(&r));
        case VT_I4:
            return L"I4:" + std::to_wstring(V_I4(&r));
        case VT_INT:
            return L"INT:" + std::to_wstring(V_INT(&r));
        default:
            return L"VT" + std::to_wstring(V_VT(&r));
    }
}

std::wstring SetInfo(IDispatch* control, long code, const std::wstring& text = {}, Variant v = {}) {
    std::vector<Variant> args;
    args.push_back(Long(code));
    args.push_back(Long(0));
    args.push_back(Long(0));
    args.push_back(Text(text));
    args.push_back(std::move(v));
    return Invoke(control, L"SetInfo", std::move(args));
}

std::wstring GetInfo(IDispatch* control, long code, Variant v = {}) {
    std::vector<Variant> args;
    args.push_back(Long(code));
    args.push_back(Long(0));
    args.push_back(Text(L""));
    args.push_back(std::move(v));
    return Invoke(control, L"GetInfo", std::move(args));
}

class Commands : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        ASSERT_EQ(factory.CreateInstance(nullptr, IID_IDispatch, control.PutVoid()), S_OK);
    }
    void TearDown() override {
        control.Reset();
        ::OleUninitialize();
    }

    ComPtr<IDispatch> control;
    static inline win::ax::ClassFactory<ombrix::COmbrixCtrl> factory;
};

// A control that no container has activated has no client object: its commands report failure in
// their own form, and its answers come from its own state.
TEST_F(Commands, BeforeActivationEachCodeReportsInItsForm) {
    char block[16] = {};
    Variant address = Long(static_cast<long>(reinterpret_cast<uintptr_t>(block)));
    auto at = [&] { return Long(V_I4(address.Get())); };
    EXPECT_EQ(SetInfo(control.Get(), 17, {}, at()), L"BOOL:0");
    EXPECT_EQ(SetInfo(control.Get(), 41, {}, at()), L"BOOL:0");
    EXPECT_EQ(SetInfo(control.Get(), 25, {}, at()), L"EMPTY");
    EXPECT_EQ(SetInfo(control.Get(), 203), L"BOOL:0");
    EXPECT_EQ(SetInfo(control.Get(), 16), L"EMPTY");
    EXPECT_EQ(SetInfo(control.Get(), 232), L"EMPTY");
    EXPECT_EQ(SetInfo(control.Get(), 95), L"BOOL:0");  // visual PTZ: not built
    EXPECT_EQ(SetInfo(control.Get(), 221), L"EMPTY");  // no server description
    EXPECT_EQ(GetInfo(control.Get(), 0), L"BOOL:0");
    EXPECT_EQ(GetInfo(control.Get(), 86), L"I4:0");
    EXPECT_EQ(GetInfo(control.Get(), 121, at()), L"BOOL:0");
    EXPECT_EQ(GetInfo(control.Get(), 10, at()), L"EMPTY");

    std::vector<Variant> two;
    two.push_back(Long(0));
    two.push_back(Long(0));
    EXPECT_EQ(Invoke(control.Get(), L"GetRemotControlPrev", std::move(two)), L"I4:0");
    std::vector<Variant> one;
    one.push_back(Long(1));
    EXPECT_EQ(Invoke(control.Get(), L"GetSVRRecordStatus", std::move(one)), L"I4:-1");
    EXPECT_EQ(Invoke(control.Get(), L"ShowCamMenuX", {}), L"BOOL:0");
    EXPECT_EQ(Invoke(control.Get(), L"ShowZoomMenu", {}), L"BOOL:-1");
    EXPECT_EQ(Invoke(control.Get(), L"OptionX", {}), L"BOOL:-1");  // no window: nothing shown
}

// A container that asks for a control safe for untrusted callers keeps its page from naming a
// device or an address: here a named pipe stands for the device.
TEST_F(Commands, ASafeContainersPageWritesCapturesOnlyToPlainFiles) {
    auto pipe = [](const wchar_t* name) {
        return win::UniqueFile(::CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                                                  0, 4096, 0, nullptr));
    };
    auto connected = [](const win::UniqueFile& end) {
        OVERLAPPED overlapped{};
        win::UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        overlapped.hEvent = event.Get();
        if (::ConnectNamedPipe(end.Get(), &overlapped)) return true;
        DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) ::CancelIo(end.Get());
        return error == ERROR_PIPE_CONNECTED;
    };
    win::UniqueFile refused = pipe(L"\\\\.\\pipe\\ombrix_refused.dat");
    win::UniqueFile taken = pipe(L"\\\\.\\pipe\\ombrix_taken.dat");
    ASSERT_TRUE(refused && taken);

    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, safety.PutVoid()), S_OK);
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    EXPECT_EQ(SetInfo(control.Get(), 227, L"\\\\.\\pipe\\ombrix_refused"), L"EMPTY");
    EXPECT_FALSE(connected(refused));

    // The host's own code may name what it likes.
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, 0), S_OK);
    SetInfo(control.Get(), 227, L"\\\\.\\pipe\\ombrix_taken");
    EXPECT_TRUE(connected(taken));
    SetInfo(control.Get(), 229);
}

// A host in the control's process asks for a password hint with a record, is told on its own window,
// and fetches the hint; once the container asks for safety, neither code runs.
TEST_F(Commands, AccountRequestsAnswerTheHostsWindowAndNotAnUntrustedCaller) {
    win::Winsock winsock;
    support::SideScript script;
    script.replies[0x45] = support::Cat({{1, 4}, support::Text("blue")});
    support::FakeSideServer server(script);
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    link::AccountRequestRecord record{};
    record.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    std::strcpy(record.address, "127.0.0.1");
    record.commandPort = server.CommandPort();
    record.dataPort = server.DataPort();
    std::strcpy(record.user, "admin");
    auto at = [](void* p) { return Long(static_cast<long>(reinterpret_cast<uintptr_t>(p))); };
    auto result = [window](DWORD waitMs) -> std::optional<WPARAM> {
        const DWORD end = ::GetTickCount() + waitMs;
        MSG msg;
        while (!::PeekMessageW(&msg, window, login::WM_PWD_RESULT, login::WM_PWD_RESULT, PM_REMOVE)) {
            const auto left = static_cast<int32_t>(end - ::GetTickCount());
            if (left <= 0) return std::nullopt;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_POSTMESSAGE);
        }
        return msg.wParam;
    };

    EXPECT_EQ(SetInfo(control.Get(), 85, {}, at(&record)), L"EMPTY");
    EXPECT_EQ(result(10000), static_cast<WPARAM>(login::AccountResult::Hint));
    char hint[65] = {};
    EXPECT_EQ(GetInfo(control.Get(), 85, at(hint)), L"EMPTY");
    EXPECT_STREQ(hint, "blue");

    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, safety.PutVoid()), S_OK);
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    char refused[65] = {};
    EXPECT_EQ(GetInfo(control.Get(), 85, at(refused)), L"EMPTY");
    EXPECT_EQ(refused[0], '\0');
    EXPECT_EQ(SetInfo(control.Get(), 85, {}, at(&record)), L"EMPTY");
    EXPECT_EQ(SetInfo(control.Get(), 84, {}, at(&record)), L"EMPTY");
    EXPECT_FALSE(result(500));
    safety.Reset();
    control.Reset();  // the control's worker ends with it
    EXPECT_EQ(server.Sessions().size(), 1u);
    ::DestroyWindow(window);
}

}  // namespace
