/*
 * Keeps the sinks that a container connects to one outgoing interface and lists them on request.
 * Advise checks that a sink answers for the interface, holds a reference to it and returns a
 * cookie, by which Unadvise finds it again. EnumConnections hands out a copy of the list as it
 * stood at the call.
 */
#include "win/activex/connection.h"

#include <olectl.h>

#include <algorithm>

#include "win/activex/enumerator.h"

namespace win::ax {

namespace {

struct Connection {
    ComPtr<IUnknown> sink;
    DWORD cookie;
};

// The receiver must release the raw pointer, so a temporary takes a reference of its own and gives
// it up to the result.
CONNECTDATA CopyConnection(const Connection& c) noexcept {
    return CONNECTDATA{ComPtr<IUnknown>(c.sink).Detach(), c.cookie};
}

using ConnectionEnumerator = Enumerator<IEnumConnections, CONNECTDATA, Connection, &CopyConnection>;

}  // namespace

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = &container_;
    container_.AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (cookie) *cookie = 0;
    if (!sink || !cookie) return E_POINTER;
    return ComBoundary([&] {
        ComPtr<IUnknown> held;
        HRESULT hr = sink->QueryInterface(iid_, held.PutVoid());
        if (FAILED(hr) && dispinterface_) hr = sink->QueryInterface(IID_IDispatch, held.PutVoid());
        if (FAILED(hr) || !held) return CONNECT_E_CANNOTCONNECT;
        // The pointer is kept exactly as QueryInterface gave it, because Snapshot casts it back
        // without asking again. A throw from push_back comes before the cookie is written, so the
        // caller's cookie then stays 0.
        sinks_.push_back(Sink{nextCookie_, std::move(held)});
        *cookie = nextCookie_++;
        if (nextCookie_ == 0) nextCookie_ = 1;  // 0 is never a cookie
        return S_OK;
    });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
    auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    // The sink's release may call back into us (even Advise): take it out of the list first.
    ComPtr<IUnknown> gone = std::move(it->sink);
    sinks_.erase(it);
    return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    *connections = nullptr;
    return ComBoundary([&] {
        // The copy holds its own references, so a later Advise or Unadvise does not disturb an
        // enumeration under way.
        std::vector<Connection> copy;
        copy.reserve(sinks_.size());
        for (const Sink& s : sinks_)
            copy.push_back(Connection{s.sink, s.cookie});
        return ConnectionEnumerator::Create(std::move(copy), connections);
    });
}

}  // namespace win::ax
