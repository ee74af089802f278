// Values and results as the host's event list shows them.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace host {

// "12", "True", "\"text\"", "2024-05-01 12:00:00", "[object]"; by-reference values are read through.
std::wstring ValueText(const VARIANT& value);

// "E_NOTIMPL", "DISP_E_UNKNOWNNAME", or "0x80004005" for results without a well-known name.
std::wstring ResultName(HRESULT hr);

}  // namespace host
