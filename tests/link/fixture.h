// The link's objects as the control builds them, around a fake client object, for the tests of
// SetInfo, GetInfo and the menus.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/busy_notice.h"
#include "core/client_library.h"
#include "core/connection_settings.h"
#include "core/connection_status.h"
#include "core/properties.h"
#include "core/server_information.h"
#include "fake_client.h"
#include "link/account_requests.h"
#include "link/capture_files.h"
#include "link/command_multiplexer.h"
#include "link/control_menus.h"
#include "link/host_callback.h"
#include "link/link_state.h"
#include "link/link_view.h"
#include "link/server_queries.h"
#include "platform/server_info.h"
#include "win/com.h"
#include "win/dispatch.h"
#include "win/menu.h"

namespace test {

struct NoObserver : core::PropertyObserver {
    void OnPropertyChanged() override {}
    void OnLayoutPropertyChanged() override {}
};

// VARIANT arguments as pages and hosts pass them.
inline win::dispatch::RawVariant Empty() {
    return {};
}
inline win::dispatch::RawVariant Null() {
    win::dispatch::RawVariant v;
    V_VT(v.value.Get()) = VT_NULL;
    return v;
}
inline win::dispatch::RawVariant Word(uint32_t word) {
    win::dispatch::RawVariant v;
    V_VT(v.value.Get()) = VT_I4;
    V_I4(v.value.Get()) = static_cast<LONG>(word);
    return v;
}
inline win::dispatch::RawVariant Text(const wchar_t* text) {
    win::dispatch::RawVariant v;
    V_VT(v.value.Get()) = VT_BSTR;
    V_BSTR(v.value.Get()) = ::SysAllocString(text);
    return v;
}
inline win::dispatch::RawVariant AddressOf(void* block) {
    return Word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)));
}
inline win::dispatch::RawVariant ByRef(LONG* value) {
    win::dispatch::RawVariant v;
    V_VT(v.value.Get()) = VT_BYREF | VT_I4;
    V_I4REF(v.value.Get()) = value;
    return v;
}

inline bool IsEmpty(const win::Variant& v) {
    return V_VT(v.Get()) == VT_EMPTY;
}
// The VT_BOOL result's value, or 99 when the result is not VT_BOOL.
inline int BoolOf(const win::Variant& v) {
    return V_VT(v.Get()) == VT_BOOL ? V_BOOL(v.Get()) : 99;
}

class LinkFixture : public ::testing::Test {
  protected:
    LinkFixture()
        : status(statusEvent),
          properties(connection, observer),
          busy({.text = [this](std::wstring_view) { return noticeText; },
                .window = [] { return HWND(nullptr); },
                .closeWait = std::chrono::milliseconds(3000)}),
          view(state, status, connection),
          menus({.text = [](std::wstring_view key) { return std::wstring(key); },
                 .window = [this] { return window; },
                 .cameraNameShown = [this] { return cameraNameSwitch; },
                 .displayMode = [this] { return displayMode; }},
                view, serverInfo, updates, routes),
          host(this),
          commands({.client = client,
                    .busy = busy,
                    .link = state,
                    .serverInfo = serverInfo,
                    .properties = properties,
                    .menus = menus,
                    .hostCallback = host,
                    .captures = captures,
                    .window = [this] { return window; },
                    .untrustedCaller = [this] { return untrusted; },
                    .hooks = {.setAlternateBackground = [this](bool on) { alternateBackground = on; }},
                    .accounts = &accounts}),
          queries({.client = client,
                   .busy = busy,
                   .link = view,
                   .untrustedCaller = [this] { return untrusted; },
                   .accounts = &accounts}) {}

    ~LinkFixture() override { serverInfo.Clear(); }

    // Gives the link a server description, as a login does.
    void Login(const streamclient::ServerInfo& record) {
        serverInfo.Attach([&](const streamclient::ServerInfo*& slot) { slot = &record; });
        connection.Lock()->loggedIn = true;
    }
    void NoClient() { client.release(); }

    win::Variant Set(int code, int index = 0, int camera = 0, const std::wstring& text = {},
                     const win::dispatch::RawVariant& v = {}) {
        return commands.SetInfo(code, index, camera, text, v);
    }
    win::Variant Get(int code, int index = 0, const win::dispatch::RawVariant& v = {}) {
        return queries.GetInfo(code, index, {}, v);
    }

    // The busy notice's text, one of this fixture's own: a notice whose thread a loaded machine left
    // running past the close wait outlives its test, and a test that looks for its own notice must
    // not take that one for it.
    const std::wstring noticeText = L"Sending " + std::to_wstring(++fixtures_);
    FakeClient fake;
    core::ClientObject client{&fake};
    win::UniqueHandle statusEvent;
    link::LinkState state;
    core::ConnectionStatus status;
    win::Guarded<core::ConnectionSettings> connection;
    NoObserver observer;
    core::ControlProperties properties;
    core::BusyNotice busy;
    core::ServerInformation serverInfo;
    link::LinkView view;
    win::CommandUpdates updates;
    win::CommandRoutes routes;
    HWND window = nullptr;
    bool cameraNameSwitch = false;  // the video options' camera-name switch
    int32_t displayMode = 0;        // the viewer objects' display mode
    link::ControlMenus menus;
    link::HostCallback host;
    link::CaptureFiles captures;
    link::AccountRequests accounts;
    bool untrusted = false;
    std::optional<bool> alternateBackground;  // what code 89 told the video window
    link::CommandMultiplexer commands;
    link::ServerQueries queries;

  private:
    static inline int fixtures_ = 0;
};

}  // namespace test
