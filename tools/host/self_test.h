// The host's self-test: it embeds the control, checks it in place, calls it, hears an event from
// it and closes it, printing one line per check.
#pragma once

#include <string>

namespace host {

class HostWindow;

// Returns the process's exit status: 0 when every check passed.
int RunSelfTest(HostWindow& window, const std::wstring& progId, const std::wstring& method);

// Writes a line to the standard output (UTF-8), or to the debugger when there is none.
void PrintLine(std::wstring_view line);

}  // namespace host
