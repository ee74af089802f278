// The IEnumXxx pattern over a copy of a list: IEnumConnectionPoints, IEnumConnections.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <memory>
#include <utility>
#include <vector>

#include "win/com.h"
#include "win/module.h"

namespace win::ax {

// `Held` is what the list keeps (it owns its references); `Out(const Held&)` gives the caller's
// copy of one element, with a reference of its own.
template <typename IEnum, typename Item, typename Held, auto Out>
class Enumerator final : public IEnum {
  public:
    static HRESULT Create(std::vector<Held> items, IEnum** out) {
        if (!out) return E_POINTER;
        *out = std::make_unique<Enumerator>(std::move(items)).release();
        return S_OK;
    }
    explicit Enumerator(std::vector<Held> items) noexcept : items_(std::move(items)) { module::ObjectCreated(); }
    ~Enumerator() { module::ObjectDestroyed(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(IEnum)) {
            *out = static_cast<IEnum*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ::InterlockedIncrement(&refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = ::InterlockedDecrement(&refs_);
        if (n == 0) std::unique_ptr<Enumerator> last(this);
        return n;
    }

    STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && next_ < items_.size(); ++n)
            out[n] = Out(items_[next_++]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        const size_t left = items_.size() - next_;
        next_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        next_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnum** out) override {
        return ComBoundary([&] {
            HRESULT hr = Create(items_, out);
            if (SUCCEEDED(hr)) static_cast<Enumerator*>(*out)->next_ = next_;
            return hr;
        });
    }

  private:
    std::vector<Held> items_;
    size_t next_ = 0;
    LONG refs_ = 1;
};

}  // namespace win::ax
