#include "win/activex/exchange.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "win/com.h"

namespace win::ax {

namespace {

class DefaultsExchange final : public PropertyExchange {
  public:
    bool IsLoading() const override { return true; }
    void Version(uint32_t& version, uint32_t current) override { version = current; }
    void Exchange(std::wstring_view, bool& value, bool defaultValue) override { value = defaultValue; }
    void Exchange(std::wstring_view, int16_t& value, int16_t defaultValue) override { value = defaultValue; }
    void Exchange(std::wstring_view, int32_t& value, int32_t defaultValue) override { value = defaultValue; }
    void Exchange(std::wstring_view, std::wstring& value, std::wstring_view defaultValue) override {
        value = defaultValue;
    }
};

// ---- The stream format ----

constexpr uint32_t kMagic = 0x50584D4F;  // "OMXP"
constexpr uint16_t kFormat = 1;
// Far above what a control saves; a larger count is damage, not data.
constexpr uint32_t kMaxRecordBytes = 1u << 20;
constexpr uint16_t kMaxNameLength = 256;

struct StreamHeader {
    uint32_t magic;
    uint16_t format;
    uint16_t records;
    uint32_t dataVersion;
    uint32_t recordBytes;
};
static_assert(sizeof(StreamHeader) == 16);

enum class RecordType : uint16_t { Bool = 1, Int16 = 2, Int32 = 3, Text = 4 };

using Value = std::variant<bool, int16_t, int32_t, std::wstring>;

class ByteWriter {
  public:
    template <typename T>
    void Put(const T& value) {
        PutBytes(&value, sizeof value);
    }
    void PutBytes(const void* data, size_t size) {
        const size_t at = bytes_.size();
        bytes_.resize(at + size);
        if (size) std::memcpy(&bytes_[at], data, size);
    }
    const std::vector<std::byte>& Bytes() const noexcept { return bytes_; }

  private:
    std::vector<std::byte> bytes_;
};

// Reads fixed-size values and runs from a buffer; every read checks what is left.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}
    template <typename T>
    bool Get(T& value) noexcept {
        return GetBytes(&value, sizeof value);
    }
    bool GetBytes(void* out, size_t size) noexcept {
        if (size > bytes_.size()) return false;
        if (size) std::memcpy(out, bytes_.data(), size);
        bytes_ = bytes_.subspan(size);
        return true;
    }
    size_t Left() const noexcept { return bytes_.size(); }

  private:
    std::span<const std::byte> bytes_;
};

class StreamSaver final : public PropertyExchange {
  public:
    bool IsLoading() const override { return false; }
    void Version(uint32_t& version, uint32_t current) override { version = dataVersion_ = current; }
    void Exchange(std::wstring_view name, bool& value, bool) override {
        const uint8_t b = value ? 1 : 0;
        Record(name, RecordType::Bool, &b, sizeof b);
    }
    void Exchange(std::wstring_view name, int16_t& value, int16_t) override {
        Record(name, RecordType::Int16, &value, sizeof value);
    }
    void Exchange(std::wstring_view name, int32_t& value, int32_t) override {
        Record(name, RecordType::Int32, &value, sizeof value);
    }
    void Exchange(std::wstring_view name, std::wstring& value, std::wstring_view) override {
        Record(name, RecordType::Text, value.data(), value.size() * sizeof(wchar_t));
    }

    // The whole stream: header and records.
    std::vector<std::byte> Finish() const {
        if (count_ > UINT16_MAX || records_.Bytes().size() > kMaxRecordBytes) throw std::length_error("properties");
        const StreamHeader header{kMagic, kFormat, static_cast<uint16_t>(count_), dataVersion_,
                                  static_cast<uint32_t>(records_.Bytes().size())};
        ByteWriter out;
        out.Put(header);
        out.PutBytes(records_.Bytes().data(), records_.Bytes().size());
        return out.Bytes();
    }

  private:
    void Record(std::wstring_view name, RecordType type, const void* value, size_t size) {
        if (name.empty() || name.size() > kMaxNameLength || size > kMaxRecordBytes) throw std::length_error("property");
        records_.Put(static_cast<uint16_t>(type));
        records_.Put(static_cast<uint16_t>(name.size()));
        records_.PutBytes(name.data(), name.size() * sizeof(wchar_t));
        records_.Put(static_cast<uint32_t>(size));
        records_.PutBytes(value, size);
        ++count_;
    }

    ByteWriter records_;
    size_t count_ = 0;
    uint32_t dataVersion_ = 0;
};

// Parses the records; false when any is damaged, of an unknown type, or named twice.
bool ParseRecords(ByteReader reader, uint16_t count, std::map<std::wstring, Value, std::less<>>& out) {
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t type = 0, nameLength = 0;
        uint32_t size = 0;
        if (!reader.Get(type) || !reader.Get(nameLength) || nameLength == 0 || nameLength > kMaxNameLength)
            return false;
        std::wstring name(nameLength, L'\0');
        if (!reader.GetBytes(name.data(), nameLength * sizeof(wchar_t)) || !reader.Get(size) || size > reader.Left())
            return false;
        Value value;
        switch (static_cast<RecordType>(type)) {
            case RecordType::Bool: {
                uint8_t b = 0;
                if (size != sizeof b || !reader.Get(b) || b > 1) return false;
                value = b == 1;
                break;
            }
            case RecordType::Int16: {
                int16_t v = 0;
                if (size != sizeof v || !reader.Get(v)) return false;
                value = v;
                break;
            }
            case RecordType::Int32: {
                int32_t v = 0;
                if (size != sizeof v || !reader.Get(v)) return false;
                value = v;
                break;
            }
            case RecordType::Text: {
                if (size % sizeof(wchar_t)) return false;
                std::wstring text(size / sizeof(wchar_t), L'\0');
                if (!reader.GetBytes(text.data(), size)) return false;
                value = std::move(text);
                break;
            }
            default:
                return false;
        }
        if (!out.emplace(std::move(name), std::move(value)).second) return false;
    }
    return reader.Left() == 0;
}

class StreamLoader final : public PropertyExchange {
  public:
    StreamLoader(std::map<std::wstring, Value, std::less<>> values, uint32_t dataVersion)
        : values_(std::move(values)), dataVersion_(dataVersion) {}
    bool IsLoading() const override { return true; }
    void Version(uint32_t& version, uint32_t current) override { version = dataVersion_ ? dataVersion_ : current; }
    void Exchange(std::wstring_view name, bool& value, bool defaultValue) override { Take(name, value, defaultValue); }
    void Exchange(std::wstring_view name, int16_t& value, int16_t defaultValue) override {
        Take(name, value, defaultValue);
    }
    void Exchange(std::wstring_view name, int32_t& value, int32_t defaultValue) override {
        Take(name, value, defaultValue);
    }
    void Exchange(std::wstring_view name, std::wstring& value, std::wstring_view defaultValue) override {
        auto it = values_.find(name);
        const auto* text = it == values_.end() ? nullptr : std::get_if<std::wstring>(&it->second);
        value = text ? *text : std::wstring(defaultValue);
    }

  private:
    template <typename T>
    void Take(std::wstring_view name, T& value, T defaultValue) {
        auto it = values_.find(name);
        const T* stored = it == values_.end() ? nullptr : std::get_if<T>(&it->second);
        value = stored ? *stored : defaultValue;
    }

    std::map<std::wstring, Value, std::less<>> values_;
    uint32_t dataVersion_;
};

// Reads exactly `size` bytes; a short read is a truncated stream.
HRESULT ReadExactly(IStream& stream, void* out, ULONG size) {
    ULONG got = 0;
    HRESULT hr = stream.Read(out, size, &got);
    if (FAILED(hr)) return hr;
    return got == size ? S_OK : STG_E_READFAULT;
}

// ---- Property bags ----

class BagLoader final : public PropertyExchange {
  public:
    BagLoader(IPropertyBag& bag, IErrorLog* log) noexcept : bag_(bag), log_(log) {}
    bool IsLoading() const override { return true; }
    void Version(uint32_t& version, uint32_t current) override {
        int32_t stored = 0;
        version = Read(L"_Version", VT_I4, [&](const VARIANT& v) { stored = V_I4(&v); }) && stored > 0
                      ? static_cast<uint32_t>(stored)
                      : current;
    }
    void Exchange(std::wstring_view name, bool& value, bool defaultValue) override {
        if (!Read(name, VT_BOOL, [&](const VARIANT& v) { value = V_BOOL(&v) != VARIANT_FALSE; })) value = defaultValue;
    }
    void Exchange(std::wstring_view name, int16_t& value, int16_t defaultValue) override {
        if (!Read(name, VT_I2, [&](const VARIANT& v) { value = V_I2(&v); })) value = defaultValue;
    }
    void Exchange(std::wstring_view name, int32_t& value, int32_t defaultValue) override {
        if (!Read(name, VT_I4, [&](const VARIANT& v) { value = V_I4(&v); })) value = defaultValue;
    }
    void Exchange(std::wstring_view name, std::wstring& value, std::wstring_view defaultValue) override {
        if (!Read(name, VT_BSTR, [&](const VARIANT& v) {
                value = V_BSTR(&v) ? std::wstring(V_BSTR(&v), ::SysStringLen(V_BSTR(&v))) : std::wstring();
            }))
            value = defaultValue;
    }

  private:
    // Reads the named value as whatever the bag holds, then coerces it; false when it is missing
    // or can't be coerced.
    template <typename Take>
    bool Read(std::wstring_view name, VARTYPE type, Take&& take) {
        const std::wstring key(name);
        Variant v;
        if (FAILED(bag_.Read(key.c_str(), v.Get(), log_)) || V_VT(v.Get()) == VT_EMPTY) return false;
        HRESULT hr = V_VT(v.Get()) == type ? S_OK : ::VariantChangeType(v.Get(), v.Get(), 0, type);
        if (FAILED(hr)) {
            if (log_) {
                EXCEPINFO info{};
                info.scode = hr;
                log_->AddError(key.c_str(), &info);
            }
            return false;
        }
        take(*v.Get());
        return true;
    }

    IPropertyBag& bag_;
    IErrorLog* log_;
};

class BagSaver final : public PropertyExchange {
  public:
    explicit BagSaver(IPropertyBag& bag) noexcept : bag_(bag) {}
    bool IsLoading() const override { return false; }
    void Version(uint32_t& version, uint32_t current) override {
        version = current;
        Write(L"_Version", [&](VARIANT& v) {
            V_VT(&v) = VT_I4;
            V_I4(&v) = static_cast<LONG>(current);
        });
    }
    void Exchange(std::wstring_view name, bool& value, bool) override {
        Write(name, [&](VARIANT& v) {
            V_VT(&v) = VT_BOOL;
            V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
        });
    }
    void Exchange(std::wstring_view name, int16_t& value, int16_t) override {
        Write(name, [&](VARIANT& v) {
            V_VT(&v) = VT_I2;
            V_I2(&v) = value;
        });
    }
    void Exchange(std::wstring_view name, int32_t& value, int32_t) override {
        Write(name, [&](VARIANT& v) {
            V_VT(&v) = VT_I4;
            V_I4(&v) = value;
        });
    }
    void Exchange(std::wstring_view name, std::wstring& value, std::wstring_view) override {
        Write(name, [&](VARIANT& v) {
            V_BSTR(&v) = Bstr(value).Detach();
            V_VT(&v) = VT_BSTR;
        });
    }
    HRESULT Result() const noexcept { return result_; }

  private:
    template <typename Fill>
    void Write(std::wstring_view name, Fill&& fill) {
        if (FAILED(result_)) return;  // the first failure ends the save
        const std::wstring key(name);
        Variant v;
        fill(*v.Get());
        result_ = bag_.Write(key.c_str(), v.Get());
    }

    IPropertyBag& bag_;
    HRESULT result_ = S_OK;
};

}  // namespace

void ExchangeDefaults(const ExchangeRoutine& exchange) {
    DefaultsExchange px;
    exchange(px);
}

HRESULT LoadFromStream(IStream& stream, const ExchangeRoutine& exchange) {
    StreamHeader header{};
    HRESULT hr = ReadExactly(stream, &header, sizeof header);
    if (FAILED(hr)) return hr;
    if (header.magic != kMagic || header.format != kFormat || header.recordBytes > kMaxRecordBytes) return E_FAIL;
    std::vector<std::byte> records(header.recordBytes);
    if (header.recordBytes) {
        hr = ReadExactly(stream, records.data(), header.recordBytes);
        if (FAILED(hr)) return hr;
    }
    std::map<std::wstring, Value, std::less<>> values;
    if (!ParseRecords(ByteReader(records), header.records, values)) return E_FAIL;
    StreamLoader px(std::move(values), header.dataVersion);
    exchange(px);
    return S_OK;
}

HRESULT SaveToStream(IStream& stream, const ExchangeRoutine& exchange) {
    StreamSaver px;
    exchange(px);
    const std::vector<std::byte> bytes = px.Finish();
    ULONG written = 0;
    HRESULT hr = stream.Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr)) return hr;
    return written == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

uint32_t StreamSize(const ExchangeRoutine& exchange) {
    StreamSaver px;
    exchange(px);
    return static_cast<uint32_t>(px.Finish().size());
}

HRESULT LoadFromBag(IPropertyBag& bag, IErrorLog* log, const ExchangeRoutine& exchange) {
    BagLoader px(bag, log);
    exchange(px);
    return S_OK;
}

HRESULT SaveToBag(IPropertyBag& bag, const ExchangeRoutine& exchange) {
    BagSaver px(bag);
    exchange(px);
    return px.Result();
}

}  // namespace win::ax
