// The control in our own container: repeated embedding leaves nothing behind, and a handler may
// release the control from inside one of its events.
#include <memory>
#include <string>

#include "container.h"
#include "control_fixture.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 330, 250};
constexpr int kCycles = 50;

struct Listener final : host::ContainerListener {
    std::function<void(const host::EventCall&)> onEvent;
    void OnControlEvent(const host::EventCall& call) override {
        if (onEvent) onEvent(call);
    }
};

using EmbeddingTest = SystemTest;

TEST_F(EmbeddingTest, RepeatedEmbeddingLeavesNothingBehind) {
    TestWindow window;
    Listener listener;
    {
        auto factory = Module().Factory();
        ASSERT_TRUE(factory);
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            win::ComPtr<IUnknown> control;
            ASSERT_HRESULT_SUCCEEDED(factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid()));
            host::ControlContainer container(listener);
            ASSERT_HRESULT_SUCCEEDED(container.Embed(control.Get(), window.Hwnd(), kArea)) << "cycle " << cycle;
            control.Reset();
            HWND hwnd = container.ControlWindow();
            ASSERT_TRUE(container.IsInPlaceActive() && ::IsWindow(hwnd)) << "cycle " << cycle;
            Pump(20);  // what the control posts itself at creation runs
            EXPECT_EQ(container.Close(), 0u) << "the container's last Release, cycle " << cycle;
            EXPECT_FALSE(::IsWindow(hwnd)) << "cycle " << cycle;
        }
        // A reference held anywhere keeps the module loaded; the count is what says so.
        win::ComPtr<IUnknown> held;
        ASSERT_HRESULT_SUCCEEDED(factory->CreateInstance(nullptr, IID_IUnknown, held.PutVoid()));
        EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
        EXPECT_EQ(held.Detach()->Release(), 0u);
        ASSERT_HRESULT_SUCCEEDED(factory->LockServer(TRUE));
        EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
        factory->LockServer(FALSE);
    }
    Pump(100);
    EXPECT_EQ(Module().CanUnloadNow(), S_OK);
}

TEST_F(EmbeddingTest, AHandlerMayReleaseTheControlFromInsideMouseDown) {
    TestWindow window;
    Listener listener;
    auto container = std::make_unique<host::ControlContainer>(listener);
    {
        auto control = CreateControl();
        ASSERT_TRUE(control);
        ASSERT_HRESULT_SUCCEEDED(container->Embed(control.Get(), window.Hwnd(), kArea));
    }
    ASSERT_TRUE(container->Events()) << "no events: " << std::hex << container->EventsResult();
    HWND hwnd = container->ControlWindow();
    ASSERT_TRUE(::IsWindow(hwnd));

    std::wstring heard;
    listener.onEvent = [&](const host::EventCall& call) {
        if (call.Name() != L"MouseDown" || !container) return;
        heard = call.Text();
        container.reset();  // the control is still inside its own window procedure here
    };
    PostClick(hwnd, 10, 12);
    EXPECT_TRUE(Pump(5000, [&] { return !container; })) << "no MouseDown";
    Pump(200);  // the button's release reaches a window that is gone
    EXPECT_EQ(heard, L"MouseDown(Button=1, Shift=0, x=10, y=12)");
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(Module().CanUnloadNow(), S_OK);
}

}  // namespace

}  // namespace systemtest
