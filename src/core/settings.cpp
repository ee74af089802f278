#include "core/settings.h"

#include <windows.h>

#include <algorithm>

namespace core {

bool IsGuestAccountWord(std::wstring_view word) noexcept {
    return word.size() == 5 && std::all_of(word.begin(), word.end(), [](wchar_t c) {
               return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
           });
}

bool IsUpdateAccountWord(std::wstring_view word) noexcept {
    return word.size() == 6 && std::all_of(word.begin(), word.end(), [](wchar_t c) {
               return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
           });
}

InstallSettings ReadInstallSettings(std::wstring_view installFolder) {
    InstallSettings settings;
    // Without a folder the bare file name would be looked for in the Windows folder.
    if (installFolder.empty()) return settings;
    const std::wstring path = std::wstring(installFolder) + L"\\" + kSettingsFile;

    // Room for more than a valid word, so that a longer value is seen as such and not cut to fit.
    wchar_t value[16] = {};
    const DWORD length = ::GetPrivateProfileStringW(L"Guest", L"Account", L"", value, 16, path.c_str());
    const std::wstring_view word(value, length);
    if (IsGuestAccountWord(word)) settings.guestAccount = word;

    wchar_t token[65] = {};
    const DWORD tokenLength = ::GetPrivateProfileStringW(L"Login", L"VerifiedToken", L"", token, 65, path.c_str());
    if (tokenLength > 0 && tokenLength < 64) settings.verifiedLoginToken.assign(token, tokenLength);

    // A host that does not fit the descriptor's field is no host: a cut name is another server.
    wchar_t host[130] = {};
    const DWORD hostLength = ::GetPrivateProfileStringW(L"Update", L"Host", L"", host, 130, path.c_str());
    if (hostLength < 128) settings.updateHost.assign(host, hostLength);
    wchar_t account[16] = {};
    const DWORD accountLength = ::GetPrivateProfileStringW(L"Update", L"Account", L"", account, 16, path.c_str());
    if (IsUpdateAccountWord(std::wstring_view(account, accountLength)))
        settings.updateAccount.assign(account, accountLength);
    return settings;
}

}  // namespace core
