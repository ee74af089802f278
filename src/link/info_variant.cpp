#include "link/info_variant.h"

namespace link {

std::optional<uint32_t> ValueOf(const VARIANT& v) noexcept {
    VARTYPE type = V_VT(&v) & VT_TYPEMASK;
    if (type == VT_EMPTY || type == VT_NULL) return std::nullopt;
    win::Variant plain;
    if (FAILED(::VariantCopyInd(plain.Get(), const_cast<VARIANT*>(&v)))) return std::nullopt;
    if (V_VT(plain.Get()) == VT_EMPTY || V_VT(plain.Get()) == VT_NULL) return std::nullopt;
    // Words above 0x7FFFFFFF come from script engines as unsigned or as doubles.
    win::Variant word;
    if (SUCCEEDED(::VariantChangeType(word.Get(), plain.Get(), 0, VT_I4)))
        return static_cast<uint32_t>(V_I4(word.Get()));
    if (SUCCEEDED(::VariantChangeType(word.Get(), plain.Get(), 0, VT_UI4))) return V_UI4(word.Get());
    return std::nullopt;
}

void* AddressOf(const VARIANT& v) noexcept {
    if (V_VT(&v) & VT_BYREF) return V_BYREF(&v);
    switch (V_VT(&v)) {
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return reinterpret_cast<void*>(static_cast<uintptr_t>(V_UI4(&v)));
        default:
            return nullptr;
    }
}

win::Variant BoolResult(ResultForm form, bool ok) {
    win::Variant result;
    if (form == ResultForm::Bool1 || form == ResultForm::Bool) {
        V_VT(result.Get()) = VT_BOOL;
        V_BOOL(result.Get()) = !ok ? VARIANT_FALSE : form == ResultForm::Bool1 ? 1 : VARIANT_TRUE;
    }
    return result;
}

win::Variant IntResult(int32_t value) {
    win::Variant result;
    V_VT(result.Get()) = VT_INT;
    V_INT(result.Get()) = value;
    return result;
}

win::Variant I4Result(int32_t value) {
    win::Variant result;
    V_VT(result.Get()) = VT_I4;
    V_I4(result.Get()) = value;
    return result;
}

win::Variant TextResult(std::wstring_view text) {
    win::Variant result;
    V_VT(result.Get()) = VT_BSTR;
    V_BSTR(result.Get()) = win::Bstr(text).Detach();
    return result;
}

}  // namespace link
