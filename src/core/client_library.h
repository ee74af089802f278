// The client library, loaded from the control's own folder for as long as its owner lives.
#pragma once

#include <memory>

#include "core/install.h"
#include "platform/streamclient.h"
#include "win/library.h"

namespace core {

// Gives a client object back to the library that made it.
class ClientReleaser {
  public:
    ClientReleaser() noexcept = default;
    explicit ClientReleaser(streamclient::ReleaseWebCamFn release) noexcept : release_(release) {}
    void operator()(streamclient::WebCamClient* client) const noexcept {
        if (release_) release_(client);
    }

  private:
    streamclient::ReleaseWebCamFn release_ = nullptr;
};
using ClientObject = std::unique_ptr<streamclient::WebCamClient, ClientReleaser>;

class ClientLibrary {
  public:
    // Loads the library. When it is missing or lacks an entry point, no client object can be made;
    // the install folders are known whenever the file itself could be loaded.
    ClientLibrary();
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    explicit operator bool() const noexcept { return static_cast<bool>(library_); }
    const InstallFolders& Folders() const noexcept { return folders_; }

    // A new client object, or null when the library is absent or refuses. Every object must be
    // released before the library goes.
    ClientObject CreateClient() const noexcept;

  private:
    win::Library library_;
    streamclient::CreateWebCamFn create_ = nullptr;
    streamclient::ReleaseWebCamFn release_ = nullptr;
    InstallFolders folders_;
};

}  // namespace core
