// Server addresses as the page gives them: a host name, a dotted address, or a URL around either.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace link {

// True when the text is not a dotted IPv4 address, as the system's parser reads one.
bool IsInvalidIPString(std::wstring_view text);

// A name that takes longer than this to look up is used as it is: the client library gives up on
// a connect after as long, lookup included. It bounds every lookup the user-interface thread
// makes, so a name server that does not answer holds the host no longer than that.
inline constexpr DWORD kLookupTimeoutMs = 4000;

// The address reduced to its host and, for a name, looked up: the first IPv4 address of the
// answer in dotted form. "127.0.0.1" and dotted addresses are never looked up; "file:///"
// anywhere means this machine; a name that can't be looked up within `timeoutMs`, or before
// `stop` is set, is given back as it is.
std::wstring ResolveHost(std::wstring_view address, DWORD timeoutMs = kLookupTimeoutMs, HANDLE stop = nullptr);

}  // namespace link
