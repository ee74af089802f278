// The host's message loop, whole or for a while.
#pragma once

#include <windows.h>

#include <functional>

namespace host {

class HostWindow;

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop(HostWindow& window);

// Runs until `done` answers true or `timeoutMs` have passed; returns what `done` last answered.
// A WM_QUIT met meanwhile is posted again for the outer loop and ends the wait.
bool PumpMessages(HostWindow& window, DWORD timeoutMs, const std::function<bool()>& done = {});

}  // namespace host
