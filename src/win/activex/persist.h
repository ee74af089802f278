// Property exchange: one routine of the control's names each persistent property with its default;
// the same routine loads and saves, through a stream or through a container's property bag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win::ax {

class PropertyExchange {
  public:
    virtual ~PropertyExchange() = default;
    virtual bool IsLoading() const = 0;
    // The saved data's version (written on save; on load the version found, or `current` when
    // the data has none).
    virtual void Version(uint32_t& version, uint32_t current) = 0;
    virtual void Exchange(std::wstring_view name, bool& value, bool defaultValue) = 0;
    virtual void Exchange(std::wstring_view name, int16_t& value, int16_t defaultValue) = 0;
    virtual void Exchange(std::wstring_view name, int32_t& value, int32_t defaultValue) = 0;
    virtual void Exchange(std::wstring_view name, std::wstring& value, std::wstring_view defaultValue) = 0;
};

}  // namespace win::ax
