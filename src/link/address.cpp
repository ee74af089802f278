#include "link/address.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include "win/socket.h"
#include "win/text.h"
#include "core/connection_settings.h"

namespace link {

bool IsInvalidIPString(std::wstring_view text) {
    std::string bytes = win::ToAnsi(text);
    if (bytes.empty() || bytes.find('\0') != std::string::npos) return true;
    return ::inet_addr(bytes.c_str()) == INADDR_NONE;
}

std::wstring ResolveHost(std::wstring_view address, DWORD timeoutMs, HANDLE stop) {
    if (address == L"127.0.0.1") return std::wstring(address);
    std::wstring host = core::StripUrl(address);
    if (host.empty() || !IsInvalidIPString(host)) return host;

    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    win::AddressList found;
    if (win::LookUp(host, {}, hints, timeoutMs, stop, found) != win::Io::Done) return host;
    wchar_t text[64];
    DWORD size = 64;
    if (::WSAAddressToStringW(found->ai_addr, static_cast<DWORD>(found->ai_addrlen), nullptr, text, &size) != 0)
        return host;
    return text;
}

}  // namespace link
