#include "value_text.h"

#include <olectl.h>

#include <cwchar>
#include <iterator>

#include "win/com.h"

namespace host {

namespace {

// Long texts (a whole data record, say) are cut so that one event stays one readable line.
constexpr size_t kMaxText = 160;

struct NamedResult {
    HRESULT hr;
    const wchar_t* name;
};
constexpr NamedResult kResults[] = {
    {S_OK, L"S_OK"},
    {S_FALSE, L"S_FALSE"},
    {E_NOTIMPL, L"E_NOTIMPL"},
    {E_FAIL, L"E_FAIL"},
    {E_UNEXPECTED, L"E_UNEXPECTED"},
    {E_INVALIDARG, L"E_INVALIDARG"},
    {E_NOINTERFACE, L"E_NOINTERFACE"},
    {E_OUTOFMEMORY, L"E_OUTOFMEMORY"},
    {E_POINTER, L"E_POINTER"},
    {DISP_E_UNKNOWNNAME, L"DISP_E_UNKNOWNNAME"},
    {DISP_E_MEMBERNOTFOUND, L"DISP_E_MEMBERNOTFOUND"},
    {DISP_E_BADPARAMCOUNT, L"DISP_E_BADPARAMCOUNT"},
    {DISP_E_TYPEMISMATCH, L"DISP_E_TYPEMISMATCH"},
    {DISP_E_EXCEPTION, L"DISP_E_EXCEPTION"},
    {DISP_E_PARAMNOTOPTIONAL, L"DISP_E_PARAMNOTOPTIONAL"},
    {REGDB_E_CLASSNOTREG, L"REGDB_E_CLASSNOTREG"},
    {CO_E_CLASSSTRING, L"CO_E_CLASSSTRING"},
    {CLASS_E_NOAGGREGATION, L"CLASS_E_NOAGGREGATION"},
    {OLEOBJ_S_INVALIDVERB, L"OLEOBJ_S_INVALIDVERB"},
    {OLEOBJ_E_NOVERBS, L"OLEOBJ_E_NOVERBS"},
    {CONNECT_E_NOCONNECTION, L"CONNECT_E_NOCONNECTION"},
};

std::wstring Quoted(std::wstring_view text) {
    std::wstring out = L"\"";
    out.append(text.substr(0, kMaxText));
    if (text.size() > kMaxText) out.append(L"...");
    out.push_back(L'"');
    return out;
}

std::wstring DateText(DATE date) {
    SYSTEMTIME t{};
    if (!::VariantTimeToSystemTime(date, &t)) return L"(bad date)";
    wchar_t buffer[32];
    std::swprintf(buffer, std::size(buffer), L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return buffer;
}

}  // namespace

std::wstring ValueText(const VARIANT& value) {
    win::Variant v;
    if (FAILED(::VariantCopyInd(v.Get(), const_cast<VARIANT*>(&value)))) return L"(unreadable)";
    const VARIANT& c = *v.Get();
    if (V_VT(&c) & VT_ARRAY) return L"[array]";
    switch (V_VT(&c)) {
        case VT_EMPTY:
            return L"(empty)";
        case VT_NULL:
            return L"null";
        case VT_BOOL:
            return V_BOOL(&c) ? L"True" : L"False";
        case VT_BSTR:
            return Quoted(V_BSTR(&c) ? std::wstring_view(V_BSTR(&c), ::SysStringLen(V_BSTR(&c))) : L"");
        case VT_DATE:
            return DateText(V_DATE(&c));
        case VT_ERROR:
            return L"error " + ResultName(V_ERROR(&c));
        case VT_DISPATCH:
            return V_DISPATCH(&c) ? L"[object]" : L"null";
        case VT_UNKNOWN:
            return V_UNKNOWN(&c) ? L"[object]" : L"null";
        default:
            break;
    }
    win::Variant text;
    if (FAILED(::VariantChangeTypeEx(text.Get(), v.Get(), LOCALE_INVARIANT, 0, VT_BSTR)))
        return L"(type " + std::to_wstring(V_VT(&c)) + L")";
    return std::wstring(V_BSTR(text.Get()), ::SysStringLen(V_BSTR(text.Get())));
}

std::wstring ResultName(HRESULT hr) {
    for (const NamedResult& r : kResults)
        if (r.hr == hr) return r.name;
    wchar_t buffer[16];
    std::swprintf(buffer, std::size(buffer), L"0x%08lX", static_cast<unsigned long>(hr));
    return buffer;
}

}  // namespace host
