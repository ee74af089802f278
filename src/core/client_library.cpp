#include "core/client_library.h"

namespace core {

ClientLibrary::ClientLibrary() : library_(win::Library::Load(streamclient::kLibraryFile)) {
    folders_ = InstallFoldersOf(library_.Path());
    library_.Require(win::Entry{streamclient::kCreateWebCamName, &create_},
                     win::Entry{streamclient::kReleaseWebCamName, &release_});
}

ClientObject ClientLibrary::CreateClient() const noexcept {
    if (!create_) return {};
    return ClientObject(create_(&streamclient::kControlOpenRecord), ClientReleaser(release_));
}

}  // namespace core
