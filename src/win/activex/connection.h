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
    // A dispinterface's point also takes a sink that answers only for IDispatch, as some script
    // hosts' sinks do.
    ConnectionPoint(IConnectionPointContainer& container, const IID& iid, bool dispinterface) noexcept
        : container_(container), iid_(iid), dispinterface_(dispinterface) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    // A copy of the connected sinks, for firing while handlers may unadvise. `I` is the point's
    // interface (IDispatch for a dispinterface).
    template <typename I>
    std::vector<ComPtr<I>> Snapshot() const {
        std::vector<ComPtr<I>> out;
        out.reserve(sinks_.size());
        for (const Sink& s : sinks_)
            out.emplace_back(static_cast<I*>(s.sink.Get()));
        return out;
    }
    bool Empty() const noexcept { return sinks_.empty(); }
    // A sink's release may call back (to Unadvise, say): the list is emptied before any goes.
    void Clear() noexcept {
        std::vector<Sink> gone;
        gone.swap(sinks_);
    }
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
        ComPtr<IUnknown> sink;  // the pointer that QueryInterface gave for the point's interface
    };
    IConnectionPointContainer& container_;
    const IID& iid_;
    bool dispinterface_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace win::ax
