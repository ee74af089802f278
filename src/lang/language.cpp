#include "lang/language.h"

#include <array>

namespace lang {

namespace {

constexpr std::array<std::wstring_view, 20> kCodes = {
    L"EN", L"SC",  L"TC",  L"FRA", L"GEM", L"JPN", L"POL", L"PTU", L"RUS", L"SPN",
    L"EN", L"ARB", L"HEB", L"HUN", L"ITA", L"CZH", L"DAN", L"TAI", L"NLD", L"SRL",
};

struct FontChoice {
    const wchar_t* face;
    int weight;
    BYTE charset;
};

FontChoice FontFor(Language language) {
    switch (language) {
        case Language::ChineseSimplified:
            return {L"\u5B8B\u4F53", 500, GB2312_CHARSET};  // SimSun
        case Language::ChineseTraditional:
            return {L"\u65B0\u7D30\u660E\u9AD4", 500, DEFAULT_CHARSET};  // PMingLiU
        case Language::Japanese:
            return {L"MS UI Gothic", 300, SHIFTJIS_CHARSET};
        case Language::Thai:
            return {L"Tahoma", 500, DEFAULT_CHARSET};
        default:
            return {L"Arial", 500, DEFAULT_CHARSET};
    }
}

std::wstring ChildText(IXMLDOMNode* parent, std::wstring_view name) {
    win::ComPtr<IXMLDOMNode> child;
    win::Bstr path(name);
    if (parent->selectSingleNode(path.Get(), child.Put()) != S_OK || !child) return {};
    win::Bstr text;
    if (FAILED(child->get_text(text.Put()))) return {};
    return std::wstring(text.View());
}

}  // namespace

Language LanguageFromId(uint16_t languageId) noexcept {
    unsigned primary = languageId & 0x3FF;
    unsigned sub = languageId >> 10;
    switch (primary) {
        case LANG_CHINESE:
            if (sub == SUBLANG_CHINESE_SIMPLIFIED || sub == SUBLANG_CHINESE_SINGAPORE)
                return Language::ChineseSimplified;
            if (sub == SUBLANG_CHINESE_TRADITIONAL || sub == SUBLANG_CHINESE_HONGKONG)
                return Language::ChineseTraditional;
            return Language::English;
        case LANG_FRENCH:
            return Language::French;
        case LANG_GERMAN:
            return Language::German;
        case LANG_JAPANESE:
            return Language::Japanese;
        case LANG_POLISH:
            return Language::Polish;
        case LANG_PORTUGUESE:
            return Language::Portuguese;
        case LANG_RUSSIAN:
            return Language::Russian;
        case LANG_SPANISH:
            return Language::Spanish;
        case LANG_KOREAN:
            return Language::Korean;
        case LANG_ARABIC:
            return Language::Arabic;
        case LANG_HEBREW:
            return Language::Hebrew;
        case LANG_HUNGARIAN:
            return Language::Hungarian;
        case LANG_ITALIAN:
            return Language::Italian;
        case LANG_CZECH:
        case LANG_SLOVAK:
            return Language::Czech;
        case LANG_DANISH:
            return Language::Danish;
        case LANG_THAI:
            return Language::Thai;
        case LANG_DUTCH:
            return Language::Dutch;
        case LANG_SERBIAN:  // and Croatian, which shares the number
            return Language::Serbian;
        default:
            return Language::English;
    }
}

std::wstring_view LanguageCode(Language language) noexcept {
    auto index = static_cast<size_t>(language);
    return index < kCodes.size() ? kCodes[index] : kCodes[0];
}

bool IsRightToLeft(Language language) noexcept {
    return language == Language::Arabic || language == Language::Hebrew;
}

CLanguage::CLanguage(uint16_t systemLanguageId) : language_(LanguageFromId(systemLanguageId)) {
    FontChoice f = FontFor(language_);
    font_.Reset(::CreateFontW(-12, 0, 0, 0, f.weight, FALSE, FALSE, FALSE, f.charset, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN | VARIABLE_PITCH, f.face));
    win::ComPtr<IXMLDOMDocument> document;
    if (SUCCEEDED(::CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                     document.PutVoid()))) {
        document->put_async(VARIANT_FALSE);
        table_.Lock()->document = std::move(document);
    }
}

CLanguage::~CLanguage() = default;

bool CLanguage::Load(std::wstring_view path) {
    auto table = table_.Lock();
    if (table->loaded) return true;
    if (!table->document) return false;
    win::Variant source;
    V_VT(source.Get()) = VT_BSTR;
    V_BSTR(source.Get()) = win::Bstr(path).Detach();
    VARIANT_BOOL done = VARIANT_FALSE;
    table->document->load(*source.Get(), &done);  // the parse error decides, not this result
    win::ComPtr<IXMLDOMParseError> error;
    long code = -1;
    if (FAILED(table->document->get_parseError(error.Put())) || !error || FAILED(error->get_errorCode(&code)))
        return false;
    if (code != 0) return false;
    table->loaded = true;
    return true;
}

std::wstring CLanguage::GetString(std::wstring_view key) {
    auto table = table_.Lock();
    if (!table->loaded) return {};
    win::ComPtr<IXMLDOMElement> root;
    if (table->document->get_documentElement(root.Put()) != S_OK || !root) return {};
    win::ComPtr<IXMLDOMNode> entry;
    win::Bstr path(key);
    if (root->selectSingleNode(path.Get(), entry.Put()) != S_OK || !entry) return {};
    std::wstring_view code = LanguageCode(language_);
    std::wstring text = ChildText(entry.Get(), code);
    if (text.empty() && code != L"EN") text = ChildText(entry.Get(), L"EN");
    return text;
}

}  // namespace lang
