/*
 * Checks how a Windows language id maps to a language, code and direction, then how CLanguage
 * looks up texts, first in small tables written to a temporary folder and then in the table
 * installed with the build. The LanguageTable fixture supplies that folder and the COM apartment
 * that KeysOf needs. For the installed table, KeysOf lists the keys, and Conversions reduces each
 * translation and its English text to lists that must agree. The font test reads back the GDI font
 * of a CLanguage with nothing loaded.
 */
#include "lang/language.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using lang::CLanguage;
using lang::Language;

struct IdCase {
    uint16_t id;
    Language language;
    std::wstring_view code;
    bool rightToLeft;
};

// Chinese is split by sublanguage: Singapore goes with Simplified, Hong Kong with Traditional, and
// Macau gets English. Slovak shares Czech, and Croatian shares Serbian. Korean stays a language of
// its own but has the code EN, so the enum value and the code are checked separately.
TEST(LanguageIndex, FollowsTheSystemLanguage) {
    const IdCase cases[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), Language::English, L"EN", false},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), Language::ChineseSimplified, L"SC", false},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), Language::ChineseSimplified, L"SC", false},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), Language::ChineseTraditional, L"TC", false},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), Language::ChineseTraditional, L"TC", false},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), Language::English, L"EN", false},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS), Language::German, L"GEM", false},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), Language::Korean, L"EN", false},
        {MAKELANGID(LANG_ARABIC, SUBLANG_ARABIC_EGYPT), Language::Arabic, L"ARB", true},
        {MAKELANGID(LANG_HEBREW, SUBLANG_HEBREW_ISRAEL), Language::Hebrew, L"HEB", true},
        {MAKELANGID(LANG_SLOVAK, SUBLANG_SLOVAK_SLOVAKIA), Language::Czech, L"CZH", false},
        {MAKELANGID(LANG_CZECH, SUBLANG_CZECH_CZECH_REPUBLIC), Language::Czech, L"CZH", false},
        {MAKELANGID(LANG_CROATIAN, SUBLANG_CROATIAN_CROATIA), Language::Serbian, L"SRL", false},
        {MAKELANGID(LANG_THAI, SUBLANG_THAI_THAILAND), Language::Thai, L"TAI", false},
        {MAKELANGID(LANG_SWEDISH, SUBLANG_SWEDISH), Language::English, L"EN", false},
    };
    for (const IdCase& c : cases) {
        Language l = lang::LanguageFromId(c.id);
        EXPECT_EQ(l, c.language) << std::hex << c.id;
        EXPECT_EQ(lang::LanguageCode(l), c.code) << std::hex << c.id;
        EXPECT_EQ(lang::IsRightToLeft(l), c.rightToLeft) << std::hex << c.id;
    }
}

class LanguageTable : public ::testing::Test {
  protected:
    LanguageTable() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs that run at the same time out of each other's folder;
        // tests within one process run in turn and reuse the name.
        folder_ = std::wstring(temp) + L"ombrix-lang-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder_.c_str(), nullptr);
    }
    // RemoveDirectoryW removes only an empty folder, so the files go first. A path is listed twice
    // when a test calls Table() twice; the second delete then fails without effect.
    ~LanguageTable() override {
        for (const std::wstring& f : files_)
            ::DeleteFileW(f.c_str());
        ::RemoveDirectoryW(folder_.c_str());
        ::CoUninitialize();
    }

    std::wstring Write(const wchar_t* name, const std::string& utf8) {
        std::wstring path = folder_ + L"\\" + name;
        // Binary mode keeps the bytes as given. The unnamed stream closes at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(std::filesystem::path(path), std::ios::binary) << utf8;
        files_.push_back(path);
        return path;
    }
    std::wstring Table() {
        // Each key stands for one case: both languages, an empty Czech element, no Czech element,
        // no English one. The literal is broken after \x99 because a hex escape takes in every hex
        // digit that follows, and the next letter, e, is one.
        return Write(L"table.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wordlist>\n"
                     "  <IDS_PLAY><EN>Play</EN><CZH>P\xC5\x99"
                     "ehr\xC3\xA1"
                     "t</CZH></IDS_PLAY>\n"
                     "  <IDS_SAVE><EN>Save</EN><CZH></CZH></IDS_SAVE>\n"
                     "  <IDS_STOP><EN>Stop</EN></IDS_STOP>\n"
                     "  <IDS_ONLY_CZECH><CZH>Jen</CZH></IDS_ONLY_CZECH>\n"
                     "</Wordlist>\n");
    }

    std::wstring folder_;
    std::vector<std::wstring> files_;
};

const uint16_t kSlovak = MAKELANGID(LANG_SLOVAK, SUBLANG_SLOVAK_SLOVAKIA);
const uint16_t kKorean = MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN);

TEST_F(LanguageTable, TextsComeInTheLanguageWithEnglishAsTheFallback) {
    CLanguage table(kSlovak);
    EXPECT_EQ(table.GetString(L"IDS_PLAY"), L"");  // not loaded yet
    ASSERT_TRUE(table.Load(Table()));
    EXPECT_EQ(table.GetString(L"IDS_PLAY"), L"P\u0159ehr\u00e1t");
    EXPECT_EQ(table.GetString(L"IDS_SAVE"), L"Save");  // empty in Czech
    EXPECT_EQ(table.GetString(L"IDS_STOP"), L"Stop");  // no Czech at all
    EXPECT_EQ(table.GetString(L"IDS_ONLY_CZECH"), L"Jen");
    EXPECT_EQ(table.GetString(L"IDS_UNKNOWN"), L"");

    CLanguage korean(kKorean);
    ASSERT_TRUE(korean.Load(Table()));
    EXPECT_EQ(korean.GetString(L"IDS_PLAY"), L"Play");
    // Fallback runs to English only: a key with just a Czech text is empty for Korean.
    EXPECT_EQ(korean.GetString(L"IDS_ONLY_CZECH"), L"");
    EXPECT_FALSE(korean.IsRightToLeft());
}

TEST_F(LanguageTable, AMissingOrMalformedFileGivesEmptyTexts) {
    CLanguage missing(kSlovak);
    EXPECT_FALSE(missing.Load(folder_ + L"\\absent.xml"));
    EXPECT_EQ(missing.GetString(L"IDS_PLAY"), L"");

    CLanguage malformed(kSlovak);
    // IDS_PLAY is never closed, so the document is not well formed. The EN text ahead of the error
    // must not be kept.
    EXPECT_FALSE(malformed.Load(Write(L"bad.xml", "<Wordlist><IDS_PLAY><EN>Play</EN></Wordlist>")));
    EXPECT_EQ(malformed.GetString(L"IDS_PLAY"), L"");
    // A failed load may be tried again.
    EXPECT_TRUE(malformed.Load(Table()));
    EXPECT_EQ(malformed.GetString(L"IDS_STOP"), L"Stop");
}

TEST_F(LanguageTable, LoadsOnce) {
    CLanguage table(kKorean);
    ASSERT_TRUE(table.Load(Table()));
    // The second call reports success but leaves the first table in place, so the text stays Play
    // rather than Other.
    EXPECT_TRUE(table.Load(Write(L"other.xml", "<Wordlist><IDS_PLAY><EN>Other</EN></IDS_PLAY></Wordlist>")));
    EXPECT_EQ(table.GetString(L"IDS_PLAY"), L"Play");
}

TEST_F(LanguageTable, LookupsFromManyThreadsAreSerialised) {
    CLanguage table(kSlovak);
    ASSERT_TRUE(table.Load(Table()));
    // The threads only count mismatches; the one expectation runs after they have finished. Their
    // lookups alternate between a Czech text and an English fallback.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                if (table.GetString(i % 2 ? L"IDS_PLAY" : L"IDS_SAVE") != (i % 2 ? L"P\u0159ehr\u00e1t" : L"Save"))
                    ++wrong;
        });
    // The threads hold table and wrong by reference, so they must end before the count is read and
    // before those locals are destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The table as it is installed beside the test programs' build.
std::wstring InstalledTable() {
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path.resize(path.rfind(L'\\'));  // build/tests
    path.resize(path.rfind(L'\\'));  // build
    return path + L"\\install\\" + lang::kStringTableFile;
}

// Every key of a table: the names of its root's child elements.
std::vector<std::wstring> KeysOf(const std::wstring& path) {
    // An empty result stands for any failure as well as for a table with no keys, so callers must
    // check for it.
    std::vector<std::wstring> keys;
    win::ComPtr<IXMLDOMDocument> document;
    if (FAILED(::CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  document.PutVoid())))
        return keys;
    // A synchronous load returns when parsing has ended; otherwise the root could be asked for too
    // early.
    document->put_async(VARIANT_FALSE);
    win::Variant source;
    V_VT(source.Get()) = VT_BSTR;
    // Detach hands the string over to the variant, so the temporary Bstr does not free it at the
    // end of this line.
    V_BSTR(source.Get()) = win::Bstr(path).Detach();
    VARIANT_BOOL done = VARIANT_FALSE;
    win::ComPtr<IXMLDOMElement> root;
    win::ComPtr<IXMLDOMNodeList> children;
    // load and get_documentElement answer S_FALSE for a failed parse or a missing root. That is a
    // success code, which FAILED would let pass, so the comparison is with S_OK.
    if (document->load(*source.Get(), &done) != S_OK || !done || document->get_documentElement(root.Put()) != S_OK ||
        !root || FAILED(root->get_childNodes(children.Put())) || !children)
        return keys;
    for (;;) {
        win::ComPtr<IXMLDOMNode> child;
        if (children->nextNode(child.Put()) != S_OK || !child) break;
        DOMNodeType type = NODE_INVALID;
        win::Bstr name;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT && SUCCEEDED(child->get_nodeName(name.Put())))
            keys.emplace_back(name.View());
    }
    return keys;
}

// The printf conversions of a text, in order: "%%", or flags, width, precision, length and the
// conversion letter. A lone '%' at the end counts too, since a formatter would trip on it.
std::vector<std::wstring> Conversions(std::wstring_view text) {
    std::vector<std::wstring> found;
    for (size_t i = text.find(L'%'); i != std::wstring_view::npos; i = text.find(L'%', i)) {
        size_t end = i + 1;
        // An escaped percent is taken as a pair, so its second sign cannot start a conversion:
        // 100%% %d gives %% and %d.
        if (end < text.size() && text[end] == L'%') {
            found.emplace_back(L"%%");
            i = end + 1;
            continue;
        }
        auto skip = [&](std::wstring_view set) {
            while (end < text.size() && set.find(text[end]) != std::wstring_view::npos)
                ++end;
        };
        // The parts are skipped in the order printf defines. In %-8.3ls the flag is -, the width
        // 8, the precision 3, the length l and the letter s. A space is a flag too, so "50 % of"
        // yields "% o".
        skip(L"-+ #0");
        skip(L"0123456789*");
        if (end < text.size() && text[end] == L'.') {
            ++end;
            skip(L"0123456789*");
        }
        // The digits belong to the I32 and I64 prefixes, so %I64u is kept whole.
        skip(L"hlLqjztwI2346");
        if (end < text.size()) ++end;  // the conversion letter
        found.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return found;
}

TEST(LanguageConversions, AreFoundInOrder) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(Conversions(L"Camera %d of %s"), (V{L"%d", L"%s"}));
    EXPECT_EQ(Conversions(L"%02d:%02d, 100%% %-8.3ls %I64u"), (V{L"%02d", L"%02d", L"%%", L"%-8.3ls", L"%I64u"}));
    EXPECT_EQ(Conversions(L"50 %"), (V{L"%"}));
    EXPECT_EQ(Conversions(L"none"), V{});
}

TEST_F(LanguageTable, TheInstalledTableHasTheEnglishTexts) {
    CLanguage english(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_TRUE(english.Load(InstalledTable()));
    EXPECT_EQ(english.GetString(L"IDS_PLAY"), L"Play");
    EXPECT_EQ(english.GetString(L"IDS_LIVE_DATA_SENDING"), L"Sending data...");
}

// One system language for each code of the table, Korean aside (it reads the English texts).
const uint16_t kTranslated[] = {
    MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
    MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL),
    MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH),
    MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
    MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN),
    MAKELANGID(LANG_POLISH, SUBLANG_POLISH_POLAND),
    MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN),
    MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA),
    MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN),
    MAKELANGID(LANG_ARABIC, SUBLANG_ARABIC_SAUDI_ARABIA),
    MAKELANGID(LANG_HEBREW, SUBLANG_HEBREW_ISRAEL),
    MAKELANGID(LANG_HUNGARIAN, SUBLANG_HUNGARIAN_HUNGARY),
    MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN),
    MAKELANGID(LANG_CZECH, SUBLANG_CZECH_CZECH_REPUBLIC),
    MAKELANGID(LANG_DANISH, SUBLANG_DANISH_DENMARK),
    MAKELANGID(LANG_THAI, SUBLANG_THAI_THAILAND),
    MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH),
    MAKELANGID(LANG_SERBIAN, SUBLANG_SERBIAN_LATIN),
};

TEST_F(LanguageTable, EveryInstalledLanguageHasItsOwnTexts) {
    for (uint16_t id : kTranslated) {
        CLanguage table(id);
        ASSERT_TRUE(table.Load(InstalledTable()));
        // A misnamed language element would fall back to English without a word.
        EXPECT_NE(table.GetString(L"IDS_BUTTON_CANCEL"), L"Cancel")
            << std::wstring(lang::LanguageCode(table.GetLanguage()));
    }
}

TEST_F(LanguageTable, EveryInstalledTextKeepsTheConversionsOfItsEnglishText) {
    // Texts are handed to printf-style formatters with the English text's arguments: a lost,
    // added or reordered conversion reads the wrong argument.
    const std::vector<std::wstring> keys = KeysOf(InstalledTable());
    // KeysOf returns an empty list on failure, and the loops below would then pass without
    // checking anything.
    ASSERT_GT(keys.size(), 100u);
    CLanguage english(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_TRUE(english.Load(InstalledTable()));
    for (uint16_t id : kTranslated) {
        CLanguage table(id);
        ASSERT_TRUE(table.Load(InstalledTable()));
        for (const std::wstring& key : keys) {
            // An untranslated key gives the English text here and so passes. A key without English
            // text is compared with an empty text, so its translation may hold no conversion.
            std::wstring text = table.GetString(key);
            EXPECT_EQ(Conversions(text), Conversions(english.GetString(key)))
                << std::wstring(lang::LanguageCode(table.GetLanguage())) << L" " << key << L": " << text;
        }
    }
}

struct FontCase {
    uint16_t id;
    std::wstring_view face;
    LONG weight;
    BYTE charset;
};

TEST(LanguageFont, SuitsTheLanguage) {
    const FontCase cases[] = {
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), L"Arial", 500, DEFAULT_CHARSET},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), L"Arial", 500, DEFAULT_CHARSET},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), L"\u5B8B\u4F53", 500, GB2312_CHARSET},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), L"\u65B0\u7D30\u660E\u9AD4", 500, DEFAULT_CHARSET},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), L"MS UI Gothic", 300, SHIFTJIS_CHARSET},
        {MAKELANGID(LANG_THAI, SUBLANG_THAI_THAILAND), L"Tahoma", 500, DEFAULT_CHARSET},
    };
    for (const FontCase& c : cases) {
        // No table is loaded: the font must come from the language id alone, so this test does
        // without the fixture.
        CLanguage table(c.id);
        LOGFONTW font{};
        // GetObjectW returns the number of bytes stored, or 0 on failure, so the full size also
        // shows that the handle is a real font.
        ASSERT_EQ(::GetObjectW(table.GetFont(), sizeof(font), &font), static_cast<int>(sizeof(font)));
        EXPECT_EQ(std::wstring_view(font.lfFaceName), c.face) << std::hex << c.id;
        EXPECT_EQ(font.lfWeight, c.weight) << std::hex << c.id;
        EXPECT_EQ(font.lfCharSet, c.charset) << std::hex << c.id;
        EXPECT_EQ(font.lfHeight, -12);
        EXPECT_EQ(font.lfPitchAndFamily, 0x32);  // FF_MODERN | VARIABLE_PITCH, as the fonts have always been asked for
    }
}

}  // namespace
