/*
 * Joins a table's entries to the ids that type information gives their names, then routes
 * automation calls by id. Bind comes first: it fills the sorted lists that Invoke searches and the
 * type information that GetIDsOfNames asks. Bind and Mismatches share one walk over the
 * interface's members, but Mismatches reads only the entries and the interface passed in, so it
 * also works on a table that was never bound.
 */
#include "win/dispatch.h"

#include <algorithm>

namespace win::dispatch {

namespace {

// The -1 makes the system measure `b`, so `b` must end in a null while `a` need not. That is why
// callers holding a view as the second name copy it into a wstring first.
bool SameName(std::wstring_view a, const wchar_t* b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// Calls `each(id, name, kind, result type, argument types)` for every member of the interface.
template <typename Each>
HRESULT ForEachMember(ITypeInfo* info, Each&& each) {
    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    // The counts are copied out because `attr` is gone after the release below.
    const WORD funcs = attr->cFuncs, vars = attr->cVars;
    info->ReleaseTypeAttr(attr);
    for (WORD i = 0; i < funcs; ++i) {
        FUNCDESC* fd = nullptr;
        // A member whose description can't be read is skipped without failing the walk, so Bind
        // won't declare it and Mismatches sees its entry as missing.
        if (FAILED(info->GetFuncDesc(i, &fd))) continue;
        Bstr name;
        info->GetDocumentation(fd->memid, name.Put(), nullptr, nullptr, nullptr);
        std::vector<VARTYPE> args;
        for (SHORT a = 0; a < fd->cParams; ++a)
            args.push_back(fd->lprgelemdescParam[a].tdesc.vt);
        VARTYPE result = fd->elemdescFunc.tdesc.vt;
        // Both mean "nothing returned" here, and VT_EMPTY is what TypeOf<void> gives an entry.
        if (result == VT_VOID || result == VT_HRESULT) result = VT_EMPTY;
        each(fd->memid, name.View(), false, result, args);
        info->ReleaseFuncDesc(fd);
    }
    for (WORD i = 0; i < vars; ++i) {
        VARDESC* vd = nullptr;
        if (FAILED(info->GetVarDesc(i, &vd))) continue;
        Bstr name;
        info->GetDocumentation(vd->memid, name.Put(), nullptr, nullptr, nullptr);
        each(vd->memid, name.View(), true, vd->elemdescVar.tdesc.vt, std::vector<VARTYPE>{});
        info->ReleaseVarDesc(vd);
    }
    return S_OK;
}

// Pointers to interfaces are described as VT_PTR to a user type; what we compare is the kind.
VARTYPE Normalise(VARTYPE vt) {
    return vt == VT_PTR || vt == VT_USERDEFINED ? VARTYPE{VT_DISPATCH} : vt;
}

}  // namespace

HRESULT Table::Bind(ITypeInfo* info) {
    if (!info) return E_POINTER;
    std::vector<std::pair<std::wstring, DISPID>> names;
    declared_.clear();
    HRESULT hr = ForEachMember(info, [&](DISPID id, std::wstring_view name, bool, VARTYPE, const auto&) {
        // The view points into a Bstr that lives for one step of the walk, so the name is copied.
        names.emplace_back(std::wstring(name), id);
        declared_.push_back(id);
    });
    if (FAILED(hr)) return hr;
    std::sort(declared_.begin(), declared_.end());
    byId_.clear();
    // byId_ keeps the address of each entry, so the array behind the span must outlive the table.
    for (const Entry& e : entries_) {
        auto it =
            std::find_if(names.begin(), names.end(), [&](const auto& n) { return SameName(e.name, n.first.c_str()); });
        if (it == names.end()) return TYPE_E_ELEMENTNOTFOUND;
        byId_.push_back({it->second, &e});
    }
    std::sort(byId_.begin(), byId_.end(), [](const Bound& a, const Bound& b) { return a.id < b.id; });
    info_ = ComPtr<ITypeInfo>(info);
    bound_ = true;
    return S_OK;
}

// Names of members without an entry resolve too; the refusal comes later, from Invoke.
HRESULT Table::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
    if (!info_) return E_UNEXPECTED;
    return info_->GetIDsOfNames(names, count, ids);
}

HRESULT Table::Invoke(void* root, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argErr) const {
    if (!params) return E_INVALIDARG;
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id, [](const Bound& b, DISPID v) { return b.id < v; });
    // lower_bound gives the first id not below the one asked for, so equality is still to be
    // checked. With ids 1, 2 and 3 declared and entries for 1 and 3, id 2 lands on 3 and answers
    // E_NOTIMPL, while id 9 answers DISP_E_MEMBERNOTFOUND.
    if (it == byId_.end() || it->id != id) {
        // Declared but not built yet, or not ours at all.
        return std::binary_search(declared_.begin(), declared_.end(), id) ? E_NOTIMPL : DISP_E_MEMBERNOTFOUND;
    }
    const Entry& e = *it->entry;
    // Tested before the get and method flags, so a call carrying both kinds is a put.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (!e.put) return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
        // The new value arrives as a named argument, but CallMember reads positions only, so it is
        // passed on unnamed. cArgs is kept, so a put with an extra index fails there with
        // DISP_E_BADPARAMCOUNT.
        DISPPARAMS value{params->rgvarg, nullptr, params->cArgs, 0};
        return e.put(root, value, nullptr, argErr);
    }
    // Method and get flags lead to the same `call`, so either one, or both together, reaches a
    // method or a getter.
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    Variant ignored;
    return e.call(root, *params, result ? result : ignored.Get(), argErr);
}

std::vector<std::wstring> Table::Mismatches(ITypeInfo* info) const {
    std::vector<std::wstring> out;
    std::vector<const Entry*> seen;
    ForEachMember(
        info, [&](DISPID, std::wstring_view name, bool isProperty, VARTYPE result, const std::vector<VARTYPE>& args) {
            bool bound = false;
            for (const Entry& e : entries_) {
                if (!SameName(e.name, std::wstring(name).c_str())) continue;
                bound = true;
                seen.push_back(&e);
                // A put function is what marks an entry as a property.
                if (isProperty != (e.put != nullptr))
                    out.push_back(std::wstring(name) + L": method and property mixed up");
                if (Normalise(result) != Normalise(e.result))
                    out.push_back(std::wstring(name) + L": result type differs");
                if (args.size() != e.args.size()) {
                    out.push_back(std::wstring(name) + L": argument count differs");
                    // Comparing by position would run past the shorter list; the entry already
                    // counts as seen.
                    continue;
                }
                for (size_t i = 0; i < args.size(); ++i)
                    if (Normalise(args[i]) != Normalise(e.args[i]))
                        out.push_back(std::wstring(name) + L": argument " + std::to_wstring(i + 1) + L" type differs");
            }
            // A member without an entry would answer E_NOTIMPL.
            if (!bound) out.push_back(std::wstring(name) + L": not bound");
        });
    for (const Entry& e : entries_) {
        // Counted by address, so this is how many members of the interface matched this very
        // entry.
        auto n = std::count(seen.begin(), seen.end(), &e);
        if (n == 0) out.push_back(std::wstring(e.name) + L": not in the type library");
        if (n > 1) out.push_back(std::wstring(e.name) + L": bound twice");
    }
    // Two entries with one name each match the member once and pass the count above, so pairs are
    // compared here. Starting at i + 1 reports a pair once.
    for (size_t i = 0; i < entries_.size(); ++i)
        for (size_t j = i + 1; j < entries_.size(); ++j)
            if (SameName(entries_[i].name, std::wstring(entries_[j].name).c_str()))
                out.push_back(std::wstring(entries_[i].name) + L": two entries");
    return out;
}

}  // namespace win::dispatch
