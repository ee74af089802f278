// The ways one property exchange routine runs: with its defaults, against the control's own
// stream format, and against a container's property bag (a page's PARAM tags).
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <functional>

#include "win/activex/persist.h"

namespace win::ax {

using ExchangeRoutine = std::function<void(PropertyExchange&)>;

// Every property takes its default.
void ExchangeDefaults(const ExchangeRoutine& exchange);

// The stream format, all little-endian:
//   header: magic "OMXP", format version (16 bits), record count (16 bits), the control's data
//           version (32 bits, 0 when it has none), the byte count of the records (32 bits);
//   record: type (16 bits), name length in UTF-16 units (16 bits), the name, value byte count
//           (32 bits), the value (bool 1 byte, 16-bit or 32-bit integer, or UTF-16 text).
// A load reads and checks everything before the routine runs, so that a truncated or damaged
// stream (STG_E_READFAULT, E_FAIL) leaves the properties as they were. A property that has no
// record of its type takes its default.
HRESULT LoadFromStream(IStream& stream, const ExchangeRoutine& exchange);
HRESULT SaveToStream(IStream& stream, const ExchangeRoutine& exchange);
uint32_t StreamSize(const ExchangeRoutine& exchange);

// Each property is read by name and coerced to its type; a missing or uncoercible one takes its
// default (and an uncoercible one is reported to `log`). The data version is "_Version".
HRESULT LoadFromBag(IPropertyBag& bag, IErrorLog* log, const ExchangeRoutine& exchange);
HRESULT SaveToBag(IPropertyBag& bag, const ExchangeRoutine& exchange);

}  // namespace win::ax
