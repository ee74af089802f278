// A small base for the container's own COM objects: one reference count, and QueryInterface over
// the listed interfaces. Objects are made only through MakeComObject, which hands out the first
// reference.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <tuple>
#include <utility>

#include "win/com.h"

namespace host {

// `Interfaces` are the COM interfaces the object answers for, each found by its own IID; the
// first one also gives the object's IUnknown. Interfaces that a listed one derives from (IOleWindow
// under IOleInPlaceSite, say) are added by the derived class in QueryExtra.
template <typename... Interfaces>
class ComObject : public Interfaces... {
  public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        if (iid == IID_IUnknown) {
            *out = static_cast<First*>(this);
        } else {
            ((iid == __uuidof(Interfaces) ? (*out = static_cast<Interfaces*>(this), true) : false) || ...);
        }
        if (!*out) *out = QueryExtra(iid);
        if (!*out) return E_NOINTERFACE;
        static_cast<IUnknown*>(static_cast<First*>(this))->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    virtual void* QueryExtra(REFIID) { return nullptr; }

  private:
    std::atomic<ULONG> refs_{1};
};

template <typename T, typename... Args>
win::ComPtr<T> MakeComObject(Args&&... args) {
    return win::ComPtr<T>::Attach(new T(std::forward<Args>(args)...));
}

}  // namespace host
