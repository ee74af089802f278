// The servers the user saved in the server list: one section per server in an INI file in the
// Windows directory, shared by every control of the user. A deleted server keeps its section,
// marked no longer valid. Its passwords are under a keyless scramble: that hides them from a
// glance at the file and from nothing else, and it is kept only because saved files use it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace login {

inline constexpr wchar_t kServerListFileName[] = L"KorServerList.INI";
// The file in the Windows directory, where the system keeps a file opened by its bare name.
std::wstring DefaultServerListPath();

// Byte i of a password of n bytes becomes (b + n - i) mod 256, as two lower-case hex digits: "abc"
// is stored as "646464". The bytes are the password's ANSI bytes.
std::wstring ScrambleSavedPassword(std::wstring_view password);
// The inverse over the digit pairs; a pair that is not two hex digits, and a zero byte, are left
// out, and an odd last digit is ignored.
std::wstring UnscrambleSavedPassword(std::wstring_view text);

// A saved server as its section holds it; the ports are texts as typed.
struct SavedServer {
    std::wstring name;
    std::wstring address;  // empty when the key is missing
    std::wstring userName;
    std::wstring password;  // plain
    std::wstring dataPort = L"5550";
    std::wstring commandPort = L"4550";
    std::wstring audioPort = L"6550";
};

class ServerListFile {
  public:
    explicit ServerListFile(std::wstring path = DefaultServerListPath()) : path_(std::move(path)) {}

    const std::wstring& Path() const noexcept { return path_; }

    // Every section's name in file order, also of deleted servers and other sections; names that
    // a damaged file leaves empty are skipped.
    std::vector<std::wstring> SectionNames() const;
    // The section is a saved server that was not deleted.
    bool IsListed(std::wstring_view name) const;
    // The section's keys, with the defaults where a key is missing.
    SavedServer Read(std::wstring_view name) const;
    // Writes every key of the server's section; failures are not reported.
    void Save(const SavedServer& server) const;
    // Marks the section deleted.
    void Remove(std::wstring_view name) const;

  private:
    std::wstring ReadKey(std::wstring_view section, const wchar_t* key, const wchar_t* fallback, size_t maxChars) const;
    void WriteKey(std::wstring_view section, const wchar_t* key, std::wstring_view value) const;

    std::wstring path_;
};

}  // namespace login
