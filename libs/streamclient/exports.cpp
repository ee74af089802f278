// The two exports of the library.
#include <memory>
#include <new>

#include "client.h"

namespace streamclient {

extern "C" WebCamClient* __cdecl CreateWebCam(const ClientOpenRecord* record) noexcept {
    if (!record || !IsKnownOpenRecord(*record)) return nullptr;
    try {
        auto client = std::make_unique<Client>(*record);
        if (!client->Start()) return nullptr;
        return client.release();  // owned by the caller until ReleaseWebCam
    } catch (...) {
        return nullptr;
    }
}

extern "C" void __cdecl ReleaseWebCam(WebCamClient* client) noexcept {
    if (!client) return;
    std::unique_ptr<Client> owned(static_cast<Client*>(client));
    owned->Close();
}

}  // namespace streamclient
