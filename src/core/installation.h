// The installation this control runs from: the client library loaded from the control's own
// folder, the folders found from it, and the settings file that lies there.
#pragma once

#include <string>

#include "core/client_library.h"
#include "core/install.h"
#include "core/settings.h"

namespace core {

inline constexpr wchar_t kStringTableFile[] = L"Wordlist_8200.xml";

class Installation {
  public:
    // Loads the client library and reads the settings file beside it.
    Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const ClientLibrary& Client() const noexcept { return client_; }
    const InstallFolders& Folders() const noexcept { return client_.Folders(); }
    const InstallSettings& Settings() const noexcept { return settings_; }

    // The string table's path: in the install folder, or the bare file name when the folder is
    // not known.
    std::wstring StringTablePath() const;

    // The install folder, for the page.
    std::wstring GetOCXPath() const { return Folders().root; }

  private:
    ClientLibrary client_;
    InstallSettings settings_;
};

}  // namespace core
