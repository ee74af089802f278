// The control in the system's ATL container (AtlAxAttachControl), which skips InitNew and so
// leaves the control to take its defaults by itself; events through a sink of our own.
#include <string>
#include <vector>

#include "control_fixture.h"
#include "event_sink.h"
#include "win/handle.h"

namespace systemtest {

namespace {

// Keeps each event as one text, so that the test can compare the name and the arguments together.
struct Recorder final : host::EventListener {
    std::vector<std::wstring> events;
    void OnControlEvent(const host::EventCall& call) override { events.push_back(call.Text()); }
};

using AtlContainerTest = SystemTest;

TEST_F(AtlContainerTest, HostsTheControlAndDeliversItsEvents) {
    win::UniqueModule atl(::LoadLibraryW(L"atl.dll"));
    ASSERT_TRUE(atl);
    using AttachFn = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    auto attach = reinterpret_cast<AttachFn>(::GetProcAddress(atl.Get(), "AtlAxAttachControl"));
    ASSERT_TRUE(attach);

    TestWindow window;
    // The site's 320 by 240 pixels are the size the control's window must take on below; a STATIC
    // without a border has a client area as large as itself.
    HWND site = ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 320, 240,
                                  window.Hwnd(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(site);
    auto control = CreateControl();
    ASSERT_TRUE(control);
    win::ComPtr<IUnknown> atlContainer;
    ASSERT_HRESULT_SUCCEEDED(attach(control.Get(), site, atlContainer.Put()));

    auto inPlace = control.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_TRUE(inPlace);
    HWND hwnd = nullptr;
    ASSERT_HRESULT_SUCCEEDED(inPlace->GetWindow(&hwnd));
    ASSERT_TRUE(::IsChild(site, hwnd));
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 240);

    auto events = std::make_shared<host::EventInterface>();
    ASSERT_HRESULT_SUCCEEDED(events->Load(control.Get()));
    EXPECT_TRUE(events->Find(-605)) << "the stock MouseDown is part of the events";
    auto points = control.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(points);
    win::ComPtr<IConnectionPoint> point;
    ASSERT_HRESULT_SUCCEEDED(points->FindConnectionPoint(events->Iid(), point.Put()));
    Recorder recorder;
    // The recorder is declared before the sink, so it is still there when the sink pointer goes.
    // After Advise the control reports to the sink until Unadvise is given the cookie.
    auto sink = host::MakeComObject<host::EventSink>(events, recorder);
    DWORD cookie = 0;
    ASSERT_HRESULT_SUCCEEDED(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie));

    PostClick(hwnd, 5, 6);
    Pump(5000, [&] { return !recorder.events.empty(); });
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_TRUE(recorder.events.front().starts_with(L"MouseDown(Button=1, Shift=0")) << recorder.events.front();

    // The connection is ended and each further pointer let go before the site is destroyed. A
    // reference left in point, points, inPlace or atlContainer could keep the control's count
    // above 0 in the last check.
    EXPECT_HRESULT_SUCCEEDED(point->Unadvise(cookie));
    point.Reset();
    points.Reset();
    inPlace.Reset();
    atlContainer.Reset();
    ::DestroyWindow(site);  // the ATL site closes the control and lets it go
    EXPECT_FALSE(::IsWindow(hwnd));
    // Detach hands over the pointer, so that the test sees the count Release returns and the smart
    // pointer does not release again.
    EXPECT_EQ(control.Detach()->Release(), 0u);
}

}  // namespace

}  // namespace systemtest
