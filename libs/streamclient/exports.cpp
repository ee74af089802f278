// The two exports of the library.
#include <memory>
#include <new>

#include "client.h"

namespace streamclient {

extern "C" WebCamClient* __cdecl CreateWebCam(const ClientOpenRecord* record) noexcept {
    if (!record || !IsKnownOpenRecord(*record)) return nullptr;
    try {
        return std::make_unique<Client>(*record).release();  // owned by the caller until ReleaseWebCam
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" void __cdecl ReleaseWebCam(WebCamClient* client) noexcept {
    if (!client) return;
    std::unique_ptr<Client> owned(static_cast<Client*>(client));
    owned->Close();
}

}  // namespace streamclient
