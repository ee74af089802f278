// Settings of the installation, read from the settings file in the install folder.
#pragma once

#include <string>
#include <string_view>

namespace core {

inline constexpr wchar_t kSettingsFile[] = L"Ombrix.ini";
inline constexpr std::wstring_view kDefaultGuestAccount = L"PLOMB";

// A guest account word is exactly five letters A to Z, in either case, kept as written.
bool IsGuestAccountWord(std::wstring_view word) noexcept;

struct InstallSettings {
    // The user name and, the same word, the password of a control until its properties name an
    // account.
    std::wstring guestAccount{kDefaultGuestAccount};
    // What the client library is told, before it connects, when the user passed the word
    // verification: the installation's token for it, which the library reads from the same file.
    // Any text of 1 to 63 characters; empty when the file has none, and no login is verified.
    std::wstring verifiedLoginToken;
};

// Reads `installFolder`\Ombrix.ini. A missing folder, file or key, or a malformed value, gives the
// default of that setting.
InstallSettings ReadInstallSettings(std::wstring_view installFolder);

}  // namespace core
