// COM ownership: interface pointers, BSTRs and VARIANTs, and the boundary where exceptions
// become HRESULTs.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace win {

template <typename I>
class ComPtr {
  public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own.
    explicit ComPtr(I* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) noexcept : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Adopts a reference that the caller already owns.
    static ComPtr Attach(I* p) noexcept {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    I* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept {
        if (I* p = std::exchange(p_, nullptr)) p->Release();
    }
    I* Get() const noexcept { return p_; }
    I* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    I** Put() noexcept {
        Reset();
        return &p_;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    template <typename Q>
    ComPtr<Q> As(REFIID iid) const noexcept {
        ComPtr<Q> q;
        if (p_) p_->QueryInterface(iid, q.PutVoid());
        return q;
    }

  private:
    I* p_ = nullptr;
};

class Bstr {
  public:
    Bstr() noexcept = default;
    explicit Bstr(std::wstring_view s) : b_(::SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {
        if (!b_ && !s.empty()) throw std::bad_alloc();
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    Bstr& operator=(Bstr&& o) noexcept {
        std::swap(b_, o.b_);
        return *this;
    }
    ~Bstr() { ::SysFreeString(b_); }

    static Bstr Attach(BSTR b) noexcept {
        Bstr s;
        s.b_ = b;
        return s;
    }
    BSTR Get() const noexcept { return b_; }
    BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
    BSTR* Put() noexcept {
        ::SysFreeString(std::exchange(b_, nullptr));
        return &b_;
    }
    std::wstring_view View() const noexcept {
        return b_ ? std::wstring_view(b_, ::SysStringLen(b_)) : std::wstring_view();
    }

  private:
    BSTR b_ = nullptr;
};

class Variant {
  public:
    Variant() noexcept { ::VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& o) noexcept : v_(o.v_) { ::VariantInit(&o.v_); }
    Variant& operator=(Variant&& o) noexcept {
        std::swap(v_, o.v_);
        return *this;
    }
    ~Variant() { ::VariantClear(&v_); }
    // Hands the value to a caller-owned VARIANT, leaving this one empty.
    void MoveTo(VARIANT* out) noexcept {
        *out = v_;
        ::VariantInit(&v_);
    }
    VARIANT* Get() noexcept { return &v_; }
    const VARIANT* Get() const noexcept { return &v_; }
    VARIANT* Reset() noexcept {
        ::VariantClear(&v_);
        return &v_;
    }

  private:
    VARIANT v_;
};

// Runs `body` (returning HRESULT) so that no exception leaves a COM method.
template <typename Body>
HRESULT ComBoundary(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace win
