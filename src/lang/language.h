// CLanguage: the string table. Almost every visible text is looked up at run time by an "IDS_"
// key in one XML file beside the client library; the language follows the system's default
// language, with English as the fallback, and brings the font that suits it.
//
// The file: a root element of any name with one child per key, named by the key; each key holds
// one child per language, named by the language's code (EN, SC, TC, FRA, ...), whose text is the
// text in that language.
#pragma once

#include <windows.h>
#include <msxml.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "win/com.h"
#include "win/guarded.h"
#include "win/handle.h"

namespace lang {

// The table's file name; it lies in the install folder.
inline constexpr wchar_t kStringTableFile[] = L"Wordlist_8200.xml";

// Languages the table knows, by index; the numbers are fixed, since callers compare them.
enum class Language : int {
    English = 0,
    ChineseSimplified = 1,
    ChineseTraditional = 2,
    French = 3,
    German = 4,
    Japanese = 5,
    Polish = 6,
    Portuguese = 7,
    Russian = 8,
    Spanish = 9,
    Korean = 10,  // no texts of its own: reads the English ones
    Arabic = 11,
    Hebrew = 12,
    Hungarian = 13,
    Italian = 14,
    Czech = 15,  // also Slovak
    Danish = 16,
    Thai = 17,
    Dutch = 18,
    Serbian = 19,  // also Croatian
};

// From a language id: the primary language in the low 10 bits, the sublanguage above them.
Language LanguageFromId(uint16_t languageId) noexcept;
// The name of the table's elements that hold this language's texts.
std::wstring_view LanguageCode(Language language) noexcept;
bool IsRightToLeft(Language language) noexcept;

class CLanguage {
  public:
    explicit CLanguage(uint16_t systemLanguageId = ::GetSystemDefaultLangID());
    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;
    ~CLanguage();

    // Loads the table once: true when it is loaded (now or before). A missing or malformed file
    // leaves it unloaded, and every text empty.
    bool Load(std::wstring_view path);
    // The key's text in this language, else in English; empty for an unknown key or no table.
    // Safe from any thread.
    std::wstring GetString(std::wstring_view key);

    HFONT GetFont() const noexcept { return font_.Get(); }
    Language GetLanguage() const noexcept { return language_; }
    bool IsRightToLeft() const noexcept { return lang::IsRightToLeft(language_); }

  private:
    struct Table {
        win::ComPtr<IXMLDOMDocument> document;
        bool loaded = false;
    };

    Language language_;
    win::UniqueFont font_;
    win::Guarded<Table> table_;
};

}  // namespace lang
