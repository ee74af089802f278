// Settings of the installation, read from the settings file in the install folder.
#pragma once

#include <string>
#include <string_view>

namespace core {

inline constexpr wchar_t kSettingsFile[] = L"Ombrix.ini";
inline constexpr std::wstring_view kDefaultGuestAccount = L"PLOMB";
inline constexpr std::wstring_view kDefaultUpdateAccount = L"kirbel";

// A guest account word is exactly five letters A to Z, in either case, kept as written.
bool IsGuestAccountWord(std::wstring_view word) noexcept;

// An update account word is exactly six letters A to Z, in either case, kept as written.
bool IsUpdateAccountWord(std::wstring_view word) noexcept;

struct InstallSettings {
    // The user name and, the same word, the password of a control until its properties name an
    // account.
    std::wstring guestAccount{kDefaultGuestAccount};
    // What the client library is told, before it connects, when the user passed the word
    // verification: the installation's token for it, which the library reads from the same file.
    // Any text of 1 to 63 characters; empty when the file has none, and no login is verified.
    std::wstring verifiedLoginToken;
    // The update server of the online update, until the page names one ([Update] Host): a host
    // name or dotted address of at most 127 characters; empty when the file names none, and no
    // check reaches a server. Its account word ([Update] Account) is the user name and, the same
    // word, the password. The library reads the manifest's key ([Update] PublicKey) itself.
    std::wstring updateHost;
    std::wstring updateAccount{kDefaultUpdateAccount};
};

// Reads `installFolder`\Ombrix.ini. A missing folder, file or key, or a malformed value, gives the
// default of that setting.
InstallSettings ReadInstallSettings(std::wstring_view installFolder);

}  // namespace core
