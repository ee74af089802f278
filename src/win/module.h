// What exists once per loaded module: the count of its live objects and of the locks its clients
// hold, which DllCanUnloadNow reads, and the class factory that makes its controls.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <memory>
#include <new>

#include "win/com.h"

namespace win {

namespace module {
// Every COM object of the module counts itself from its construction to its destruction.
void ObjectCreated() noexcept;
void ObjectDestroyed() noexcept;
// IClassFactory::LockServer and the references held on the module's static class factories.
void Lock() noexcept;
void Unlock() noexcept;
LONG ObjectCount() noexcept;
LONG LockCount() noexcept;
// S_OK when no object is alive and no lock is held (DllCanUnloadNow), S_FALSE otherwise.
HRESULT CanUnloadNow() noexcept;
}  // namespace module

namespace ax {

// The class factory of one object type: a static object of the module, whose references lock the
// module. T is default-constructible and is made with one reference, which CreateInstance hands to
// QueryInterface and then drops.
template <typename T>
class ClassFactory final : public IClassFactory {
  public:
    constexpr ClassFactory() noexcept = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        module::Lock();
        return 2;  // a static object: the count is the module's
    }
    STDMETHODIMP_(ULONG) Release() override {
        module::Unlock();
        return 1;
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return ComBoundary([&] {
            // The object owns itself from here on: its last Release deletes it.
            T* object = std::make_unique<T>().release();
            HRESULT hr = object->QueryInterface(iid, out);
            object->Release();
            return hr;
        });
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lock ? module::Lock() : module::Unlock();
        return S_OK;
    }
};

}  // namespace ax
}  // namespace win
