// One connection point of a control: the sinks of one outgoing interface. It lives inside its
// container and counts its references there.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <vector>

#include "win/com.h"

namespace win::ax {

class ConnectionPoint : public IConnectionPoint {
  public:
    ConnectionPoint(IConnectionPointContainer& container, const IID& iid) noexcept : container_(container), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    // A copy of the connected sinks, for firing while handlers may unadvise.
    template <typename I>
    std::vector<ComPtr<I>> Snapshot() const {
        std::vector<ComPtr<I>> out;
        out.reserve(sinks_.size());
        for (const Sink& s : sinks_)
            if (auto p = s.sink.template As<I>(iid_)) out.push_back(std::move(p));
        return out;
    }
    bool Empty() const noexcept { return sinks_.empty(); }
    void Clear() noexcept { sinks_.clear(); }
    const IID& Iid() const noexcept { return iid_; }

    // IUnknown (the references are the container's)
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return container_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return container_.Release(); }

    // IConnectionPoint
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

  private:
    struct Sink {
        DWORD cookie;
        ComPtr<IUnknown> sink;  // as the sink's interface, held as IUnknown
    };
    IConnectionPointContainer& container_;
    const IID& iid_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace win::ax
