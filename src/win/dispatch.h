// The dispatch table: one entry binds a name of the type library to a member function of the
// object that owns the feature. Argument and result conversions are deduced from the member's
// signature; arguments are coerced the way script engines need (by-reference values, numbers
// given as strings, and so on). Dispatch ids come from the type library, by name.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "win/com.h"

namespace win::dispatch {

// The automation type of a C++ parameter or result.
template <typename T>
struct TypeOf;
template <>
struct TypeOf<void> {
    static constexpr VARTYPE vt = VT_EMPTY;
};
template <>
struct TypeOf<bool> {
    static constexpr VARTYPE vt = VT_BOOL;
};
template <>
struct TypeOf<int16_t> {
    static constexpr VARTYPE vt = VT_I2;
};
template <>
struct TypeOf<int32_t> {
    static constexpr VARTYPE vt = VT_I4;
};
template <>
struct TypeOf<long> {
    static constexpr VARTYPE vt = VT_I4;
};
template <>
struct TypeOf<float> {
    static constexpr VARTYPE vt = VT_R4;
};
template <>
struct TypeOf<double> {
    static constexpr VARTYPE vt = VT_R8;
};
template <>
struct TypeOf<std::wstring> {
    static constexpr VARTYPE vt = VT_BSTR;
};
template <>
struct TypeOf<Variant> {
    static constexpr VARTYPE vt = VT_VARIANT;
};
template <>
struct TypeOf<ComPtr<IDispatch>> {
    static constexpr VARTYPE vt = VT_DISPATCH;
};
template <>
struct TypeOf<ComPtr<IUnknown>> {
    static constexpr VARTYPE vt = VT_UNKNOWN;
};
// Dates travel as automation dates; a distinct type keeps them apart from plain doubles.
struct Date {
    DATE value = 0;
};
template <>
struct TypeOf<Date> {
    static constexpr VARTYPE vt = VT_DATE;
};

// A VARIANT argument as the caller gave it: a by-reference value keeps its reference, so its data
// word is still the caller's address (where Variant reads through it).
struct RawVariant {
    Variant value;
};
template <>
struct TypeOf<RawVariant> {
    static constexpr VARTYPE vt = VT_VARIANT;
};

template <typename T>
using Plain = std::remove_cvref_t<T>;

// Reads argument `src`, through a reference, as T.
template <typename T>
HRESULT FromVariantInd(const VARIANT& src, T& out) {
    Variant v;
    HRESULT hr = ::VariantCopyInd(v.Get(), const_cast<VARIANT*>(&src));
    if (FAILED(hr)) return hr;
    if constexpr (std::is_same_v<T, Variant>) {
        out = std::move(v);
        return S_OK;
    } else {
        if (V_VT(v.Get()) != TypeOf<T>::vt) {
            hr = ::VariantChangeType(v.Get(), v.Get(), VARIANT_ALPHABOOL, TypeOf<T>::vt);
            if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        }
        const VARIANT& c = *v.Get();
        if constexpr (std::is_same_v<T, bool>)
            out = V_BOOL(&c) != VARIANT_FALSE;
        else if constexpr (std::is_same_v<T, int16_t>)
            out = V_I2(&c);
        else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, long>)
            out = V_I4(&c);
        else if constexpr (std::is_same_v<T, float>)
            out = V_R4(&c);
        else if constexpr (std::is_same_v<T, double>)
            out = V_R8(&c);
        else if constexpr (std::is_same_v<T, Date>)
            out.value = V_DATE(&c);
        else if constexpr (std::is_same_v<T, std::wstring>)
            out = V_BSTR(&c) ? std::wstring(V_BSTR(&c), ::SysStringLen(V_BSTR(&c))) : std::wstring();
        else if constexpr (std::is_same_v<T, ComPtr<IDispatch>>)
            out = ComPtr<IDispatch>(V_DISPATCH(&c));
        else if constexpr (std::is_same_v<T, ComPtr<IUnknown>>)
            out = ComPtr<IUnknown>(V_UNKNOWN(&c));
        else
            static_assert(sizeof(T) == 0, "no automation type for this parameter");
        return S_OK;
    }
}

// Reads argument `src` as T; fails with DISP_E_TYPEMISMATCH when it can't be coerced.
template <typename T>
HRESULT FromVariant(const VARIANT& src, T& out) {
    if constexpr (std::is_same_v<T, RawVariant>)
        return ::VariantCopy(out.value.Reset(), const_cast<VARIANT*>(&src));
    else
        return FromVariantInd(src, out);
}

// Writes `value` into the caller's VARIANT (which is empty).
template <typename T>
void ToVariant(T&& value, VARIANT* out) {
    using P = Plain<T>;
    ::VariantInit(out);
    if constexpr (std::is_same_v<P, Variant>) {
        value.MoveTo(out);
    } else {
        V_VT(out) = TypeOf<P>::vt;
        if constexpr (std::is_same_v<P, bool>)
            V_BOOL(out) = value ? VARIANT_TRUE : VARIANT_FALSE;
        else if constexpr (std::is_same_v<P, int16_t>)
            V_I2(out) = value;
        else if constexpr (std::is_same_v<P, int32_t> || std::is_same_v<P, long>)
            V_I4(out) = value;
        else if constexpr (std::is_same_v<P, float>)
            V_R4(out) = value;
        else if constexpr (std::is_same_v<P, double>)
            V_R8(out) = value;
        else if constexpr (std::is_same_v<P, Date>)
            V_DATE(out) = value.value;
        else if constexpr (std::is_same_v<P, std::wstring>)
            V_BSTR(out) = Bstr(value).Detach();
        else if constexpr (std::is_same_v<P, ComPtr<IDispatch>>)
            V_DISPATCH(out) = ComPtr<IDispatch>(value).Detach();
        else if constexpr (std::is_same_v<P, ComPtr<IUnknown>>)
            V_UNKNOWN(out) = ComPtr<IUnknown>(value).Detach();
        else
            static_assert(sizeof(P) == 0, "no automation type for this result");
    }
}

// What a member function looks like, whatever its qualifiers.
template <typename F>
struct MemberTraits;
template <typename C, typename R, typename... A>
struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<Plain<A>...>;
};
template <typename C, typename R, typename... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {};
template <typename C, typename R, typename... A>
struct MemberTraits<R (C::*)(A...) noexcept> : MemberTraits<R (C::*)(A...)> {};
template <typename C, typename R, typename... A>
struct MemberTraits<R (C::*)(A...) const noexcept> : MemberTraits<R (C::*)(A...)> {};

using Invoker = HRESULT (*)(void* root, const DISPPARAMS& params, VARIANT* result, UINT* argErr);

struct Entry {
    std::wstring_view name;
    Invoker call;  // the method, or the property's get
    Invoker put;   // the property's put; null for methods
    VARTYPE result;
    std::span<const VARTYPE> args;
};

// Unpacks the positional arguments (the DISPPARAMS hold them last first) and calls the member.
template <auto Accessor, auto Fn, typename Root>
HRESULT CallMember(void* root, const DISPPARAMS& params, VARIANT* result, UINT* argErr) {
    using Traits = MemberTraits<decltype(Fn)>;
    using Args = typename Traits::Args;
    constexpr UINT count = std::tuple_size_v<Args>;
    if (params.cArgs != count) return DISP_E_BADPARAMCOUNT;
    Args args;
    HRESULT hr = S_OK;
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((SUCCEEDED(hr) ? (hr = FromVariant(params.rgvarg[count - 1 - I], std::get<I>(args)),
                           FAILED(hr) && argErr ? (*argErr = count - 1 - I, 0) : 0)
                        : 0),
         ...);
    }
    (std::make_index_sequence<count>());
    if (FAILED(hr)) return hr;
    auto& owner = std::invoke(Accessor, *static_cast<Root*>(root));
    if constexpr (std::is_void_v<typename Traits::Result>) {
        std::apply([&](auto&... a) { (owner.*Fn)(a...); }, args);
        if (result) ::VariantInit(result);
    } else {
        auto value = std::apply([&](auto&... a) { return (owner.*Fn)(a...); }, args);
        if (result) ToVariant(std::move(value), result);
    }
    return S_OK;
}

template <typename Fn>
struct ArgTypes;
template <typename... A>
struct ArgTypes<std::tuple<A...>> {
    static constexpr std::array<VARTYPE, sizeof...(A)> value{TypeOf<A>::vt...};
};

// The root's accessor for members of the root itself.
template <typename Root>
Root& Self(Root& root) {
    return root;
}

// A method: `Method<Root, &Root::Feature, &Feature::Member>(L"Name")`; the accessor is a data
// member or a member function of the root that gives the owning feature.
template <typename Root, auto Accessor, auto Fn>
constexpr Entry Method(std::wstring_view name) {
    using Traits = MemberTraits<decltype(Fn)>;
    return Entry{name, &CallMember<Accessor, Fn, Root>, nullptr, TypeOf<Plain<typename Traits::Result>>::vt,
                 ArgTypes<typename Traits::Args>::value};
}

// A property: the getter takes nothing and returns T; the setter takes T.
template <typename Root, auto Accessor, auto Get, auto Put>
constexpr Entry Property(std::wstring_view name) {
    using GetTraits = MemberTraits<decltype(Get)>;
    return Entry{name,
                 &CallMember<Accessor, Get, Root>,
                 &CallMember<Accessor, Put, Root>,
                 TypeOf<Plain<typename GetTraits::Result>>::vt,
                 {}};
}

// The table of one dispinterface, bound to its type information.
class Table {
  public:
    explicit Table(std::span<const Entry> entries) : entries_(entries) {}

    // Reads the interface's names and ids from its type information; fails when an entry's name is
    // not in it.
    HRESULT Bind(ITypeInfo* info);
    bool IsBound() const noexcept { return bound_; }

    // Names resolve without regard to case, through the type information.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* root, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argErr) const;

    // Differences between the entries and the type information, one line each; empty when they agree.
    std::vector<std::wstring> Mismatches(ITypeInfo* info) const;

  private:
    struct Bound {
        DISPID id;
        const Entry* entry;
    };
    std::span<const Entry> entries_;
    std::vector<Bound> byId_;       // sorted by id
    std::vector<DISPID> declared_;  // every id of the interface, sorted
    ComPtr<ITypeInfo> info_;
    bool bound_ = false;
};

// Event arguments, from C++ values; `FillArgs` writes them last first, as DISPPARAMS want them.
template <typename... A>
void FillArgs(VARIANT* out, A&&... args) {
    constexpr size_t n = sizeof...(A);
    size_t i = 0;
    ((ToVariant(std::forward<A>(args), &out[n - 1 - i++])), ...);
}

}  // namespace win::dispatch
