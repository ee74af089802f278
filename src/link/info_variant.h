// The VARIANT forms of SetInfo and GetInfo: what the last argument's data word carries, and the
// shapes of their results.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "win/com.h"

namespace link {

// The argument as a 32-bit value, the way pages pass numbers (a by-reference value is read through
// its reference, other numeric types and numeric texts are converted); nothing for an empty or
// null VARIANT and for one that holds no number.
std::optional<uint32_t> ValueOf(const VARIANT& v) noexcept;

// The argument as the address of a caller's block: a by-reference VARIANT's reference, or the word
// of a 32-bit integer. Null for an empty or null VARIANT, for any other type, and for address 0.
void* AddressOf(const VARIANT& v) noexcept;

// How a code reports its outcome.
enum class ResultForm : uint8_t {
    Empty,  // nothing
    Bool1,  // VT_BOOL holding 1 or 0
    Bool,   // VT_BOOL holding VARIANT_TRUE (-1) or 0
    Int,    // VT_INT
    I4,     // VT_I4
    Text,   // VT_BSTR
};

// A result in one of the boolean forms; any other form gives an empty VARIANT.
win::Variant BoolResult(ResultForm form, bool ok);
// What a code reports when it could not do its work: FALSE in the boolean forms, else nothing.
inline win::Variant Failure(ResultForm form) {
    return BoolResult(form, false);
}
win::Variant IntResult(int32_t value);
win::Variant I4Result(int32_t value);
win::Variant TextResult(std::wstring_view text);

}  // namespace link
