// What the end-to-end tests share: the control's DLL loaded by path (no registration needed), a
// top-level window to embed it in, and a message pump.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>

#include "win/com.h"
#include "win/window.h"

namespace systemtest {

// Loaded once per process and kept: a test asks it whether it could be unloaded.
class ControlModule {
  public:
    static ControlModule& Get();

    bool IsLoaded() const noexcept { return module_ != nullptr; }
    win::ComPtr<IClassFactory> Factory() const;
    HRESULT CanUnloadNow() const;

  private:
    ControlModule();
    HMODULE module_ = nullptr;
    HRESULT(STDAPICALLTYPE* getClassObject_)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT(STDAPICALLTYPE* canUnloadNow_)() = nullptr;
};

class TestWindow final : public win::Window {
  public:
    TestWindow();
};

// Runs messages until `until` answers true or `timeoutMs` pass; returns what `until` last answered.
bool Pump(DWORD timeoutMs, const std::function<bool()>& until = {});

// A left button press and release at (x, y) of the window's client area, posted.
void PostClick(HWND hwnd, int x, int y);

// Each test runs in an OLE apartment of its own, with the control's DLL loaded.
class SystemTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    ControlModule& Module() { return ControlModule::Get(); }
    win::ComPtr<IUnknown> CreateControl();
};

}  // namespace systemtest
